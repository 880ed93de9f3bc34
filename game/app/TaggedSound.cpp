/*
 * Prepares sound instances that carry a tag and sit in the centre. PlayTaggedSound gets one from
 * CentredSound, adjusts it and starts it, or returns quietly when there is none.
 */
#include "game/app/TaggedSound.h"

#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/SoundManager.h"

namespace Talvo {

SoundInstance* CentredSound(int sound, int tag)
{
    if (gTalvoAppBase == nullptr || gTalvoAppBase->mSoundManager == nullptr || sound < 0)
        return nullptr;
    SoundInstance* instance = gTalvoAppBase->mSoundManager->GetSoundInstance(static_cast<unsigned int>(sound));
    if (instance == nullptr)
        return nullptr;
    // Only a DSoundInstance takes the tag; an instance of another kind is returned untagged.
    if (auto* tagged = dynamic_cast<DSoundInstance*>(instance))
        tagged->SetID(tag);
    instance->SetPan(0);
    return instance;
}

void PlayTaggedSound(int sound, int tag, double pitch, double volume)
{
    SoundInstance* instance = CentredSound(sound, tag);
    if (instance == nullptr)
        return;
    if (pitch != 0)
        instance->AdjustPitch(pitch);
    if (volume >= 0)
        instance->SetVolume(volume);
    instance->Play(false, true);
}

} // namespace Talvo

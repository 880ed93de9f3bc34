/*
 * Defines the abstract interface through which sound effects are loaded into slots and played. A
 * caller loads a sound into a slot, asks for an instance of that slot and plays the instance.
 * Volume and pan can be set per slot as base values.
 */
#pragma once
#include "talvoappframework/sound/DSound.h"

#include <string>

namespace Talvo {

class SoundInstance;

/// Sound effects by sound id (a slot 0..255 handed out here, not a resource
/// id), played as instances on 32 channels.
class SoundManager {
public:
    // Virtual, so deleting through this base type also runs the implementation's cleanup.
    virtual ~SoundManager() = default;
    virtual bool           Initialized() = 0;
    virtual bool           LoadSound(unsigned int id, const std::string& name) = 0;
    // Chooses the slot itself and returns its number, where the overload above fills the slot it
    // is given.
    virtual int            LoadSound(const std::string& name) = 0;
    virtual void           ReleaseSound(unsigned int id) = 0;
    virtual void           SetVolume(double volume) = 0;
    virtual bool           SetBaseVolume(unsigned int id, double volume) = 0;
    virtual bool           SetBasePan(unsigned int id, int pan) = 0;
    virtual SoundInstance* GetSoundInstance(unsigned int id) = 0;
    virtual void           ReleaseSounds() = 0;
    virtual void           ReleaseChannels() = 0;
    virtual double         GetMasterVolume() = 0;
    virtual void           SetMasterVolume(double volume) = 0;
    virtual void           Flush() = 0;
    virtual void           SetCooperativeWindow(OpaqueWindowPtr* window, bool isWindowed) = 0;
    virtual void           StopAllSounds() = 0;
    virtual int            GetFreeSoundId() = 0;
    virtual int            GetNumSounds() = 0;
};

} // namespace Talvo

#include "game/screens/Decoration.h"

#include "PakLib/PakInterface.h"
#include "game/engine/CLevel.h"
#include "game/engine/TObject.h"

#include <list>

namespace Talvo {

bool LoadDecoration(CLevel* level, const char* file)
{
    // The decoration is no part of play: without its file the screen shows
    // without it instead of stopping the game.
    PFILE* probe = p_fopen(file, "rb");
    if (probe == nullptr)
        return false;
    p_fclose(probe);
    return level->LoadParametersForLvl(file) == 0;
}

void UpdateDecoration(CLevel* level, float ticks)
{
    for (std::list<TObject*>& layer : level->mLayers)
        for (TObject* sprite : layer)
            sprite->UpdateF(ticks);
}

} // namespace Talvo

#pragma once
#include "game/field/Board.h"  // base class
#include "talvoappframework/core/TPoint.h"

#include <cstdint>

namespace Talvo {

/// A small, passive picture of one level for the Survival set-up screen:
/// scenery, skulls and weather at 0.415 of the play field, framed; no
/// stones, no launcher, no input. A locked level shows only its lock.
class MiniBoard : public Board {
public:
    /// The preview of level index `level`, its top-left corner at `pos`.
    MiniBoard(GameApp* app, int level, TPoint<double> pos);
    ~MiniBoard() override;

    /// Loads the level's description and scenery at the preview scale; no
    /// chains, music, saved game, top bar or intro.
    void AddedToManager(WidgetManager* manager) override;
    void Update() override;
    /// Only the scenery's animation.
    void UpdateF(float dt) override;
    /// The level and its frame, ten pixels outside the widget.
    void Draw(Graphics* g) override;
    void DrawGame(Graphics* g) override;
    /// The skulls, always closed and without smoke.
    void DrawSkullOfDoom(Graphics* g, short which) override;
    /// A preview is never saved.
    void ExitSave() override {}
    /// The preview sits on a menu screen: the system cursor is not its own.
    bool SteersSystemCursor() const override { return false; }

    int32_t mMiniLevel = 0;
    float   mMiniScale = 0.415f;
};

} // namespace Talvo

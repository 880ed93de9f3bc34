/*
 * Shows one level as a scaled, framed picture. Joining a widget manager builds a private level
 * manager once, and drawing then reads from it: Draw calls DrawGame for the scenery or the locks
 * and lays the frame over the result. The level index is compared with the player's count of
 * available levels at draw time, so a level that opens later changes the picture without a
 * rebuild.
 */
#include "game/field/MiniBoard.h"

#include "game/app/GameApp.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "game/field/CSkullOfDoom.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

namespace Talvo {

namespace {

int Width(const Image* image)
{
    return image != nullptr ? image->GetWidth() : 0;
}

int Height(const Image* image)
{
    return image != nullptr ? image->GetHeight() : 0;
}

bool LevelReached(int level)
{
    // Indices start at 0: with 5 levels available, 0 to 4 count as reached and 5 shows the lock.
    // Without an app nothing is reached.
    return gGameApp != nullptr && level < gGameApp->m_UserProfile.m_LevelsAvailable;
}

} // namespace

MiniBoard::MiniBoard(GameApp* app, int level, TPoint<double> pos)
    : Board(app), mMiniLevel(level)
{
    // Both sizes are truncated: 800 * 0.415 gives 332 and 530 * 0.415 gives 219.
    Resize(static_cast<int>(pos.mX), static_cast<int>(pos.mY), static_cast<int>(800 * mMiniScale),
           static_cast<int>(530 * mMiniScale));
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAG_DRAW | WIDGETFLAG_CLIP;
    mClip = true;
}

MiniBoard::~MiniBoard()
{
    DeleteParticles();
}

void MiniBoard::AddedToManager(WidgetManager* manager)
{
    // Widget's version is called directly, so Board's own set-up is bypassed. When the widget is
    // added again, the manager built the first time is kept.
    Widget::AddedToManager(manager);
    if (mLevelManager != nullptr)
        return;
    mLevelManager = new CManager(gGameApp);
    mLevelManager->mMagnet = new CMagnet();
    mLevelManager->LoadMachine();
    mLevelManager->mStats.ResetStats();
    mLevelManager->mGameMode = gGameApp != nullptr ? gGameApp->m_UserProfile.GetGameMode() : 0;
    mLevelManager->mBoard = this;
    mLevelManager->mLevel->SetActualLevel(mMiniLevel);
    mLevelManager->SetMap(mMiniLevel);
    mLevelManager->mLevel->ResizeLevel(mMiniScale);
}

void MiniBoard::Update()
{
    // Marked before the pause test, so the picture is repainted even while paused.
    MarkDirty();
    if (mPaused || mFocusLost)
        return;
    mLeftClick = false;
}

void MiniBoard::UpdateF(float dt)
{
    for (int layer : {4, 11, 14})
        UpdateLayer4Rotate(dt, layer);
}

void MiniBoard::Draw(Graphics* g)
{
    DrawGame(g);
    g->PushState();
    g->Translate(-10, -10);
    TRect<int>& clip = g->mClipRect;
    // The clip grows by ten pixels on all four sides to let the frame through: (100, 100, 332,
    // 219) becomes (90, 90, 352, 239).
    clip = TRect<int>(clip.mX - 10, clip.mY - 10, clip.mWidth + 20, clip.mHeight + 20);

    const int w = Width(IMAGE_SMALL_FRAME_1_1);
    const int v = Width(IMAGE_SMALL_FRAME_1_2);
    const int h = Height(IMAGE_SMALL_FRAME_1_1);
    const int k = Height(IMAGE_SMALL_FRAME_2_1);
    g->DrawImage(IMAGE_SMALL_FRAME_1_1, 0, 0);
    g->DrawImage(IMAGE_SMALL_FRAME_1_3, w + 15 * v, 0);
    // With a 16 pixel corner and 20 pixel tiles the run starts at 16 and ends at 316, where the
    // right corner sits.
    for (int i = 0; i < 15; ++i) {
        g->DrawImage(IMAGE_SMALL_FRAME_1_2, w + i * v, 0);
        // The bottom edge uses the top edge's tile.
        g->DrawImage(IMAGE_SMALL_FRAME_1_2, w + i * v, h + 10 * k + 1);
    }
    for (int j = 0; j < 10; ++j) {
        g->DrawImage(IMAGE_SMALL_FRAME_2_1, -1, h + j * k);
        // And the right edge the left edge's.
        g->DrawImage(IMAGE_SMALL_FRAME_2_1, w + 15 * v + 5, h + j * k);
    }
    g->DrawImage(IMAGE_SMALL_FRAME_3_1, 0, h + 10 * k);
    g->DrawImage(IMAGE_SMALL_FRAME_3_3, w + 15 * v, h + 10 * k);
    g->PopState();
}

void MiniBoard::DrawGame(Graphics* g)
{
    g->PushState();
    g->Translate(-10, static_cast<int>(-33 * mMiniScale));
    g->mClipRect.mWidth -= 10;
    const bool reached = LevelReached(mMiniLevel);
    // Later draws cover earlier ones, so the skulls lie over layers 0 to 13 and the weather over
    // both.
    if (reached && mLevelManager != nullptr) {
        mLevelManager->DramMiniLevel(g);
        DrawSkullOfDoomBootm(g);
        for (int layer = 0; layer <= 13; ++layer)
            mLevelManager->mLevel->DrawLayerMiniLevel(g, layer);
        DrawSkullOfDoom(g, 0);
        DrawWeather(g);
    }
    g->mClipRect.mWidth += 10;
    if (!reached) {
        g->SetColor(Color(255, 255, 255, 225));
        g->DrawImage(IMAGE_LEVEL_LOCK, 11, 2);
        // Mirrored about x = 0: the second lock lands left of the first.
        g->SetScale(-1, 1, 0, 0);
        g->DrawImage(IMAGE_LEVEL_LOCK, -11, 2);
        g->SetScale(1, 1, 0, 0);
    }
    g->PopState();
}

void MiniBoard::DrawSkullOfDoom(Graphics* g, short which)
{
    if (mLevelManager == nullptr)
        return;
    CLevel* level = mLevelManager->mLevel;
    auto draw = [g](CSkullOfDoom* skull) {
        if (skull == nullptr)
            return;
        skull->SetState(false);
        skull->Draw(g, false);
    };
    // Zero draws both skulls, any other value the second one alone.
    draw(which == 0 ? level->mSkull1 : level->mSkull2);
    if (which == 0)
        draw(level->mSkull2);
}

} // namespace Talvo

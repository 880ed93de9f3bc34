/*
 * Shows a fixed scene whose positions and colours come from the Scene constants. The constructor
 * binds the resources, adds the button and lays out the movers; after that Update moves them one
 * step per tick and asks for a redraw, and Draw paints the current state without changing it. The
 * button reports back through ButtonPress and ButtonDepress, which count the events.
 */
#include "tests/integration/scene/SceneScreen.h"

#include "talvoappframework/widgets/ButtonWidget.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/app/TalvoAppBase.h"

#include <numbers>

namespace TalvoTest {

SceneScreen::SceneScreen(Talvo::TalvoAppBase* app, Talvo::ResourceManager* resources, int movingSprites)
    : mApp(app)
{
    // The lookups throw when a resource is missing: the caller loaded the group.
    mSprite = resources->GetImageThrow("IMAGE_SPRITE");
    mGlow = resources->GetImageThrow("IMAGE_GLOW");
    mKeyedGlow = resources->GetImageThrow("IMAGE_GLOW_KEYED");
    mFont = resources->GetFontThrow("FONT_TEXT");
    mClickSound = resources->GetSoundThrow("SOUND_CLICK");
    mChimeSound = resources->GetSoundThrow("SOUND_CHIME");

    Resize(0, 0, 800, 600);
    mButton = new Talvo::ButtonWidget(Scene::kButtonId, this);
    mButton->mNormalImage = mSprite;
    mButton->Resize(Scene::kButtonX, Scene::kButtonY, Scene::kSpriteSize, Scene::kSpriteSize);
    AddWidget(mButton);

    // A fixed pattern rather than random numbers, so runs compare.
    mMovers.reserve(static_cast<size_t>(movingSprites));
    // The moduli 760 and 560 are the screen less the sprite's 40, so movers start inside the
    // bounds Update keeps. The added 0.5 and 0.25 leave no speed at zero: mover 5 starts at (185,
    // 265) with speed (2, -1.25).
    for (int i = 0; i < movingSprites; ++i) {
        Mover m;
        m.x = static_cast<float>((i * 37) % 760);
        m.y = static_cast<float>((i * 53) % 560);
        m.dx = static_cast<float>((i % 7) - 3) * 0.75f + 0.5f;
        m.dy = static_cast<float>((i % 5) - 2) * 0.75f + 0.25f;
        m.angle = static_cast<float>(i) * 0.1f;
        m.spin = 0.02f + static_cast<float>(i % 3) * 0.01f;
        m.rotated = i % 2 == 0;
        mMovers.push_back(m);
    }
}

SceneScreen::~SceneScreen()
{
    // The button leaves the child list before it is deleted, so the base class is not left with a
    // dangling pointer.
    RemoveWidget(mButton);
    delete mButton;
}

void SceneScreen::Update()
{
    Widget::Update();
    const float maxX = 800.0f - Scene::kSpriteSize;
    const float maxY = 600.0f - Scene::kSpriteSize;
    for (Mover& m : mMovers) {
        m.x += m.dx;
        m.y += m.dy;
        // A mover may overshoot by one step, and the reversed speed takes it back: 759.5 + 2 is
        // 761.5, then 759.5 again.
        if (m.x < 0 || m.x > maxX)
            m.dx = -m.dx;
        if (m.y < 0 || m.y > maxY)
            m.dy = -m.dy;
        m.angle += m.spin;
        if (m.angle > 2 * std::numbers::pi_v<float>)
            m.angle -= 2 * std::numbers::pi_v<float>;
    }
    MarkDirty();  // a game screen redraws every frame
}

void SceneScreen::Draw(Talvo::Graphics* g)
{
    g->SetColor(Scene::kBackground);
    g->FillRect(0, 0, mWidth, mHeight);

    for (const Mover& m : mMovers) {
        if (m.rotated)
            g->DrawImageRotatedF(mSprite, m.x, m.y, m.angle, nullptr);
        else
            g->DrawImageF(mSprite, m.x, m.y);
    }

    // The turn is about (20, 20), the sprite's middle, so it stays in place.
    const int centre = Scene::kSpriteSize / 2;
    g->DrawImageRotated(mSprite, Scene::kRotatedX, Scene::kRotatedY, Scene::kRotation, centre, centre, nullptr);

    g->SetDrawMode(1);  // additive
    g->DrawImage(mGlow, Scene::kGlowX, Scene::kGlowY);
    g->DrawImage(mKeyedGlow, Scene::kKeyedGlowX, Scene::kKeyedGlowY);
    g->DrawImageRotated(mGlow, Scene::kTurnedGlowX, Scene::kTurnedGlowY, Scene::kRotation, Scene::kTurnedGlowCentreX,
                        Scene::kTurnedGlowCentreY, nullptr);
    // The draw mode persists, so without this the text would be added to the background too.
    g->SetDrawMode(0);

    g->SetFont(mFont);
    g->SetColor(Scene::kTextColor);
    g->DrawString(Scene::kText, Scene::kTextX, Scene::kTextBaseline);
}

void SceneScreen::ButtonPress(int id)
{
    if (id == Scene::kButtonId)
        ++mPresses;
}

void SceneScreen::ButtonDepress(int id)
{
    // Other ids are neither counted nor heard.
    if (id != Scene::kButtonId)
        return;
    ++mDepresses;
    mApp->PlaySample(mClickSound);
}

} // namespace TalvoTest

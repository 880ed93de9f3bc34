#pragma once
#include "talvoappframework/widgets/ButtonListener.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/graphics/SharedImageRef.h"  // the handles are held by value
#include "talvoappframework/widgets/Widget.h"

#include <cstdint>
#include <vector>

namespace Talvo {
class ButtonWidget;
class Font;
class Graphics;
class ResourceManager;
class TalvoAppBase;
} // namespace Talvo

namespace TalvoTest {

/// Where the scene puts things and in which colours, so checks can name them.
namespace Scene {
inline constexpr int kButtonId = 7;
inline constexpr int kButtonX = 100, kButtonY = 100;          // the sprite image is the face
inline constexpr int kRotatedX = 300, kRotatedY = 100;        // top-left before the turn
inline constexpr double kRotation = 0.5235987755982988;       // 30 degrees
inline constexpr int kGlowX = 500, kGlowY = 100;              // drawn additive
inline constexpr int kKeyedGlowX = 600, kKeyedGlowY = 100;    // the same, alpha only 0 or 255
inline constexpr int kTurnedGlowX = 500, kTurnedGlowY = 200;  // additive and turned about (5, 16)
inline constexpr int kTurnedGlowCentreX = 5, kTurnedGlowCentreY = 16;
inline constexpr int kTextX = 100, kTextBaseline = 320;
inline constexpr const char* kText = "AB";

inline constexpr int kSpriteSize = 40;   // ring around a centre square
inline constexpr int kSpriteCore = 20;
inline constexpr int kGlowSize = 32;     // columns opaque, half and clear by its alpha image
inline constexpr int kGlowHalfFrom = 11, kGlowClearFrom = 22;
inline constexpr int kGlowHalfAlpha = 128;
inline constexpr int kGlyphWidth = 8, kGlyphHeight = 12, kGlyphAdvance = 10;

inline const Talvo::Color kBackground(40, 60, 90);
inline const Talvo::Color kSpriteRing(230, 120, 30);
inline const Talvo::Color kSpriteCoreColor(30, 200, 120);
inline const Talvo::Color kGlowColor(60, 100, 40);
inline const Talvo::Color kTextColor(255, 220, 0);
} // namespace Scene

/// The screen a game would show: a background, a push button with the
/// sprite as its face, the sprite turned, the glow added, a line of image
/// font text, and optionally many moving sprites. It listens to its button
/// and plays the click sound on a release over it.
class SceneScreen : public Talvo::Widget, public Talvo::ButtonListener {
public:
    /// Binds the group's resources; they stay referenced while the screen lives.
    SceneScreen(Talvo::TalvoAppBase* app, Talvo::ResourceManager* resources, int movingSprites);
    ~SceneScreen() override;
    SceneScreen(const SceneScreen&) = delete;
    SceneScreen& operator=(const SceneScreen&) = delete;

    void Update() override;
    void Draw(Talvo::Graphics* g) override;
    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;

    /// The button is a child: the caller adds the screen to the manager and
    /// removes it before the screen goes.
    Talvo::ButtonWidget* mButton = nullptr;  // owned
    int mPresses = 0;
    int mDepresses = 0;
    int mClickSound = -1;
    int mChimeSound = -1;

private:
    struct Mover {
        float x, y, dx, dy, angle, spin;
        bool  rotated;
    };

    Talvo::TalvoAppBase*  mApp;  // borrowed
    Talvo::SharedImageRef mSprite;
    Talvo::SharedImageRef mGlow;
    Talvo::SharedImageRef mKeyedGlow;
    Talvo::Font*          mFont = nullptr;  // borrowed from the resource manager
    std::vector<Mover>    mMovers;
};

} // namespace TalvoTest

#pragma once
#include "talvoappframework/widgets/ButtonListener.h"  // base class
#include "talvoappframework/widgets/Widget.h"          // base class

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFrameButton;

namespace Talvo {

class CTrophy;
class CUserProfile;

/// The trophy room of the main menu: the eight trophies of the current
/// player fade in, the one under the mouse is highlighted and its name,
/// award, record, next award and flavour line are shown. "Back" (or
/// Escape) calls the leave function.
class TrophyRoom : public Widget, public ButtonListener {
public:
    enum { BUTTON_BACK = 1 };
    using LeaveScreen = std::function<void(TrophyRoom*)>;
    static constexpr int kFadeTicks = 50;

    explicit TrophyRoom(LeaveScreen leave);
    ~TrophyRoom() override;

    /// The trophy under the point, or -1.
    int TrophyAt(int x, int y) const;
    /// What the room tells of a trophy under the mouse: its name, what its
    /// grade was awarded for, the player's record with the next award, and
    /// its flavour line.
    static std::vector<std::string> HoverLines(const CTrophy& trophy, const CUserProfile& profile);

    void ButtonDepress(int id) override;
    void KeyDown(KeyCode key) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void UpdateF(float ticks) override;
    void Draw(Graphics* g) override;

    std::array<std::unique_ptr<CTrophy>, 8> m_Trophies;
    int           m_Highlighted = -1;
    float         m_Fade = 0;  // ticks since the room opened, up to kFadeTicks
    CFrameButton* m_BackButton = nullptr;  // owned as a child
    LeaveScreen   m_Leave;

private:
    void SetHighlight(int index);
    bool m_Left = false;
};

} // namespace Talvo

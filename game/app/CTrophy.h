#pragma once
#include "talvoappframework/core/TPoint.h"  // m_Pos is held by value

#include <string>

namespace Talvo {

class CUserProfile;
class Graphics;
class Image;

/// One of the eight trophies as a screen shows it: its grade's image,
/// greyed while not earned, highlighted under the mouse, and an award
/// animation the first time a grade is shown. Needs the group "Game" bound
/// for its images. Made by its screen for one showing.
class CTrophy {
public:
    static constexpr int kTrophies = 8;

    /// An id outside 0..7 has no images and draws nothing.
    CTrophy(int id, int level, bool shown, TPoint<double> position);

    /// Advances the award animation by step (it lasts 100 step units).
    void UpdateF(float step);
    /// Leaves image colouring on and the colour white.
    void Draw(Graphics* g);

    bool GetShown() const { return m_Shown; }
    /// The shown grade's image size: grade 2 or 3 its own, else grade 1's.
    TPoint<double> GetSize() const;
    /// Whether (x, y) lies on the shown grade's image at m_Pos.
    bool Contains(double x, double y) const;

    static std::string GetName(int id);
    std::string        GetName() const { return GetName(m_Id); }
    /// What the grade was awarded for; grade 0 tells grade 1's.
    std::string GetAwardTip() const;
    std::string GetFluff() const;
    /// The profile's value of the trophy's counter; empty for the trophies
    /// the level-complete screen grades (0 and 6).
    std::string GetCurrRecord(const CUserProfile& profile) const;
    /// What the counter still lacks for the next grade; empty at grade 3
    /// and for trophies 0 and 6.
    std::string GetNextAward(const CUserProfile& profile) const;

    TPoint<double> m_Pos;
    int            m_Alpha = 255;  // limit of every draw's alpha
    int            m_Level = 0;
    int            m_Id = 0;
    bool           m_Highlight = false;
    bool           m_Announced = false;  // free for the owner
    bool           m_Shown = false;
    Image*         m_Images[3] = {};     // borrowed resource handles
    float          m_AwardProgress = 0.0f;

private:
    void DrawPresented(Graphics* g);
    void DrawAward(Graphics* g);
    /// Sets the colour with its alpha limited by m_Alpha.
    void SetColor(Graphics* g, int red, int green, int blue, int alpha) const;
    void DrawImage(Graphics* g, Image* image) const;
};

} // namespace Talvo

/*
 * Draws one of the eight trophies and supplies the texts that go with it. The constructor fetches
 * the three grade images once, UpdateF drives the award animation until it sets m_Shown, and Draw
 * chooses by that flag between the animation and the resting picture. Names and tips come from a
 * fixed table by id and grade, while records and missing amounts are computed from the
 * CUserProfile passed in, which is only read. The id is the common index of the texts, the images
 * and the profile's thresholds, so the three must keep the same order.
 */
#include "game/app/CTrophy.h"

#include "game/app/CUserProfile.h"
#include "game/engine/SCurve.h"
#include "game/res/Res.h"
#include "talvoappframework/core/Transform.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>

namespace Talvo {

namespace {

// Stands in for a text when the id, or for award tips the grade, has no entry in the table.
const char kUnknown[] = "UnknownTrophy";
constexpr int kNormal = 0;    // draw modes
constexpr int kAdditive = 1;

struct TrophyTexts {
    const char* name;
    // Indexed by grade minus one, since grade 0 has no text of its own.
    const char* awards[3];  // grades 1, 2, 3
    const char* fluff;
};

// The amounts in the tips repeat kTrophyThresholds in CUserProfile.cpp by hand: trophy 4 names 10,
// 50 and 100 in both places. Changing a threshold means changing its sentence here too.
const TrophyTexts kTexts[CTrophy::kTrophies] = {
    {"Kravella Cup",
     {"Awarded for completing 30 levels in Classic mode!.", "Awarded for completing Classic mode!",
      "Awarded for completing Classic mode on SkillMaster difficulty!"},
     "Great for making your neighbors jealous!"},
    {"Bag o'Jewels",
     {"Awarded for gathering 100 diamonds!", "Awarded for gathering 400 diamonds!",
      "Awarded for gathering 1000 diamonds!"},
     "Shiny!"},
    {"Persistent Goddess",
     {"Awarded for completing 15 levels during one session!", "Awarded for completing 30 levels during one session!",
      "Awarded for completing the game during one session!"},
     "Take it easy the goddess says!"},
    {"Weapon of Choice",
     {"Awarded for surviving 10 rounds in survival mode!", "Awarded for surviving 20 rounds in survival mode!",
      "Awarded for surviving 40 rounds in survival mode!"},
     "Never leave your home without it"},
    {"Magickal Stone",
     {"Awarded for gaining 10 powerups through bonus rounds!", "Awarded for gaining 50 powerups through bonus rounds!",
      "Awarded for gaining 100 powerups through bonus rounds!"},
     "Heavy and magickal! What's more to say"},
    {"Reason for Pride",
     {"Awarded for getting 1000000 points!", "Awarded for getting 3000000 points!",
      "Awarded for getting 5000000 points!"},
     "Its former owner has nothing to be proud of..."},
    {"The Invention",
     {"Awarded for completing 30 levels in Strategy mode!", "Awarded for completing Strategy mode!",
      "Awarded for completing Strategy mode on SkillMaster difficulty!"},
     "This might prove useful one day!"},
    {"Shamanistic Doodad",
     {"Awarded for using 100 powerups!", "Awarded for using 500 powerups!", "Awarded for using 1000 powerups!"},
     "I have no idea how to use this, but it sure looks cool!"},
};

bool ValidId(int id)
{
    return id >= 0 && id < CTrophy::kTrophies;
}

// Trophies 0 and 6 have no counter: the level-complete screen grades them.
bool Counted(int id)
{
    return ValidId(id) && id != 0 && id != 6;
}

} // namespace

CTrophy::CTrophy(int id, int level, bool shown, TPoint<double> position)
    : m_Pos(position), m_Level(level), m_Id(id), m_Shown(shown)
{
    // Holds the addresses of the global handles, which are read once below. A trophy made before
    // the images are bound therefore keeps whatever the handles held at that moment.
    Image** const kImages[CTrophy::kTrophies][3] = {
        {&IMAGE_CUP_A, &IMAGE_CUP_B, &IMAGE_CUP_C},
        {&IMAGE_BAG_A, &IMAGE_BAG_B, &IMAGE_BAG_C},
        {&IMAGE_GODESS_A, &IMAGE_GODESS_B, &IMAGE_GODESS_C},
        {&IMAGE_WEAPON_A, &IMAGE_WEAPON_B, &IMAGE_WEAPON_C},
        {&IMAGE_STONE_A, &IMAGE_STONE_B, &IMAGE_STONE_C},
        {&IMAGE_PRIDE_A, &IMAGE_PRIDE_B, &IMAGE_PRIDE_C},
        {&IMAGE_INVENTION_A, &IMAGE_INVENTION_B, &IMAGE_INVENTION_C},
        {&IMAGE_DOODAD_A, &IMAGE_DOODAD_B, &IMAGE_DOODAD_C},
    };
    // With any other id the three pointers stay null, which GetSize, DrawImage and DrawAward each
    // test for.
    if (ValidId(id))
        for (int grade = 0; grade < 3; ++grade)
            m_Images[grade] = *kImages[id][grade];
}

void CTrophy::UpdateF(float step)
{
    if (m_Shown)
        return;
    // A step of 1 needs about 100 calls to finish. Progress is pinned to 1 at the end, and setting
    // m_Shown makes the next Draw take the resting path.
    m_AwardProgress += 0.01f * step;
    if (m_AwardProgress >= 1.0f) {
        m_AwardProgress = 1.0f;
        m_Shown = true;
    }
}

TPoint<double> CTrophy::GetSize() const
{
    const Image* image = m_Level == 2 || m_Level == 3 ? m_Images[m_Level - 1] : m_Images[0];
    if (image == nullptr)
        return TPoint<double>(0, 0);
    return TPoint<double>(image->mWidth, image->mHeight);
}

bool CTrophy::Contains(double x, double y) const
{
    // The right and bottom edges are excluded: an image 64 wide at x 100 covers 100 up to but not
    // including 164. A missing image has size 0 and so contains no point.
    const TPoint<double> size = GetSize();
    return x >= m_Pos.mX && x < m_Pos.mX + size.mX && y >= m_Pos.mY && y < m_Pos.mY + size.mY;
}

std::string CTrophy::GetName(int id)
{
    return ValidId(id) ? kTexts[id].name : kUnknown;
}

std::string CTrophy::GetAwardTip() const
{
    if (!ValidId(m_Id) || m_Level < 0 || m_Level > 3)
        return kUnknown;
    // Grades 0 and 1 both give index 0, and grade 3 gives index 2.
    return kTexts[m_Id].awards[std::max(m_Level, 1) - 1];
}

std::string CTrophy::GetFluff() const
{
    return ValidId(m_Id) ? kTexts[m_Id].fluff : kUnknown;
}

std::string CTrophy::GetCurrRecord(const CUserProfile& profile) const
{
    if (!ValidId(m_Id))
        return kUnknown;
    return Counted(m_Id) ? std::to_string(profile.TrophyCounter(m_Id)) : std::string();
}

std::string CTrophy::GetNextAward(const CUserProfile& profile) const
{
    if (!ValidId(m_Id))
        return kUnknown;
    if (!Counted(m_Id) || m_Level < 0 || m_Level > 2)
        return std::string();
    // Measured from m_Level, the grade this object shows: trophy 1 at grade 1 with 250 diamonds
    // gives 400 - 250 = 150.
    return std::to_string(CUserProfile::TrophyThreshold(m_Id, m_Level + 1) - profile.TrophyCounter(m_Id));
}

void CTrophy::SetColor(Graphics* g, int red, int green, int blue, int alpha) const
{
    // m_Alpha caps the requested alpha and does not scale it: with m_Alpha at 100, a request for
    // 120 becomes 100 and one for 90 stays 90.
    g->SetColor(Color(red, green, blue, std::min(m_Alpha, alpha)));
}

void CTrophy::DrawImage(Graphics* g, Image* image) const
{
    if (image != nullptr)
        g->DrawImageF(image, static_cast<float>(m_Pos.mX), static_cast<float>(m_Pos.mY));
}

void CTrophy::Draw(Graphics* g)
{
    // Needed by both paths, which express greying and fading only through the colour set before
    // each image.
    g->SetColorizeImages(true);
    if (m_Shown)
        DrawPresented(g);
    else
        DrawAward(g);
}

void CTrophy::DrawPresented(Graphics* g)
{
    switch (m_Level) {
    case 0:
        // The unearned trophy is grade 1's image in translucent grey: m_Alpha 255 gives alpha 120,
        // and m_Alpha 60 gives 60.
        SetColor(g, 150, 150, 150, m_Alpha < 130 ? m_Alpha : 120);
        DrawImage(g, m_Images[0]);
        if (m_Highlight) {
            g->SetDrawMode(kAdditive);
            DrawImage(g, m_Images[0]);
            // The draw mode stays set on the Graphics object, so it has to go back to normal or
            // later drawing would be additive as well.
            g->SetDrawMode(kNormal);
        }
        break;
    case 1:
    case 2:
    case 3:
        SetColor(g, 255, 255, 255, 255);
        DrawImage(g, m_Images[m_Level - 1]);
        if (m_Highlight) {
            SetColor(g, 255, 255, 255, 120);
            g->SetDrawMode(kAdditive);
            DrawImage(g, m_Images[0]);
            g->SetDrawMode(kNormal);
        }
        break;
    default:
        return;
    }
    g->SetColor(Color::White);
}

void CTrophy::DrawAward(Graphics* g)
{
    // The flare rises during the first fifth, holds at 200 and falls during the last fifth. The
    // factor 5 stretches each fifth to the curve's 0 to 1 range: progress 0.1 and 0.9 both pass
    // 0.5.
    const float p = m_AwardProgress;
    int flare = 200;
    if (p < 0.2f)
        flare = static_cast<int>(200 * Smooth::SCurve(5 * p));
    else if (p >= 0.8f)
        flare = static_cast<int>(200 * Smooth::SCurve(5 * (1 - p)));
    SetColor(g, 255, 255, 255, flare);
    if (IMAGE_MAP_FLARE != nullptr && m_Images[0] != nullptr) {
        const float cx = static_cast<float>(m_Pos.mX) + m_Images[0]->mWidth / 2.0f;
        const float cy = static_cast<float>(m_Pos.mY) + m_Images[0]->mHeight / 2.0f;
        g->SetDrawMode(kAdditive);
        // Two copies turn in opposite directions, each by 6.3 radians, about one full turn, over
        // the whole animation. The transform is built anew for each, so the second does not
        // inherit the first one's rotation.
        for (const float angle : {1.0f + 6.3f * p, -0.5f - 6.3f * p}) {
            Transform transform;
            transform.Scale(2.0f, 2.0f);
            transform.RotateRad(angle);
            g->DrawImageTransformF(IMAGE_MAP_FLARE, transform, cx, cy);
        }
        g->SetDrawMode(kNormal);
    }

    // Cross-fades from the previous grade to the new one: for grade 2, image 0 fades out while
    // image 1 fades in.
    if (m_Level == 2 || m_Level == 3) {
        SetColor(g, 255, 255, 255, static_cast<int>(255 * Smooth::SCurve(1 - p)));
        DrawImage(g, m_Images[m_Level - 2]);
        SetColor(g, 255, 255, 255, static_cast<int>(255 * Smooth::SCurve(p)));
        DrawImage(g, m_Images[m_Level - 1]);
    } else if (m_Level == 1) {
        // Grade 1 has no earlier picture to fade from, so a brown and a black tint of the same
        // image fade out beneath it as the full-colour one appears.
        const float s = Smooth::SCurve(1 - p);
        SetColor(g, 139, 69, 19, static_cast<int>(120 * s));
        DrawImage(g, m_Images[0]);
        SetColor(g, 0, 0, 0, static_cast<int>(90 * s));
        DrawImage(g, m_Images[0]);
        SetColor(g, 255, 255, 255, static_cast<int>(255 * Smooth::SCurve(p)));
        DrawImage(g, m_Images[0]);
    }
    g->SetColor(Color::White);
}

} // namespace Talvo

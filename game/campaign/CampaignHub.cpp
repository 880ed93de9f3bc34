/*
 * Shows the campaign map between levels and starts the next play field. Both constructors run
 * Init, which reads the current land's house table, loads its image group, marks fresh upgrades as
 * presented and builds the start button. Draw then works from the profile and the tables, looking
 * images up by name and leaving out those it can't find. Mouse, key and button input all end in
 * StartLevel, which saves the profile and hands over to the shutter once. The table and group are
 * chosen at construction, so a hub serves one land.
 */
#include "game/campaign/CampaignHub.h"

#include "game/app/GameApp.h"
#include "game/campaign/PlayFieldStart.h"
#include "game/controls/CFrameButton.h"
#include "game/res/Res.h"
#include "PakLib/PakInterface.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/resources/ResourceManager.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace Talvo {

namespace {

// Indexed by Land(), so the order must match the numbers in the HouseUpgrades file names.
const char* const kHouseGroups[CampaignHub::kLands] = {"JungleHouse", "DesertHouse", "IceHouse", "SwampHouse",
                                                       "VolcanoHouse"};

Image* ImageNamed(const std::string& name)
{
    const int id = GetIdByStringId(name.c_str());
    return id < 0 ? nullptr : GetImageById(id);
}

// Splits "a,b,c" into its fields, blanks removed.
std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, ',')) {
        field.erase(std::remove_if(field.begin(), field.end(), [](char c) { return c == ' ' || c == '\t'; }),
                    field.end());
        out.push_back(field);
    }
    return out;
}

// Cuts decimals toward zero: "12.7" gives 12. Empty text is refused first because strtod would
// read it as 0 with nothing left over. The negated range test also turns away NaN, and it comes
// before the cast because an out-of-range double has no defined int value.
bool ToInt(const std::string& text, int* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !(v > -10000 && v < 10000))  // screen positions only
        return false;
    *value = static_cast<int>(v);
    return true;
}

} // namespace

const TRect<int> CampaignHub::kPlayButton(626, CampaignHub::kBarY, 144, 40);

// Starts from an empty table, so a failed open leaves nothing of an earlier land.
// "Upgrade=3,IMG,310,95 // roof" loses its comment and adds piece 3 at (310, 95). A later House
// line replaces an earlier one, while Upgrade lines add up.
bool HouseTable::Load(int land)
{
    *this = HouseTable();
    const std::string name = "Data\\HouseUpgrades" + std::to_string(land) + ".txt";
    PFILE* file = p_fopen(name.c_str(), "rt");
    if (file == nullptr)
        return false;
    char buffer[256];
    while (p_fgets(buffer, sizeof buffer, file) != nullptr) {
        std::string line(buffer);
        const size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.resize(comment);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::vector<std::string> f = Fields(line.substr(eq + 1));
        if (key == "House" && f.size() == 3) {
            int x = 0, y = 0;
            if (ToInt(f[1], &x) && ToInt(f[2], &y)) {
                house = f[0];
                this->x = x;
                this->y = y;
            }
        } else if (key == "Upgrade" && f.size() == 4) {
            Piece piece;
            // Draw passes this number less one to HasUpgrade as a slot index, so values outside
            // 1..6 must not get in.
            if (ToInt(f[0], &piece.upgrade) && piece.upgrade >= 1 && piece.upgrade <= CampaignHub::kUpgradesPerLand &&
                ToInt(f[2], &piece.x) && ToInt(f[3], &piece.y)) {
                piece.image = f[1];
                pieces.push_back(piece);
            }
        }
    }
    p_fclose(file);
    return true;
}

CampaignHub::CampaignHub()
    : m_Profile(&gGameApp->m_UserProfile)
    , m_Tuning(gGameApp)
{
    Init();
}

CampaignHub::CampaignHub(CUserProfile* profile, const TuningTables* tuning)
    : m_Profile(profile)
    , m_Tuning(tuning)
{
    Init();
}

void CampaignHub::Init()
{
    Resize(0, 0, 800, 600);
    const int land = Land();
    m_HouseLoaded = m_House.Load(land);
    m_Group = kHouseGroups[land];
    if (gTalvoAppBase != nullptr && gTalvoAppBase->mResourceManager != nullptr) {
        ResourceManager* resources = gTalvoAppBase->mResourceManager;
        // Without the group the house is simply not drawn.
        if (resources->LoadResources(m_Group))
            ExtractResourcesByName(resources, m_Group.c_str());
    }
    m_NewUpgrades = PresentNewUpgrades();
    // CFrameButton's constructor measures these images without a null test, so no button is made
    // until they are bound.
    if (IMAGE_FRAME_BUTTON_LEFT != nullptr && IMAGE_FRAME_BUTTON_MIDDLE != nullptr && IMAGE_FRAME_BUTTON_RIGHT != nullptr) {
        // Eight tiles hold "Bonus Round" as well as "Play".
        m_PlayButton = new CFrameButton(BUTTON_PLAY, this, TPoint<double>(kPlayButton.mX, kPlayButton.mY),
                                        m_Profile->GetBonusLvl() ? "Bonus Round" : "Play", 8);
        AddWidget(m_PlayButton);
    }
}

CampaignHub::~CampaignHub()
{
    RemoveAllWidgets(true, false);
    if (gTalvoAppBase != nullptr && gTalvoAppBase->mResourceManager != nullptr)
        gTalvoAppBase->mResourceManager->DeleteResources(m_Group);
}

// Level 37 gives 37 / 15 = land 2; levels from 75 on stay in land 4, which keeps the kHouseGroups
// index in range.
int CampaignHub::Land() const
{
    return std::clamp(m_Profile->GetGameLevel() / kLevelsPerLand, 0, kLands - 1);
}

// Each mode has one flat row of slots, six per land: land 2, upgrade 3 is slot 15. Callers must
// keep both arguments in range.
bool CampaignHub::HasUpgrade(int land, int upgrade) const
{
    const int mode = m_Profile->GetGameMode();
    if (mode != 0 && mode != 1)
        return false;
    return m_Profile->m_HouseUpgrades[mode][land * kUpgradesPerLand + upgrade].unlocked != 0;
}

// A second call returns 0, since each slot counted moves to state 1. Only the app's own profile is
// saved; another profile given to the hub changes in memory alone.
int CampaignHub::PresentNewUpgrades()
{
    const int mode = m_Profile->GetGameMode();
    if (mode != 0 && mode != 1)
        return 0;
    int count = 0;
    for (CUserProfile::HouseUpgrade& slot : m_Profile->m_HouseUpgrades[mode])
        if (slot.unlocked != 0 && slot.state == 0) {
            slot.state = 1;
            ++count;
        }
    if (count > 0 && gGameApp != nullptr && m_Profile == &gGameApp->m_UserProfile)
        gGameApp->m_ProfileManager.UpdateProfile(*m_Profile, true, false);
    return count;
}

void CampaignHub::StartLevel()
{
    if (m_Started || gGameApp == nullptr)
        return;  // one start per hub: the shutter takes the hub away
    // Set before the transition begins, as a click, a key and the button can each arrive here. The
    // save and the start use gGameApp's profile, not m_Profile.
    m_Started = true;
    gGameApp->m_ProfileManager.UpdateProfile(gGameApp->m_UserProfile, true, true);
    StartNextLevel(gGameApp, this, false);
}

void CampaignHub::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Color(255, 255, 255));
    // The map fills the screen; the dots of the levels reached lie on it.
    if (IMAGE_MAP != nullptr)
        g->DrawImage(IMAGE_MAP, 0, 0);
    // A level past the table's end is cut to the last entry, since it indexes m_ProgressPoints
    // below.
    const int level = std::min(m_Profile->GetGameLevel(), TuningTables::kLevels - 1);
    const bool classic = m_Profile->GetGameMode() == 0;
    for (int i = 0; i <= level; ++i) {
        const ProgressPoint& point = m_Tuning->m_ProgressPoints[i];
        const std::string name =
            std::string(point.bonus && classic ? "IMAGE_MAP_BONUS_DOT_" : "IMAGE_MAP_DOT_") + std::to_string(point.dot);
        if (Image* dot = ImageNamed(name))
            g->DrawImage(dot, static_cast<int>(point.position.mX), static_cast<int>(point.position.mY));
    }
    // The house icon stands over the dot of the level to play.
    if (IMAGE_MAP_HOUSE_ICON != nullptr) {
        const TPoint<double>& next = m_Tuning->m_ProgressPoints[level].position;
        // Centres the icon 10 pixels right of the dot's left edge, its foot 4 below the dot's top:
        // a 40x50 icon for a dot at (300, 200) goes to (290, 154).
        g->DrawImage(IMAGE_MAP_HOUSE_ICON, static_cast<int>(next.mX) + 10 - IMAGE_MAP_HOUSE_ICON->mWidth / 2,
                     static_cast<int>(next.mY) + 4 - IMAGE_MAP_HOUSE_ICON->mHeight);
    }

    // The land's house with the pieces of the upgrades the profile holds.
    const int land = Land();
    // Scales the distance from the house's corner, not the screen position: with the house at
    // (200, 100), a piece at (300, 150) lands at 118 + 40, 50 + 20, which is (158, 70).
    const auto place = [&](Image* image, int x, int y) {
        g->DrawImage(image, kHouseX + static_cast<int>((x - m_House.x) * kHouseScale),
                     kHouseY + static_cast<int>((y - m_House.y) * kHouseScale),
                     static_cast<int>(image->mWidth * kHouseScale), static_cast<int>(image->mHeight * kHouseScale));
    };
    if (Image* house = ImageNamed(m_House.house))
        place(house, m_House.x, m_House.y);
    for (const HouseTable::Piece& piece : m_House.pieces)
        if (HasUpgrade(land, piece.upgrade - 1))
            if (Image* image = ImageNamed(piece.image))
                place(image, piece.x, piece.y);

    // The bar with the level's name; the start button lies on it.
    if (IMAGE_MAP_BAR != nullptr)
        g->DrawImage(IMAGE_MAP_BAR, 0, kBarY);
    g->SetColor(Color(255, 255, 255));
    g->SetFont(FONT_DEFAULT);
    // Level 37 reads "8 of 15" after its name.
    const std::string title = TuningTables::GetLevelName(level) + " " + std::to_string(level % kLevelsPerLand + 1) +
                              " of " + std::to_string(kLevelsPerLand);
    g->DrawString(title, 40, kBarY + 26);
}

void CampaignHub::MouseDown(int x, int y, int /*clickCount*/)
{
    // Tests the rectangle itself, so a click here starts the level even when m_PlayButton is null.
    if (kPlayButton.Contains(x, y))
        StartLevel();
}

void CampaignHub::ButtonDepress(int id)
{
    if (id == BUTTON_PLAY)
        StartLevel();
}

void CampaignHub::KeyDown(KeyCode key)
{
    if (key == KEYCODE_RETURN)
        StartLevel();
}

} // namespace Talvo

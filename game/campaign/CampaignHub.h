#pragma once
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/widgets/ButtonListener.h"  // base class
#include "talvoappframework/widgets/Widget.h"          // base class

#include <string>
#include <vector>

class CFrameButton;

namespace Talvo {

class CUserProfile;
class GameApp;
class Graphics;
class TuningTables;

/// One land's house and where each piece of its six upgrades lies, read
/// from "Data\HouseUpgrades<land>.txt": a `House=image,x,y` line and
/// `Upgrade=number,image,x,y` lines (number 1..6, screen pixels).
struct HouseTable {
    struct Piece {
        int         upgrade = 0;  // 1..6
        std::string image;
        int         x = 0;
        int         y = 0;
    };
    std::string        house;
    int                x = 0;
    int                y = 0;
    std::vector<Piece> pieces;

    /// False when the file does not open; bad lines are skipped.
    bool Load(int land);
};

/// The campaign hub between levels: the campaign map with a dot per level
/// reached and the house icon at the next one, the current land's house
/// with the upgrades the profile holds in the map's free top-left corner,
/// and along the bottom the map's bar with the level's name and a button
/// that starts the next level through the shutter.
class CampaignHub : public Widget, public ButtonListener {
public:
    enum { BUTTON_PLAY = 1 };
    static constexpr int kLands = 5;
    static constexpr int kLevelsPerLand = 15;
    static constexpr int kUpgradesPerLand = 6;
    /// The house and its upgrades are drawn at this scale, the house's top
    /// left at (kHouseX, kHouseY): clear of the five lands and the route.
    static constexpr double kHouseScale = 0.4;
    static constexpr int    kHouseX = 118;
    static constexpr int    kHouseY = 50;
    /// The map's bar across the bottom, and the start button on it.
    static constexpr int    kBarY = 552;
    static const TRect<int> kPlayButton;

    /// The hub of gGameApp's current profile.
    CampaignHub();
    /// A hub over the given profile and tables (the start button still
    /// needs gGameApp).
    CampaignHub(CUserProfile* profile, const TuningTables* tuning);
    ~CampaignHub() override;
    CampaignHub(const CampaignHub&) = delete;
    CampaignHub& operator=(const CampaignHub&) = delete;

    /// The land of the profile's next level, 0..4.
    int Land() const;
    /// True when upgrade (0..5) of the land's house is unlocked.
    bool HasUpgrade(int land, int upgrade) const;
    /// The upgrades just reached are presented: their state goes 0 -> 1.
    /// Returns how many there were.
    int PresentNewUpgrades();
    /// Starts the profile's next level through the shutter.
    void StartLevel();

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void KeyDown(KeyCode key) override;
    void ButtonDepress(int id) override;

    HouseTable    m_House;
    bool          m_HouseLoaded = false;
    std::string   m_Group;     // the land's resource group, loaded by the hub
    int           m_NewUpgrades = 0;
    bool          m_Started = false;
    CFrameButton* m_PlayButton = nullptr;  // owned as a child; null without the "Init" images

private:
    void Init();

    CUserProfile*       m_Profile;
    const TuningTables* m_Tuning;
};

} // namespace Talvo

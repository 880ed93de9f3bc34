#pragma once
#include "talvoappframework/core/TRect.h"
#include "talvoappframework/widgets/Widget.h"  // base class

#include <string>
#include <vector>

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

/// The campaign hub between levels: the current land's house with the
/// upgrades the profile holds, the campaign map with a dot per level and a
/// button that starts the next level through the shutter.
class CampaignHub : public Widget {
public:
    static constexpr int kLands = 5;
    static constexpr int kLevelsPerLand = 15;
    static constexpr int kUpgradesPerLand = 6;
    /// Where the house and the start button lie.
    static constexpr int kHouseX = 580;  // the half-size house's top left
    static constexpr int kHouseY = 30;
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

    HouseTable    m_House;
    bool          m_HouseLoaded = false;
    std::string   m_Group;     // the land's resource group, loaded by the hub
    int           m_NewUpgrades = 0;
    bool          m_Started = false;

private:
    void Init();

    CUserProfile*       m_Profile;
    const TuningTables* m_Tuning;
};

} // namespace Talvo

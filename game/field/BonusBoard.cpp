// The bonus round's life cycle: construction, joining the widget manager
// with its powerup set file, and destruction.
#include "game/field/BonusBoard.h"

#include "PakLib/PakInterface.h"
#include "game/app/GameApp.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CManager.h"
#include "game/field/CMonolit.h"
#include "game/field/CPowerBonus.h"
#include "game/field/CUpperGuiBar.h"
#include "game/field/Particle.h"
#include "talvoappframework/platform/WindowShell.h"

#include <cstdlib>
#include <string>

namespace Talvo {

namespace {

// Scenery layer whose CMonolit objects serve as the round's obelisks; objects of other types in it
// are skipped by Monoliths.
constexpr int kMonolithLayer = 10;

// Counter grid: column x and row y of each icon, the row's image by kind.
constexpr int kCounterX[3] = {488, 518, 548};
constexpr int kCounterY[3] = {47, 80, 113};
constexpr int kCounterImage[3] = {164, 168, 171};  // IMAGE_POWERUP_FIREBALL, _SPEAR, _STRIKE

// A damaged level can ask for any number of obelisks; the queue is padded
// only this far and runs on random powers beyond it.
constexpr int kMaxPadding = 1000;

void ShowBox(const std::string& text, const std::string& title)
{
    if (gGameApp != nullptr)
        gGameApp->MsgBox(text, title);
}

/// atoi's reading of a field, limited to int; a field without a number is 0.
int FieldValue(const std::string& text)
{
    // strtoll stops at the first character that is not part of the number, so "2x" reads as 2 and
    // "abc" as 0, which is itself a valid power id. "5000000000" is cut to 2147483647 by the test
    // below, and LoadPowerUps then rejects it as outside 0..3.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > 2147483647LL)
        return 2147483647;
    if (value < -2147483647LL - 1)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

} // namespace

// Sets plain state only. The level manager, the icons and the bar are made in AddedToManager, so
// the methods here that use mLevelManager test it for null first.
BonusBoard::BonusBoard(GameApp* app) : Board(app)
{
    mClearHighlights = true;
    // Starts the arrow's swing at a random point from 0.0 to 1.0 radians, in steps of 0.1.
    mArrowPhase = static_cast<float>(rand() % 11) * 0.1f;
    mArrowAlpha = 0;
    mStatScreenShown = false;
    mFirstMonolithPending = true;
    Resize(0, 0, 800, 600);
    // Without an app mGameLevel stays 0, which selects powerup set 0.
    if (app != nullptr)
        mGameLevel = app->m_UserProfile.GetGameLevel();
    mChainDim = 0;
}

// Frees what the board owns by pointer. mFreeMonoliths holds list positions, not obelisks, so
// clearing it deletes nothing.
BonusBoard::~BonusBoard()
{
    delete mUpperGuiBar;
    mUpperGuiBar = nullptr;
    mFreeMonoliths.clear();
    mPowerQueue.clear();
    for (auto& row : mCounterIcons)
        for (CPowerBonus*& icon : row) {
            delete icon;
            icon = nullptr;
        }
    for (Particle* p : mTopParticles)
        delete p;
    mTopParticles.clear();
}

// Builds the round in a fixed order: manager, level number, map, power queue, map check, obelisks,
// icons. Each step reads what an earlier one made. LoadPowerUps, for example, needs the map's
// mNumMonolits to know how far to pad the queue.
void BonusBoard::AddedToManager(WidgetManager* manager)
{
    // Calls Widget's implementation by name, which bypasses any override in Board.
    Widget::AddedToManager(manager);
    if (mLevelManager != nullptr)
        return;  // joined before: the round is set up once
    mLevelManager = new CManager(gGameApp);
    mLevelManager->LoadMachine();
    mLevelManager->mMagnet = new CMagnet();
    mLevelManager->mStats.ResetStats();
    if (gGameApp != nullptr)
        mLevelManager->mGameMode = gGameApp->m_UserProfile.GetGameMode();
    mLevelManager->mBoard = this;

    // This number comes from the current mode's saved game and picks the bonus map; an unknown
    // mode leaves it 0. The powerup set is picked by mGameLevel instead, so the two can differ.
    int level = 0;
    if (gGameApp != nullptr) {
        const CUserProfile& profile = gGameApp->m_UserProfile;
        switch (mLevelManager->mGameMode) {
        case 0: level = profile.GetClassicGame(); break;
        case 1: level = profile.GetStrategyGame(); break;
        case 2: level = profile.GetSurvivalGame(); break;
        default: break;
        }
    }
    if (mLevelManager->mLevel != nullptr)
        mLevelManager->mLevel->SetActualLevel(level);
    // The saved game's loader sets up a pending bonus round this way: the
    // intro armed and the bonus map loaded, no file opened.
    mLevelManager->mIntroFade = 255;
    // Update takes 2 off per tick once the fade is gone, so 250 gives the launcher 125 ticks to
    // reach the pointer.
    mLevelManager->mIntroCountdown = 250;
    mLevelManager->mIntroRunning = true;
    // The launcher starts beyond the left edge and glides in from there.
    mLevelManager->mIntroMachineX = -80.0;
    mLevelManager->SetBonusMap(level);
    if (gGameApp != nullptr && gGameApp->mShutdown) {
        mSetUpFailed = true;  // the map's resources did not load; their box is shown
        return;
    }

    // Only a set file that cannot be opened gives -1. A short or faulty one is repaired with
    // random powers and still returns 0.
    if (LoadPowerUps() == -1) {
        mSetUpFailed = true;
        ShowBox("Missing file BonusSetPower" + std::to_string(mGameLevel / 5) + ".txt !", "Error");
        if (gGameApp != nullptr)
            gGameApp->Shutdown();
        return;
    }

    CheckMap();
    if (mMonolithsDone > 0) {
        mMonolithPhase = true;
        // Powers of obelisks already done are dropped so that the rest keep their order: with two
        // done, a queue of 0, 1, 2, 0 becomes 2, 0. A queue shorter than the count just runs
        // empty.
        for (int i = 0; i < mMonolithsDone && !mPowerQueue.empty(); ++i)
            mPowerQueue.erase(mPowerQueue.begin());
    } else {
        mMonolithPhase = false;
    }

    mMonolithsRaised = 0;
    const std::vector<CMonolit*> monoliths = Monoliths(kMonolithLayer);
    CLevel* map = mLevelManager->mLevel;
    // Starts at 1 because obelisk 0 belongs to SetUpFirstMonolith, which gives it its speed and
    // show time itself. With no map the list is empty, so the null map pointer is not read.
    for (size_t i = 1; i < monoliths.size(); ++i) {
        monoliths[i]->mRiseSpeed = map->mMonoSpeed;
        monoliths[i]->mFrameCount = map->mMonoShowTime;
        mFreeMonoliths.push_back(static_cast<int>(i));
    }
    MakeCounterIcons();
    mUpperGuiBar = new CUpperGuiBar(this);

    // Centres the pointer on the 800 by 600 field before it is detached and hidden; AttachCursor
    // in the round code gives it back.
    SetCursorPos(400, 300);
    SetMouseDetached(true);
    if (IsSystemCursorVisible())
        SetSystemCursorVisible(false);
}

void BonusBoard::Draw(Graphics* g)
{
    if (mSetUpFailed)
        return;
    Board::Draw(g);
}

std::string BonusBoard::PowerSetFileName() const
{
    // Integer division groups the levels by five: 0 to 4 share set 0, and level 12 reads
    // BonusSetPower2.txt.
    return "Levels\\BonusSetPower" + std::to_string(mGameLevel / 5) + ".txt";
}

// Lines with the key FIFO hold comma-separated ids, appended to the queue in reading order.
// Several such lines add up, and lines with other keys are ignored.
int BonusBoard::LoadPowerUps()
{
    const std::string name = PowerSetFileName();
    PFILE* file = p_fopen(name.c_str(), "rt");
    if (file == nullptr)
        return -1;

    std::string badIds;  // "line: value" of every id outside 0..3
    int read = 0;
    int lineNumber = 0;
    char buffer[255];
    while (p_feof(file) == 0 && p_fgets(buffer, sizeof buffer, file) != nullptr) {
        ++lineNumber;
        // Blanks are dropped while copying, so "FIFO = 1, 2" is matched and split as "FIFO=1,2".
        std::string line;
        for (const char* c = buffer; *c != '\0' && *c != '\r' && *c != '\n'; ++c)
            if (*c != ' ' && *c != '\t')
                line.push_back(*c);
        // A slash or backslash starts a comment. Without one, find_first_of returns npos and the
        // whole line is kept.
        line = line.substr(0, line.find_first_of("/\\"));
        const size_t equals = line.find('=');
        if (equals == std::string::npos || line.compare(0, equals, "FIFO") != 0)
            continue;
        size_t start = equals + 1;
        // The last field sets start to one past the size, which ends the loop. The <= lets an
        // empty tail through, to be skipped as an empty field, so "FIFO=1,,2," yields just 1 and
        // 2.
        while (start <= line.size()) {
            size_t comma = line.find(',', start);
            if (comma == std::string::npos)
                comma = line.size();
            const std::string field = line.substr(start, comma - start);
            start = comma + 1;
            if (field.empty())
                continue;
            int id = FieldValue(field);
            if (id < 0 || id > 3) {
                // No icon or counter exists for it: a random one takes its place.
                badIds += "\nline " + std::to_string(lineNumber) + ": " + std::to_string(id);
                id = rand() % 3;
            }
            // A replaced id counts as read, so it does not add to the padding below.
            mPowerQueue.push_back(id);
            ++read;
        }
    }
    p_fclose(file);

    const int wanted = mLevelManager != nullptr && mLevelManager->mLevel != nullptr
                           ? mLevelManager->mLevel->mNumMonolits
                           : 0;
    std::string warning;
    // With 12 obelisks wanted and 9 ids read, 3 random powers are appended. Surplus ids stay in
    // the queue and do no harm to the count.
    if (read < wanted) {
        const int missing = std::min(wanted - read, kMaxPadding);
        for (int i = 0; i < missing; ++i)
            mPowerQueue.push_back(rand() % 3);
        warning = "Num of monolits: " + std::to_string(wanted) + "-> You setuped for: " + std::to_string(read) + " !";
    }
    if (!badIds.empty()) {
        if (!warning.empty())
            warning += "\n";
        warning += name + ": power ids outside 0..3 replaced at random:" + badIds;
    }
    if (!warning.empty())
        ShowBox(warning, "Warning For Designer");
    return 0;
}

// Sorts map faults in two: values that can be corrected are changed in the loaded level and the
// round goes on, while a map without obelisks or without a positive NumMonolits ends it. True
// means playable.
bool BonusBoard::CheckMap()
{
    CLevel* map = mLevelManager != nullptr ? mLevelManager->mLevel : nullptr;
    if (map == nullptr)
        return false;
    std::string problem;
    if (Monoliths(kMonolithLayer).empty())
        problem = "Bonus map has no obelisks in layer 10";
    else if (map->mNumMonolits <= 0)
        problem = "NumMonolits is " + std::to_string(map->mNumMonolits) + ", it must be at least 1";
    if (problem.empty()) {
        // Values that would leave the round waiting for ever.
        std::string fixed;
        // One obelisk needs no wave, because the first is raised on its own; a wave size below 1
        // matters only from the second on.
        if (map->mMaxMonolits < 1 && map->mNumMonolits > 1) {
            fixed += "MaxMonolits is " + std::to_string(map->mMaxMonolits) + " -> 1 obelisk per wave. ";
            map->mMaxMonolits = 1;
        }
        // Written as a negated comparison so that NaN is caught along with zero and negative
        // speeds.
        if (!(map->mMonoSpeed > 0)) {
            fixed += "MonoSpeed is " + std::to_string(map->mMonoSpeed) + " -> 0.1. ";
            map->mMonoSpeed = 0.1f;
        }
        if (!fixed.empty())
            ShowBox(fixed, "Warning For Designer");
        return true;
    }
    ShowBox(problem + ": the bonus round ends.", "Warning For Designer");
    // Keeps UpdateF from raising a first obelisk, and the zero wave size below keeps
    // UpdateMonolits from starting a wave.
    mFirstMonolithPending = false;
    mMonolithPhase = true;
    map->mMaxMonolits = 0;
    EndRound();
    return false;
}

void BonusBoard::MakeCounterIcons()
{
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) {
            // Deleting first lets the method run again without leaking; on the first run the
            // pointers are null, and delete ignores that.
            delete mCounterIcons[k][c];
            mCounterIcons[k][c] = new CPowerBonus(static_cast<float>(kCounterX[c]), static_cast<float>(kCounterY[k]),
                                                  kCounterImage[k]);
            mCounterIcons[k][c]->ResetParameters();
        }
}

void BonusBoard::ResetRow(int kind)
{
    for (CPowerBonus* icon : mCounterIcons[kind])
        if (icon != nullptr)
            icon->ResetParameters();
}

// The positions in this list are the indices kept in mFreeMonoliths, and its front is the first
// obelisk, so the layer's order must not change during the round. The pointers stay owned
// elsewhere. A missing level or a layer out of range gives an empty list.
std::vector<CMonolit*> BonusBoard::Monoliths(int layer) const
{
    std::vector<CMonolit*> found;
    if (mLevelManager == nullptr || mLevelManager->mLevel == nullptr || layer < 0 || layer >= CLevel::kLayerCount)
        return found;
    for (TObject* object : mLevelManager->mLevel->mLayers[layer])
        if (auto* monolith = dynamic_cast<CMonolit*>(object))
            found.push_back(monolith);
    return found;
}

} // namespace Talvo

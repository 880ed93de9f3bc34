#include "game/field/Board.h"

#include "PakLib/PakInterface.h"
#include "game/app/AtomicFile.h"
#include "game/app/CProfileManager.h"
#include "game/app/CUserProfile.h"
#include "game/app/GameApp.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/engine/CPowerup.h"
#include "game/engine/CWave.h"
#include "game/engine/SavedRecord.h"
#include "game/res/Res.h"
#include "talvoappframework/core/FolderFunctions.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace Talvo {

namespace {

constexpr int kBoardBlockSize = 59;
constexpr int kLevelIndexOffset = kBoardBlockSize;
constexpr int kManagerFixedSize = 72;
constexpr int kStatsSize = 40;
/// Far above any real game (a few hundred stones come to tens of kilobytes):
/// a larger file is not read into memory at all.
constexpr std::streamoff kMaxSavedGameBytes = 4 << 20;
/// Animation frames of the game's pictures stay far below this; a larger
/// value would overflow the cel arithmetic of the draw.
constexpr int32_t kMaxFrame = 65535;
/// No count, score or timer of a level comes near this, nor any coordinate,
/// speed or angle; past it the engine's arithmetic could overflow.
constexpr int32_t kMaxCounter = 1000000000;
constexpr double  kMaxMagnitude = 1e7;

const char* const kSaveFiles[3] = {"Classic.dat", "Strategy.dat", "Survival.dat"};

GameApp* AppOf(GameApp* app)
{
    return app != nullptr ? app : gGameApp;
}

/// The mode's saved game of the player, or "" when the name could lead
/// outside the player's folder or the mode is not one of the three.
std::string SavedGamePath(const GameApp& app, const std::string& playerName, int mode)
{
    if (mode < 0 || mode > 2)
        return std::string();
    const std::string folder = CProfileManager::ProfileFolder(app.m_DataPath, playerName);
    if (folder.empty())
        return std::string();
    return folder + "/" + kSaveFiles[mode];
}

void ArmIntro(CManager& manager)
{
    manager.mIntroFade = 255;
    manager.mIntroCountdown = 250;
    manager.mIntroRunning = true;
    manager.mIntroMachineX = -80.0;
}

// ------------------------------------------------------------ the check

// What of a saved game must be held against the level it resumes: the
// paths things stand on and their positions.
struct SavedChain {
    int16_t                 mOnPath2 = 0;
    int32_t                 mPathLength = 0;
    std::vector<double>     mPositions;
};

struct SavedGameFacts {
    bool                    mBonusPath2 = false;
    int32_t                 mPath1Positions[2] = {-1, -1};  // bonus position and bonus-run position
    int32_t                 mPath2Positions[2] = {-1, -1};
    std::vector<SavedChain> mChains;
    bool                    mPteranodon = false;
    int32_t                 mPteroPathLength = 0;
    int32_t                 mPteroPos = 0;
    int32_t                 mPteroOnPath2 = 0;
};

/// Walks the whole file as the readers will, refusing what the readers
/// would trust: records cut short, counts past the bytes left, trailing
/// bytes, resource ids outside the table, values the engine's invariants
/// forbid, numbers that are not finite or far beyond any the game uses,
/// another mode.
class SavedGameScan {
public:
    SavedGameScan(const std::string& bytes, int mode) : mReader(bytes), mMode(mode) {}

    bool Run(SavedGameFacts* facts)
    {
        mFacts = facts;
        return BoardBlock() && ManagerBlock() && Stats() && FallingObjects() && mOk && mReader.Ok() &&
               mReader.Left() == 0;
    }

private:
    void Refuse() { mOk = false; }
    bool Going() const { return mOk && mReader.Ok(); }

    int32_t ImageId()
    {
        const int32_t id = mReader.I32();
        if (id < 0 || id >= kResourceCount)
            Refuse();
        return id;
    }
    float F32()
    {
        const float v = mReader.F32();
        if (!(std::fabs(v) <= kMaxMagnitude))
            Refuse();
        return v;
    }
    double F64()
    {
        const double v = mReader.F64();
        if (!(std::fabs(v) <= kMaxMagnitude))
            Refuse();
        return v;
    }
    int32_t I32()
    {
        const int32_t v = mReader.I32();
        if (v < -kMaxCounter || v > kMaxCounter)
            Refuse();
        return v;
    }
    void Ints(int count)
    {
        for (int i = 0; i < count; ++i)
            I32();
    }
    void Floats(int count)
    {
        for (int i = 0; i < count; ++i)
            F32();
    }
    /// A count of records of `size` bytes each, refused when negative or
    /// when the bytes left cannot hold that many.
    int32_t Count(std::size_t size, int32_t least)
    {
        const int32_t count = mReader.I32();
        if (!Going() || count < least || static_cast<uint64_t>(count) * size > mReader.Left()) {
            Refuse();
            return 0;
        }
        return count;
    }

    bool BoardBlock()
    {
        mReader.Skip(2);  // level end, level won
        mFacts->mBonusPath2 = mReader.Bool();
        mFacts->mPath1Positions[0] = I32();
        mFacts->mPath2Positions[0] = I32();
        mFacts->mPath1Positions[1] = I32();
        mFacts->mPath2Positions[1] = I32();
        Ints(10);  // the bonus round's counters, the two gem counters
        return Going() && mReader.Pos() == kBoardBlockSize;
    }

    void ObjectRecord()
    {
        mReader.Skip(2);
        const int32_t frame = mReader.I32();
        ImageId();
        const int32_t frames = mReader.I32();
        if (frame < 0 || frame > kMaxFrame || frames < 0 || frames > kMaxFrame)
            Refuse();
        Floats(3);
        mReader.Skip(4);
        Floats(7);
    }

    /// A stone record; its path position.
    double Stone(bool* pusher, bool* front)
    {
        ObjectRecord();
        F64();  // speed
        const double pos = F64();
        F32();
        mReader.Skip(4);
        *front = mReader.Bool();
        mReader.Skip(2);
        I32();  // fuse
        const int16_t colour = mReader.I16();
        if (colour != -1 && (colour < 0 || colour >= kResourceCount))
            Refuse();
        *pusher = colour == -1;
        Floats(2);
        I32();  // crush hits
        return pos;
    }

    bool Chain()
    {
        SavedChain chain;
        chain.mOnPath2 = mReader.I16();
        mReader.I16();
        const int16_t state = mReader.I16();
        chain.mPathLength = mReader.I32();
        I32();
        const int32_t enterTicks = mReader.I32();
        mReader.Skip(3);
        Floats(2);
        for (int i = 0; i < 3; ++i)
            F64();
        if ((chain.mOnPath2 != 0 && chain.mOnPath2 != 1) || state < 0 || state > CWave::kToStart ||
            enterTicks < 1 || enterTicks > 21 || chain.mPathLength <= 0)
            Refuse();
        // The writer drops chains without stones; every chain ends in its pusher.
        const int32_t stones = Count(CBall::kRecordSize, 1);
        bool pusher = false;
        for (int32_t i = 0; i < stones && Going(); ++i) {
            bool front = false;
            chain.mPositions.push_back(Stone(&pusher, &front));
            if (i == 0 && front)
                Refuse();
        }
        if (!pusher)
            Refuse();
        mFacts->mChains.push_back(std::move(chain));
        return Going();
    }

    bool Stats()
    {
        Ints(kStatsSize / 4);
        return Going();
    }

    bool ManagerBlock()
    {
        mReader.I32();  // the level index, compared before the scan
        if (mReader.I32() != mMode)
            Refuse();
        Ints(9);
        mReader.Skip(3);
        F64();
        F64();
        I32();  // survival round
        mReader.Skip(1);
        F32();
        if (!Going() || mReader.Pos() != kBoardBlockSize + kManagerFixedSize)
            return false;

        const int32_t chains = Count(CWave::kRecordHeaderSize + CBall::kRecordSize, 0);
        for (int32_t i = 0; i < chains && Going(); ++i)
            Chain();
        bool ignored = false;
        if (mReader.Bool())
            Stone(&ignored, &ignored);
        const int32_t queued = Count(CBall::kRecordSize, 0);
        for (int32_t i = 0; i < queued && Going(); ++i)
            Stone(&ignored, &ignored);
        if (mReader.Bool()) {
            mFacts->mPteranodon = true;
            ObjectRecord();
            I32();  // step counter
            mFacts->mPteroPathLength = mReader.I32();
            mFacts->mPteroPos = mReader.I32();
            I32();  // stones left
            mFacts->mPteroOnPath2 = mReader.I32();
            F32();
            if (mFacts->mPteroOnPath2 != 0 && mFacts->mPteroOnPath2 != 1)
                Refuse();
        }
        return Going();
    }

    bool FallingObjects()
    {
        const int32_t count = Count(CPowerup::kRecordSize, 0);
        for (int32_t i = 0; i < count && Going(); ++i) {
            ImageId();  // the kind, which picks the object's class
            ObjectRecord();
            I32();  // stock
            ImageId();
            I32();  // sparkle counter
            Floats(5);
        }
        return Going();
    }

    RecordReader    mReader;
    int             mMode;
    SavedGameFacts* mFacts = nullptr;
    bool            mOk = true;
};

bool Opens(const std::string& name)
{
    PFILE* file = p_fopen(name.c_str(), "rb");
    if (file == nullptr)
        return false;
    p_fclose(file);
    return true;
}

/// The path positions of a scanned game against the level just loaded:
/// nothing on a second path the level does not have, every chain and the
/// pteranodon as long as their path, every position on it. The paths are
/// sampled into a level of their own, so the play field's level loads them
/// once more, as a resumed game always does, when the intro starts.
bool FitsLevel(const SavedGameFacts& facts, const CLevel& level)
{
    const bool twoPaths = level.mSecondPath;
    if (facts.mBonusPath2 && !twoPaths)
        return false;
    for (const SavedChain& chain : facts.mChains)
        if (chain.mOnPath2 != 0 && !twoPaths)
            return false;
    if (facts.mPteranodon && facts.mPteroOnPath2 != 0 && !twoPaths)
        return false;

    // A missing path file is the level's own error, reported once when its
    // intro loads the paths; the check only refuses the file.
    if (level.mPathFile.empty() || !Opens(level.mPathFile) ||
        (twoPaths && !Opens(CLevel::SecondPathName(level.mPathFile))))
        return false;
    CLevel paths;
    paths.mPathFile = level.mPathFile;
    paths.mSecondPath = twoPaths;
    paths.mPathExtension = level.mPathExtension;
    if (paths.LoadPath1FromGimp() < 0 || paths.mPath1Points == nullptr ||
        (twoPaths && paths.mPath2Points == nullptr))
        return false;
    const int32_t length[2] = {paths.GetPath1Length(false), paths.GetPath2Length(false)};
    const int32_t whole[2] = {paths.GetPath1Length(true), paths.GetPath2Length(true)};

    const auto onPath = [&](int32_t pos, int path) { return pos == -1 || (pos >= 0 && pos < whole[path]); };
    for (int i = 0; i < 2; ++i)
        if (!onPath(facts.mPath1Positions[i], 0) || (facts.mPath2Positions[i] != -1 && !twoPaths) ||
            (twoPaths && !onPath(facts.mPath2Positions[i], 1)))
            return false;
    for (const SavedChain& chain : facts.mChains) {
        const int path = chain.mOnPath2 != 0 ? 1 : 0;
        if (chain.mPathLength != length[path])
            return false;
        for (double pos : chain.mPositions)
            if (!(pos >= 0 && pos < whole[path]))
                return false;
    }
    if (facts.mPteranodon) {
        const int path = facts.mPteroOnPath2 != 0 ? 1 : 0;
        if (facts.mPteroPathLength != length[path] || facts.mPteroPos < 0 || facts.mPteroPos >= length[path])
            return false;
    }
    return true;
}

/// The whole file, when it is not larger than a saved game can be.
bool ReadAll(std::ifstream& in, std::string* bytes)
{
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxSavedGameBytes)
        return false;
    bytes->assign(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes->data(), size);
    const bool whole = in.gcount() == size;
    in.clear();
    in.seekg(0);
    return whole;
}

} // namespace

int Board::SaveBoard(std::ofstream* out)
{
    RecordWriter w;
    w.Bool(mLevelEnd);
    w.Bool(mLevelWon);
    w.Bool(mBonusPath2);
    for (int32_t v : {mBonusPosInPath1, mBonusPosInPath2, mBonusRunPos1, mBonusRunPos2, mMonolithsDone, mMonolithHits})
        w.I32(v);
    for (int32_t v : mPowerCounters)
        w.I32(v);
    for (int32_t v : mPowerRewards)
        w.I32(v);
    w.I32(mBonusRunGemsDropped);
    w.I32(mBonusRunGemsCaught);
    return w.Flush(out);
}

int Board::LoadBoard(std::ifstream* in)
{
    const std::string bytes = RecordReader::Take(in, kBoardBlockSize);
    if (bytes.size() != kBoardBlockSize)
        return static_cast<int>(bytes.size());
    RecordReader r(bytes);
    mLevelEnd = r.Bool();
    mLevelWon = r.Bool();
    mBonusPath2 = r.Bool();
    for (int32_t* v : {&mBonusPosInPath1, &mBonusPosInPath2, &mBonusRunPos1, &mBonusRunPos2, &mMonolithsDone,
                       &mMonolithHits})
        *v = r.I32();
    for (int32_t& v : mPowerCounters)
        v = r.I32();
    for (int32_t& v : mPowerRewards)
        v = r.I32();
    mBonusRunGemsDropped = r.I32();
    mBonusRunGemsCaught = r.I32();
    return kBoardBlockSize;
}

int Board::LoadLevelNumber(std::ifstream* in)
{
    in->clear();
    in->seekg(kLevelIndexOffset);
    const std::string bytes = RecordReader::Take(in, 4);
    in->clear();
    in->seekg(0);
    // No level index is negative: a file too short to hold one matches none.
    return bytes.size() == 4 ? RecordReader(bytes).I32() : -1;
}

bool Board::SaveGame(const std::string& playerName)
{
    GameApp* app = AppOf(mApp);
    if (app == nullptr || mLevelManager == nullptr)
        return false;
    CManager& manager = *mLevelManager;
    const int mode = manager.mGameMode;
    const std::string file = SavedGamePath(*app, playerName, mode);
    if (file.empty())
        return false;

    CUserProfile& profile = app->m_UserProfile;
    profile.SavedInGame(mode, true);
    CreateDirectory(CProfileManager::ProfileFolder(app->m_DataPath, playerName));
    profile.SetGame(manager.mLevel->GetActualLevel());
    app->m_ProfileManager.UpdateProfile(profile, true, true);

    // Written beside the file and renamed over it, so that an interrupted
    // write never leaves half a game to be resumed.
    const std::string temporary = TemporaryFileOf(file);
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out.is_open()) {
            SaveBoard(&out);
            manager.SaveManager(&out);
            manager.SaveUserStats(&out);
            SavePowerUps(&out);
            out.flush();
            written = out.good();
        }
    }
    if (!written) {
        RecordFailedSave(file, errno);
        // The older game stays: the level check refuses it at the next
        // start unless it is a game of the level the profile names.
        std::remove(temporary.c_str());
        return false;
    }
    return CommitTemporaryFile(temporary, file);
}

void Board::LoadGame(const std::string& playerName)
{
    GameApp* app = AppOf(mApp);
    if (mLevelManager == nullptr)
        return;
    CManager& manager = *mLevelManager;
    const int level = manager.mLevel->GetActualLevel();
    const int mode = manager.mGameMode;

    if (app != nullptr && app->m_UserProfile.GetBonusLvl()) {
        ArmIntro(manager);
        mContinueGame = false;
        manager.SetBonusMap(level);
        return;
    }

    const std::string file = app != nullptr ? SavedGamePath(*app, playerName, mode) : std::string();
    std::ifstream in;
    if (!file.empty())
        in.open(file, std::ios::binary);
    SavedGameFacts facts;
    std::string bytes;
    bool resume = in.is_open() && app->m_UserProfile.IsSavedInGame(mode) && LoadLevelNumber(&in) == level &&
                  ReadAll(in, &bytes) && SavedGameScan(bytes, app->m_UserProfile.GetGameMode()).Run(&facts);

    // The level comes first so that the file can be held against its paths;
    // Survival's round settings follow the resumed round below.
    manager.SetMap(level);
    resume = resume && FitsLevel(facts, *manager.mLevel);
    if (resume) {
        mLoadedGame = true;
        LoadBoard(&in);
        manager.LoadManager(&in);
        manager.LoadUserStats(&in);
        LoadPowerUps(&in);
        if (app->m_UserProfile.GetGameMode() == 2)
            manager.SurvivalProgress();
    }
    ArmIntro(manager);
    mContinueGame = resume;
}

} // namespace Talvo

/*
 * Runs one level: it loads the level's resources and settings, sets the chains of stones on their
 * paths, writes and reads the running game, and draws background and stones. A new game goes
 * through SetMap or SetBonusMap and then InitMap, which loads the paths and adds the chains. A
 * saved game is read by LoadManager, and SetContinueGame must follow to give the restored chains
 * and the pteranodon their path pointers. The controller owns the level, the launcher, the aim,
 * the held and queued stones and the resource groups it loaded, and its destructor gives them up
 * in a set order. Save and load share one field order and have to change together.
 */
#include "game/engine/CManager.h"

#include "game/app/GameApp.h"
#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CMachine.h"
#include "game/engine/CMagnet.h"
#include "game/engine/CPteranodon.h"
#include "game/engine/SavedRecord.h"
#include "game/engine/StoneKinds.h"
#include "game/field/Board.h"
#include "game/res/Res.h"
#include "talvoappframework/core/TriVertex.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/sound/MusicInterface.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace Talvo {

// Shared by all controllers: constructing another one sets it back to 0 for those already running.
float g_BallPulse = 0;

namespace {

// The tag by which the danger loop is found again in the sound manager. All controllers use the
// same one, so only the latest renewal holds it.
constexpr int kWarningId = 337;
constexpr int kBonusMusic = 16;

// The format must take exactly one int. The result is cut at 63 characters, which the short names
// built here do not reach.
std::string Numbered(const char* format, int n)
{
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

} // namespace

CManager::CManager() : CManager(gGameApp) {}

// The app may be null; sound and resources are then skipped, while the level object exists in any
// case, so other methods use mLevel without a check.
CManager::CManager(GameApp* app) : mLevel(new CLevel())
{
    mApp = app;
    static constexpr int kEyes[6][2] = {{50, 44}, {48, 44}, {44, 41}, {37, 39}, {31, 38}, {29, 38}};
    for (int i = 0; i < 6; ++i)
        mSkullEyeOffsets[i] = TPoint<int>(kEyes[i][0], kEyes[i][1]);
    g_BallPulse = 0;
    mStats.ResetStats();
    RenewWarningSound();
}

CManager::~CManager()
{
    // The chains go first: they hold pointers back into this controller.
    mWaves.clear();
    // The queue owns its stones, so they are deleted one by one.
    for (CBall* ball : mMachineQueue)
        delete ball;
    delete mLevel;
    delete mMachine;
    delete mMagnet;
    delete mPteranodon;
    // Only groups recorded after a successful load are unloaded, so groups loaded elsewhere are
    // left alone.
    if (mApp != nullptr && mApp->mResourceManager != nullptr)
        for (const std::string& group : mLoadedGroups)
            mApp->mResourceManager->DeleteResources(group);
    DeleteHeldBall();
    // Asks WarningSound instead of using the member, because a later controller may already have
    // ended this instance; releasing it through the old pointer would touch a deleted object.
    if (SoundInstance* warning = WarningSound())
        warning->Release();
}

// Adds to the time still left at 100 ticks per second: stops of 1 and 0.5 seconds in a row make
// 150 ticks.
void CManager::Stop(float seconds)
{
    // Truncated in float: 3.6 s is a hair under 360 ticks in double, but the
    // float product rounds to 360 exactly.
    const float ticks = 100.0f * seconds;
    mStopTimer += static_cast<int>(ticks);
}


bool CManager::HasWaves() const
{
    return !mWaves.empty();
}

// Finds the first chain in list order on the asked path that still has stones. Any path other than
// 0 means the second one. The fraction is the front stone's share of the path, so 300 of 1200
// gives 0.25, and a path without length gives 0 instead of a division by zero. With no match the
// default WaveHead is returned.
CManager::WaveHead CManager::GetFirstWaveHead(int path) const
{
    const int wanted = path == 0 ? 0 : 1;
    for (const CWave& wave : mWaves) {
        if (wave.mOnPath2 != wanted || wave.mBallsList.empty())
            continue;
        WaveHead head;
        head.mFound = true;
        head.mState = wave.GetWaveState();
        head.mFraction = wave.mPathLength > 0 ? wave.mBallsList.front().GetPosInCurve() / wave.mPathLength : 0.0;
        return head;
    }
    return {};
}

// Returns copies, chain by chain, so the list stays valid when stones are removed later.
std::vector<TPoint<double>> CManager::GetBallPositions() const
{
    std::vector<TPoint<double>> positions;
    for (const CWave& wave : mWaves)
        for (const CBall& stone : wave.mBallsList)
            positions.emplace_back(stone.GetPosX(), stone.GetPosY());
    return positions;
}

// Clearing the pointer makes repeated calls harmless, and the rest of the code reads null as an
// empty launcher.
void CManager::DeleteHeldBall()
{
    delete mBallOnMachine;
    mBallOnMachine = nullptr;
}

SoundInstance* CManager::WarningSound()
{
    // By its tag: another controller's renewal stops tag 337, which deletes
    // this one's channel, so the pointer alone may be stale.
    GameApp* app = mApp != nullptr ? mApp : gGameApp;
    auto* sounds = app != nullptr ? dynamic_cast<DSoundManager*>(app->mSoundManager) : nullptr;
    // A sound manager of another type cannot look up tags, so the pointer is dropped in that case
    // too.
    if (mWarningSound != nullptr && (sounds == nullptr || sounds->GetTaggedInstance(kWarningId) != mWarningSound))
        mWarningSound = nullptr;
    return mWarningSound;
}

// Clears the pointer first, so each early way out leaves no sound instead of an old one. The order
// then is stop, request, tag: stopping first means the tag belongs to one instance at a time.
void CManager::RenewWarningSound()
{
    mWarningSound = nullptr;
    if (mApp == nullptr || mApp->mSoundManager == nullptr)
        return;
    if (auto* manager = dynamic_cast<DSoundManager*>(mApp->mSoundManager))
        manager->StopSound(kWarningId);
    // No free channel: the level runs without its danger loop.
    mWarningSound = mApp->mSoundManager->GetSoundInstance(static_cast<unsigned int>(SOUND_GAME_WARNING_BIT));
    // Without the tag WarningSound would not find this instance and would drop it at the next
    // call.
    if (auto* tagged = dynamic_cast<DSoundInstance*>(mWarningSound))
        tagged->SetID(kWarningId);
}

// Succeeds only if the group loads and its pictures and sounds can be extracted by name. A failure
// shows the error and shuts the app down, so callers just return. Without an app or resource
// manager it returns false quietly.
bool CManager::LoadGroup(const std::string& name)
{
    if (mApp == nullptr || mApp->mResourceManager == nullptr)
        return false;
    if (!mApp->mResourceManager->LoadResources(name) ||
        !ExtractResourcesByName(mApp->mResourceManager, name.c_str())) {
        mApp->ShowResourceError(true);
        mApp->Shutdown();
        return false;
    }
    return true;
}

// Levels count from 0 but their names from 1, so level 0 loads the group Level1 and
// Levels\Level1Set.txt. The parameters are reset before the file is read, so nothing from the last
// level stays behind.
void CManager::SetMap(int level)
{
    mLevel->mSecondPath = false;
    mLevel->ResetParameters();
    const std::string group = Numbered("Level%d", level + 1);
    if (!LoadGroup(group))
        return;
    // Recorded only after the load succeeded, since the destructor unloads whatever is listed
    // here.
    mLoadedGroups.push_back(group);
    RenewWarningSound();
    mMusicVolume = 0;
    mLevel->LoadParametersForLvl(Numbered("Levels\\Level%dSet.txt", level + 1).c_str());
    // Passes the loaded speed through the setter, so that whatever the setter derives from it
    // matches the file.
    mLevel->SetLevelSpeed(mLevel->GetLevelSpeed());
    mLevel->SetActualLevel(level);
    if (mMagnet != nullptr)
        mMagnet->EnableMagnet();
    // Comes last, so that it works on the parameters just loaded.
    if (mApp != nullptr && mApp->m_UserProfile.GetGameMode() == 2)
        SurvivalProgress();
}

// Switches a running controller to a bonus level. The chains go before the level is reset, because
// they were set up with pointers into its paths.
void CManager::SetBonusMap(int level)
{
    if (mApp != nullptr)
        mApp->m_UserProfile.SetBonusLvl(true);
    mLevel->mSecondPath = false;
    for (CWave& wave : mWaves)
        wave.mBallsList.clear();
    mWaves.clear();
    mLevel->ResetParameters();
    // The level's group stays: the play field that loaded it may still draw
    // it, and that controller unloads it when it goes.
    const int bonus = level / 16 + 1;
    // Sixteen levels share one bonus map: levels 0 to 15 use Bonus1, and level 35 gives 35 / 16 +
    // 1 = 3.
    const std::string group = Numbered("Bonus%d", bonus);
    if (!LoadGroup(group))
        return;
    mLoadedGroups.push_back(group);
    RenewWarningSound();
    mMusicVolume = 0;
    mLevel->SetLevelSpeed(4.0f);
    mLevel->LoadParametersForLvl(Numbered("Levels\\Bonus%dSet.txt", bonus).c_str());
    // Keeps the number of the ordinary level, not that of the bonus map.
    mLevel->SetActualLevel(level);
    mLevel->SetLevelSpeed(mLevel->GetLevelSpeed());
    if (mApp != nullptr && mApp->mMusicInterface != nullptr)
        mApp->mMusicInterface->FadeIn(kBonusMusic, 9, 0.002, true);
    if (mMagnet != nullptr)
        mMagnet->EnableMagnet();
}

void CManager::EmitPathGlares()
{
    if (mBoard == nullptr)
        return;
    // Two glares for each path in use, emitted at a point outside the field.
    const int count = mLevel->mSecondPath ? 4 : 2;
    for (int i = 0; i < count; ++i)
        mBoard->EmitGlare(-200, -200, 10);
}

// Starts the loaded level from nothing. SetMap or SetBonusMap must have run, because target, chain
// length and stone count come from the level's parameters.
void CManager::InitMap()
{
    mStopTimer = 0;
    mDestroyed = 0;
    mProgress = 0;
    mStats.ResetStats();
    mChain = 0;
    mCombo = 0;
    mMoveScored = false;
    mRollOut = false;
    mMissionStatus = true;
    DeleteHeldBall();
    if (mMachine != nullptr) {
        // The held stone was just deleted, so the launcher's flags must agree with the null
        // pointer.
        mMachine->mHolding = false;
        mMachine->mBallSeated = false;
    }
    mLevel->LoadPath1FromGimp();
    // Old particles go before the glares are emitted; the other way round the new glares would be
    // deleted with them.
    if (mBoard != nullptr)
        mBoard->DeleteParticles();
    EmitPathGlares();
    mTargetBalls = mLevel->mBallsRequired;
    // A path that did not load leaves nothing to roll on.
    if (mLevel->mPath1Points != nullptr)
        AddWave(mLevel->GetWaveLength(), mLevel->GetActiveBalls(), true);
    // Needs both the flag and the loaded points, for the same reason as the first path.
    if (mLevel->mSecondPath && mLevel->mPath2Points != nullptr)
        AddWave(mLevel->GetWaveLength(), mLevel->GetActiveBalls(), false);
    // Set once more after the chains are added, so the level begins with an empty launcher.
    if (mMachine != nullptr)
        mMachine->mHolding = false;
}

// Finishes what LoadManager began: the file holds no pointers, so paths are loaded first and then
// handed to each chain and the pteranodon by the path they are on. This must happen before
// anything moves along a path.
void CManager::SetContinueGame()
{
    // Derived from the restored stone, so the flag and the pointer cannot disagree.
    if (mMachine != nullptr)
        mMachine->mHolding = mBallOnMachine != nullptr;
    mLevel->LoadPath1FromGimp();
    EmitPathGlares();
    for (CWave& wave : mWaves) {
        if (wave.mOnPath2 != 0)
            wave.SetPointers(mLevel->mPath2Points, mLevel->mPath2Frames, mLevel->mPath2Angles);
        else
            wave.SetPointers(mLevel->mPath1Points, mLevel->mPath1Frames, mLevel->mPath1Angles);
    }
    if (mPteranodon != nullptr) {
        if (mPteranodon->mOnPath2 != 0)
            mPteranodon->SetPathPointers(mLevel->mPath2Points, mLevel->mPath2Angles);
        else
            mPteranodon->SetPathPointers(mLevel->mPath1Points, mLevel->mPath1Angles);
    }
}

// Replaces any launcher with a new one whose flags have their defaults. It has to exist before
// LoadManager runs, or the restored held stone cannot clear mBallArriving.
void CManager::LoadMachine()
{
    delete mMachine;
    mMachine = new CMachine(100, 585);
}

// Writes the header, the chains, the held stone, the queue and the pteranodon, in the order
// LoadManager reads them. Optional parts are preceded by a one-byte flag and lists by their count.
// Returns the number of bytes written, or 0 if the stream failed.
int CManager::SaveManager(std::ofstream* out)
{
    if (out == nullptr)
        return 0;
    const std::streampos before = out->tellp();
    RecordWriter w;
    w.I32(mLevel->GetActualLevel());
    for (int32_t v : {mGameMode, mCombo, mChain, mDestroyed, mIntroFade, mStopTimer, mIntroCountdown, mTargetBalls,
                      mReserved, mCountTakes})
        w.I32(v);
    w.Bool(mMissionStatus);
    w.Bool(mRollOut);
    w.Bool(mIntroRunning);
    w.F64(mIntroMachineX);
    w.F64(mProgress);
    w.I32(mSurvivalRound);
    w.Bool(mOwnRollIn);
    w.F32(mRollInFraction);
    // A chain without stones is finished: it leaves the running game too.
    mWaves.remove_if([](const CWave& wave) { return wave.mBallsList.empty(); });
    // Counted after the empty chains were removed, so the number matches the records that follow.
    w.I32(static_cast<int32_t>(mWaves.size()));
    // The chains write to the stream themselves, so the buffered header must be out before them.
    // The small writers below are flushed for the same reason.
    w.Flush(out);
    for (CWave& wave : mWaves)
        wave.SaveWaveToFile(out);

    RecordWriter held;
    held.Bool(mBallOnMachine != nullptr);
    held.Flush(out);
    if (mBallOnMachine != nullptr)
        mBallOnMachine->SavaBallToFile(out);
    RecordWriter queue;
    queue.I32(static_cast<int32_t>(mMachineQueue.size()));
    queue.Flush(out);
    for (CBall* stone : mMachineQueue)
        stone->SavaBallToFile(out);
    RecordWriter ptero;
    ptero.Bool(mPteranodon != nullptr);
    ptero.Flush(out);
    if (mPteranodon != nullptr)
        mPteranodon->SavePteranodon(out);
    if (!out->good())
        return 0;
    return static_cast<int>(out->tellp() - before);
}

// Reads what SaveManager wrote and returns the bytes consumed. A short header changes nothing and
// returns 0; damage further on keeps what was read up to there.
int CManager::LoadManager(std::ifstream* in)
{
    if (in == nullptr)
        return 0;
    const std::streampos before = in->tellg();
    // The header's size summed field by field, 76 bytes in all: level, ten ints, three flags, two
    // doubles, survival round, flag, float and chain count. A field added to SaveManager must be
    // added here too.
    constexpr std::size_t kHeader = 4 + 10 * 4 + 3 + 8 + 8 + 4 + 1 + 4 + 4;
    const std::string bytes = RecordReader::Take(in, kHeader);
    if (bytes.size() != kHeader) {
        // The failed read left the stream in an error state, which must be cleared before seeking
        // back works.
        in->clear();
        in->seekg(before);
        return 0;
    }
    RecordReader r(bytes);
    mLevel->SetActualLevel(r.I32());
    for (int* v : {&mGameMode, &mCombo, &mChain, &mDestroyed, &mIntroFade, &mStopTimer, &mIntroCountdown,
                   &mTargetBalls})
        *v = r.I32();
    mReserved = r.I32();
    mCountTakes = r.I32();
    mMissionStatus = r.Bool();
    mRollOut = r.Bool();
    mIntroRunning = r.Bool();
    mIntroMachineX = r.F64();
    mProgress = r.F64();
    mSurvivalRound = r.I32();
    mOwnRollIn = r.Bool();
    mRollInFraction = r.F32();
    const int32_t chains = r.I32();

    // Every count is checked against what the file still holds, so a
    // damaged count cannot run for long: a short record ends the reading.
    mWaves.clear();
    for (int32_t i = 0; i < chains && in->good(); ++i) {
        // Each chain starts on the first path's pointers, whichever path it belongs to;
        // SetContinueGame sets the right ones.
        CWave wave(mLevel->mPath1Points, mLevel->mPath1Frames, mLevel->mPath1Angles, mLevel->GetPath1Length(false),
                   this);
        if (wave.LoadWaveFromFile(in) < CWave::kRecordHeaderSize || !in->good())
            break;
        mWaves.push_back(std::move(wave));
    }
    // A byte that cannot be read counts as "not present", so the part behind it is skipped.
    auto flag = [&]() {
        const std::string b = RecordReader::Take(in, 1);
        return b.size() == 1 && b[0] != 0;
    };
    if (in->good() && flag()) {
        if (mBallOnMachine == nullptr)
            mBallOnMachine = new CBall();
        mBallOnMachine->LoadBallFromFile(in);
        if (mBallOnMachine->mImageID == StoneKind::kFireballShot)
            mBallOnMachine->mImage = GetImageById(StoneKind::kFireballShot);
        if (mMachine != nullptr)
            mMachine->mBallArriving = false;
    }
    if (in->good()) {
        const std::string b = RecordReader::Take(in, 4);
        if (b.size() == 4) {
            RecordReader q(b);
            const int32_t count = q.I32();
            for (int32_t i = 0; i < count && in->good(); ++i) {
                auto* stone = new CBall();
                // An incomplete stone is deleted and ends the queue; complete ones pass to the
                // queue, which owns them from then on.
                if (stone->LoadBallFromFile(in) != CBall::kRecordSize) {
                    delete stone;
                    break;
                }
                mMachineQueue.push_back(stone);
            }
        }
    }
    if (in->good() && flag()) {
        // Its path pointers are set again by SetContinueGame.
        auto* ptero = new CPteranodon(nullptr, nullptr, 0, 0, 0);
        // The present pteranodon is replaced only by a completely read one, so a short record
        // leaves it as it was.
        if (ptero->LoadPteranodon(in) == CPteranodon::kRecordSize) {
            delete mPteranodon;
            mPteranodon = ptero;
        } else {
            delete ptero;
        }
    }
    // Moves to the end with the error cleared, because tellg fails on a broken stream and the
    // result below depends on it.
    if (!in->good()) {
        in->clear();
        in->seekg(0, std::ios::end);
    }
    return static_cast<int>(in->tellg() - before);
}

// Ten 32-bit values, 40 bytes, in the order LoadUserStats expects.
int CManager::SaveUserStats(std::ofstream* out)
{
    RecordWriter w;
    for (int32_t v : {mStats.mComboCount, mStats.mChainCount, mStats.mMaxChain, mStats.mMaxCombo, mStats.mScore,
                      mStats.mMoves, mStats.mGems[0], mStats.mGems[1], mStats.mGems[2], mStats.mGems[3]})
        w.I32(v);
    return w.Flush(out);
}

// All or nothing: a record under 40 bytes leaves the statistics untouched and returns the shorter
// length, which tells the caller it failed.
int CManager::LoadUserStats(std::ifstream* in)
{
    const std::string bytes = RecordReader::Take(in, 40);
    if (bytes.size() != 40)
        return static_cast<int>(bytes.size());
    RecordReader r(bytes);
    for (int32_t* v : {&mStats.mComboCount, &mStats.mChainCount, &mStats.mMaxChain, &mStats.mMaxCombo, &mStats.mScore,
                       &mStats.mMoves, &mStats.mGems[0], &mStats.mGems[1], &mStats.mGems[2], &mStats.mGems[3]})
        *v = r.I32();
    return 40;
}

void CManager::DrawBalls(Graphics* g)
{
    for (CWave& wave : mWaves)
        wave.DrawWave(g);
}

void CManager::DrawInitBalls(Graphics* g)
{
    for (CWave& wave : mWaves)
        for (CBall& stone : wave.mBallsList) {
            // Shadow and stone are drawn in pairs, so a shadow lies under its own stone but can
            // fall on the one drawn before.
            stone.DrawShadow(g, 1, 1);
            stone.Draw(g);
        }
}

void CManager::DramMiniLevel(Graphics* g)
{
    Image* background = mLevel->mBackground;
    if (background == nullptr)
        return;
    const float f = mLevel->mPreviewScale;
    // The offset of 33 shrinks with the picture: at scale 0.5 an 800 by 530 background is drawn
    // 400 by 265 at y 16.
    g->DrawImage(background, 0, static_cast<int>(33 * f), static_cast<int>(background->GetWidth() * f),
                 static_cast<int>(background->GetHeight() * f));
}

void CManager::DrawLevel(Graphics* g)
{
    Image* background = mLevel->mBackground;
    // Saved here and restored at the end, so the caller's drawing state survives.
    g->PushState();
    if (background != nullptr) {
        g->DrawImage(background, 0, 33);
        // The bands around the picture repeat its edges mirrored, so that a
        // wider screen shows no seam.
        struct Band {
            TRect<int> mSrc;
            TRect<int> mDest;
            bool       mAcross;
            bool       mUpDown;
        };
        // Four sides and then four corners, for a picture of 800 by 530 drawn at y 33. The bottom
        // band takes the last 87 rows, from 443, and lays them upside down from 563, where the
        // picture ends, so the same row meets itself at the seam. Corners are mirrored both ways.
        static const Band kBands[] = {
            {{0, 0, 800, 53}, {0, -20, 800, 53}, false, true},
            {{0, 443, 800, 87}, {0, 563, 800, 87}, false, true},
            {{0, 0, 50, 530}, {-50, 33, 50, 530}, true, false},
            {{750, 0, 50, 530}, {800, 33, 50, 530}, true, false},
            {{0, 443, 50, 87}, {-50, 563, 50, 87}, true, true},
            {{0, 0, 50, 53}, {-50, -20, 50, 53}, true, true},
            {{750, 0, 50, 53}, {800, -20, 50, 53}, true, true},
            {{750, 443, 50, 87}, {800, 563, 50, 87}, true, true},
        };
        for (const Band& band : kBands)
            DrawMirrored(g, background, band.mSrc, band.mDest, band.mAcross, band.mUpDown);
    }
    // Forty copies 20 pixels apart span the 800-pixel width. The upper ones are turned upside
    // down; the lower ones start at 563, the picture's lower edge.
    for (int i = 0; i < 40; ++i) {
        if (IMAGE_GRAD_UP != nullptr)
            DrawMirrored(g, IMAGE_GRAD_UP, TRect<int>(0, 0, IMAGE_GRAD_UP->GetWidth(), IMAGE_GRAD_UP->GetHeight()),
                         TRect<int>(20 * i, -33, IMAGE_GRAD_UP->GetWidth(), IMAGE_GRAD_UP->GetHeight()), false, true);
        if (IMAGE_GRAD_DOWN != nullptr)
            g->DrawImage(IMAGE_GRAD_DOWN, 20 * i, 563);
    }
    g->PopState();
}

void CManager::DrawMirrored(Graphics* g, Image* image, const TRect<int>& src, const TRect<int>& dest, bool across,
                            bool upDown)
{
    const float iw = static_cast<float>(image->GetWidth());
    const float ih = static_cast<float>(image->GetHeight());
    // The texture coordinates are divided by these sizes.
    if (iw <= 0 || ih <= 0)
        return;
    float u0 = static_cast<float>(src.mX) / iw;
    float u1 = static_cast<float>(src.mX + src.mWidth) / iw;
    float v0 = static_cast<float>(src.mY) / ih;
    float v1 = static_cast<float>(src.mY + src.mHeight) / ih;
    // Swapping the coordinates mirrors the picture while the target stays put. The left band
    // covers u from 0 to 0.0625; swapped, the picture's edge column lies at the band's right side,
    // next to the picture.
    if (across)
        std::swap(u0, u1);
    if (upDown)
        std::swap(v0, v1);
    // The image offsets move the picture itself; the copies follow it.
    const float left = static_cast<float>(dest.mX + g->mImageOffsetX);
    const float top = static_cast<float>(dest.mY + g->mImageOffsetY);
    const float right = left + static_cast<float>(dest.mWidth);
    const float bottom = top + static_cast<float>(dest.mHeight);
    const TriVertex tl(left, top, u0, v0);
    const TriVertex tr(right, top, u1, v0);
    const TriVertex br(right, bottom, u1, v1);
    const TriVertex bl(left, bottom, u0, v1);
    const TriVertex triangles[2][3] = {{tl, tr, br}, {tl, br, bl}};
    g->DrawTrianglesTex(image, triangles, 2);
}

} // namespace Talvo

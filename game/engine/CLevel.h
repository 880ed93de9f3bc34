#pragma once
#include "game/engine/CBall.h"          // mBallTemplates are held by value
#include "game/engine/CCollisionBox.h"  // mCollBoxes are held by value
#include "game/engine/CPowerup.h"       // mPowerups are held by value
#include "game/engine/LayerPoint.h"
#include "game/engine/PointF.h"
#include "talvoappframework/core/TPoint.h"

#include <list>
#include <string>
#include <vector>

namespace Talvo {

class CSkullOfDoom;
class Graphics;
class Image;
class TObject;

/// One level of the ball-chain game: its colours, run quotas, speeds,
/// powerup table, skulls, scenery layers, covers and sampled paths. Owned
/// by the level controller.
class CLevel {
public:
    static constexpr int kLayerCount = 17;
    static constexpr int kTemplateCount = 16;
    /// Control points a path file may hold: 4 ≤ N ≤ 3001 with N = 3k + 1.
    static constexpr int kMinControlPoints = 4;
    static constexpr int kMaxControlPoints = 3001;
    /// Points a sampled path must keep: the extension's direction spans five.
    static constexpr int kMinSampledPoints = 6;

    CLevel();
    ~CLevel();
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;

    void ResetParameters();
    void ResetParametersForLvl();
    /// Reads a level description file: 0, or -1 when it is missing or its
    /// run quotas cannot be met (then an "Error" box names the file and the
    /// game shuts down). Lines out of the model's ranges are ignored with a
    /// "Warning For Designer" box naming them.
    int  LoadParametersForLvl(const char* fileName);

    // Paths.
    /// Loads path 1 and, with mSecondPath, path 2 (the name with "a" before
    /// its extension). The count of control points of the last file read,
    /// or -1 when a file is missing or not a valid path; a failure names the
    /// file in an "Error" box and shuts the game down.
    float LoadPath1FromGimp();
    /// Evaluates the cubic segments densely into the path's point array.
    void  InitBezier(PointF** controlPoints, int count, bool firstPath);
    /// Keeps the dense points 0.25 pixel apart, adds the straight extension,
    /// and installs points, angles and rolling frames as the path. False
    /// (and nothing installed) when fewer than six points would be kept.
    bool  ResizePath(TPoint<double>* points, float* angles, short* frames, int count, bool firstPath);
    void  ReleasePath();
    int   GetPath1Length(bool whole) const { return whole ? mPath1Length : mPath1Length - mPathExtension; }
    int   GetPath2Length(bool whole) const { return whole ? mPath2Length : mPath2Length - mPathExtension; }
    void  SetPath1Length(int length) { mPath1Length = length; }
    void  SetPath2Length(int length) { mPath2Length = length; }
    /// The second path's file: "a" inserted before the last four characters.
    static std::string SecondPathName(const std::string& first);
    /// Path-file floats are little-endian.
    static void swapfloat(float* value);

    // Layers.
    void DrawLayer(Graphics* g, int layer);
    void DrawLayerMiniLevel(Graphics* g, int layer);
    void ClearLayer(int layer);
    void ResizeLevel(float factor);

    // Balance and powerups.
    void RemMin();
    void RemMax();
    void MovMax();
    /// Index into mPowerups of the powerup to drop, or -1.
    int  GetPowerup(int gameMode, float progress, float extraChance);

    int   GetWaveLength() const { return m_nWaveLength; }
    int   GetActualLevel() const { return mActualLevel; }
    void  SetActualLevel(int level) { mActualLevel = level; }
    int   GetActiveBalls() const { return mActiveBalls; }
    float GetLevelSpeed() const { return mLevelSpeed; }
    void  SetLevelSpeed(float speed) { mLevelSpeed = speed; }
    int   GetMusicID() const { return mMusicID; }

    TPoint<double>*           mPath1Points = nullptr;  // owned arrays of mPath1Length
    float*                    mPath1Angles = nullptr;
    short*                    mPath1Frames = nullptr;
    TPoint<double>*           mPath2Points = nullptr;
    float*                    mPath2Angles = nullptr;
    short*                    mPath2Frames = nullptr;
    Image*                    mBackground = nullptr;  // borrowed
    CBall                     mBallTemplates[kTemplateCount];
    int                       m_tChains[6] = {};
    int                       mLoadedChains[6] = {};
    int                       mBonusItem = 0;
    std::list<TObject*>       mLayers[kLayerCount];  // each list owns its sprites
    std::list<LayerPoint>     mLayerPoints;
    std::vector<CPowerup>     mPowerups;
    float                     mPreviewScale = 1.0f;
    int                       mActiveBalls = 0;
    int                       mBallsRequired = 0;
    float                     mWaveSpawn = 0;
    CSkullOfDoom*             mSkull1 = nullptr;  // owned
    CSkullOfDoom*             mSkull2 = nullptr;  // owned
    std::string               mPathFile;
    bool                      mSecondPath = false;
    bool                      mFlipSkull1 = false;
    bool                      mFlipSkull2 = false;
    std::list<CCollisionBox>  mCollBoxes;
    int                       mProbCrushBall = 0;
    int                       mProbBombBall = 0;
    int                       mMaxMonolits = 0;
    int                       mNumMonolits = 0;
    int                       mMonoShowTime = 0;
    float                     mMonoSpeed = 0;
    float                     mLevelSpeed = 4.0f;
    float                     mWaveStartAccelerationPos = 0.2f;
    float                     mPowerupProb = 0.15f;
    int                       mPathExtension = 288;
    int                       mPath1Length = 0;
    int                       mPath2Length = 0;
    int                       mBackgroundID = 0;
    int                       mMusicID = 0;
    int                       m_nWaveLength = 0;
    int                       mActualLevel = 0;
    int                       mLastPowerup = -1;

    /// Motes one "Atoms" line may add; more are cut with a warning.
    static constexpr int kMaxAtoms = 1000;

private:
    /// Applies one line's key and fields; `line` names it in warnings.
    void ApplyLine(const std::string& key, const std::vector<std::string>& fields, const std::string& line);
    /// Finishes the run quotas after the last line; false when they cannot
    /// be met, with the text of the failed check in `failed`.
    bool FinishChains(std::string* failed);
    static void WarnDesigner(const std::string& text);
    /// Reads one path file into the path; false when it is missing or not
    /// a valid path, and then that path is left unloaded.
    bool LoadPathFile(const std::string& name, bool firstPath, float* count);
    /// The "Error" box naming a designer file the level cannot do without,
    /// then the shut-down.
    static void ReportMissingFile(const std::string& name);
    /// `text` in the "Error" box and on standard error, then the shut-down.
    static void ReportError(const std::string& text);
    void InstallPath(bool firstPath, TPoint<double>* points, float* angles, short* frames, int length);
};

} // namespace Talvo

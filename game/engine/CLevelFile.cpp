// The level description file: the designers' line-oriented text that
// fills a CLevel, and the balance adjustments applied while it is read.
#include "game/engine/CLevel.h"

#include "PakLib/PakInterface.h"
#include "game/app/GameApp.h"
#include "game/field/CCactusBottom.h"
#include "game/field/CCactusTop.h"
#include "game/field/CJungleDust.h"
#include "game/field/CJungleShadow.h"
#include "game/field/CMonolit.h"
#include "game/field/CSkullOfDoom.h"
#include "game/field/CSunBeam.h"
#include "game/res/Res.h"
#include "talvoappframework/core/TalvoAssert.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Talvo {

namespace {

constexpr int kClassic = 0;
constexpr int kStrategy = 1;
constexpr int kSurvival = 2;

/// atoi's reading (leading number, 0 when none), but a number past the
/// range of int gives its nearest end instead of undefined behaviour.
int ToInt(const std::string& text)
{
    // A reading past the range of long long stops at its end, so the clamp below gets a usable
    // number. For example "3000000000" gives 2147483647, and an empty field gives 0.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

/// atof's reading, narrowed to float; infinities and NaN become 0, so a
/// damaged number cannot poison the level's speeds or a later conversion.
float ToFloat(const std::string& text)
{
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value))
        return 0;
    // Both bounds are exact as floats, so narrowing cannot push the result past them.
    return static_cast<float>(std::clamp(value, -1e9, 1e9));
}

/// Truncation towards zero that stays within int.
int Truncate(float value)
{
    if (!std::isfinite(value))
        return 0;
    // The bound is 2.0e9 and not the end of int because that end rounds up to 2147483648 as a
    // float, which no longer converts. 12.9 gives 12 and -12.9 gives -12.
    return static_cast<int>(std::clamp(value, -2.0e9f, 2.0e9f));
}

// The defaults stand for a classic game at difficulty 0 outside a bonus level, and they apply when
// there is no application object.
struct Player {
    int  mode = kClassic;
    int  difficulty = 0;
    bool bonus = false;
};

// Reads the profile afresh on every call. The bonus flag and the difficulty are asked for only in
// modes 0 to 2; in another mode they stay false and 0.
Player CurrentPlayer()
{
    Player player;
    if (gGameApp != nullptr) {
        player.mode = gGameApp->m_UserProfile.GetGameMode();
        player.bonus = player.mode >= 0 && player.mode <= 2 && gGameApp->m_UserProfile.GetBonusLvl();
        player.difficulty = player.mode >= 0 && player.mode <= 2 ? gGameApp->m_UserProfile.GetDifficult() : 0;
    }
    return player;
}

/// The balance row of a campaign mode and difficulty; null outside the tables.
const BalanceParam* Balance(const BalanceParam (&table)[2][4], const Player& player)
{
    // The mode serves directly as the first index, so kClassic and kStrategy must remain 0 and 1.
    // Survival gets null, which callers take to mean "leave the value unscaled".
    if ((player.mode != kClassic && player.mode != kStrategy) || player.difficulty < 0 ||
        player.difficulty > 3)
        return nullptr;
    return &table[player.mode][player.difficulty];
}

bool IsSunBeam(int id)
{
    // These ranges follow the numbering of the image resources and must move with it, or sprites
    // would be built as the wrong class.
    return (id >= 157 && id <= 160) || (id >= 256 && id <= 262);  // IMAGE_PARTICLE_SUN_BEAM.., IMAGE_BEAM1..7
}

bool IsDustMote(int id)
{
    return id == 139 || (id >= 161 && id <= 163) || (id >= 243 && id <= 255);  // jungle dust, dust, atoms
}

// Picks the class from the image id. The caller owns the new object and still has to set its
// image, position and motion.
TObject* MakeSprite(int id)
{
    switch (id) {
    case 99:  return new CCactusBottom();  // IMAGE_CACTUS_BOTTOM
    case 100: return new CCactusTop();     // IMAGE_CACTUS_UP
    case 111: return new CMonolit();       // IMAGE_MONOLIT
    case 113: return new CJungleShadow();  // IMAGE_JUNGLE_SHADOW
    default:  return IsSunBeam(id) ? new CSunBeam() : new TObject();
    }
}

/// Splits at ',' and repeats the last field present up to `count` fields.
class Fields {
public:
    explicit Fields(const std::vector<std::string>& fields) : mFields(fields) {}
    // The list must hold at least one field, or size() - 1 would wrap around; the loader's
    // splitting guarantees that. With "10,20", indexes 1, 2 and 3 all read 20.
    const std::string& Text(std::size_t i) const { return mFields[std::min(i, mFields.size() - 1)]; }
    int   Int(std::size_t i) const { return ToInt(Text(i)); }
    float Float(std::size_t i) const { return ToFloat(Text(i)); }
    int   Image(std::size_t i) const { return GetIdByStringId(Text(i).c_str()); }

private:
    // Only a reference, so the list must outlive this object.
    const std::vector<std::string>& mFields;
};

} // namespace

void CLevel::WarnDesigner(const std::string& text)
{
    if (gGameApp != nullptr)
        gGameApp->MsgBox(text, "Warning For Designer");
}

int CLevel::LoadParametersForLvl(const char* fileName)
{
    // Cleared before the file is opened, so it is false even when the file is missing. Only the
    // lines read later can set it again.
    mSecondPath = false;
    const std::string name = fileName != nullptr ? fileName : "";
    PFILE* file = p_fopen(name.c_str(), "rt");
    if (file == nullptr) {
        ReportMissingFile(name);
        return -1;
    }
    // The reset comes after the open succeeded and before any line is applied, since the lines
    // write over the defaults it leaves.
    ResetParametersForLvl();
    delete mSkull1;
    delete mSkull2;
    // The pointers must be null here, not just freed: ApplyLine decides by a null mSkull1 whether
    // a skull line describes the first or the second skull.
    mSkull1 = nullptr;
    mSkull2 = nullptr;

    const Player player = CurrentPlayer();
    // Prepares the speed for a file without a "LevelSpeed" line. Such a line replaces this value
    // and scales its own number, so the factor is not applied twice. Bonus levels keep the speed
    // unscaled.
    if (!player.bonus) {
        if (player.mode == kSurvival)
            mLevelSpeed = 0;
        else if (const BalanceParam* speed = gGameApp != nullptr ? Balance(gGameApp->m_SpeedParams, player) : nullptr)
            mLevelSpeed = mLevelSpeed * speed->factor + speed->offset;
    }

    char buffer[255];
    while (p_feof(file) == 0 && p_fgets(buffer, sizeof buffer, file) != nullptr) {
        std::string raw(buffer);
        raw = raw.substr(0, raw.find_first_of("\r\n"));
        // Blanks are dropped everywhere, not only at the ends, so "Ball = X" and "Ball=X" read
        // alike and no name in the file can contain a space.
        std::string line;
        for (const char c : raw)
            if (c != ' ' && c != '\t')
                line.push_back(c);
        // A slash or backslash starts a remark that runs to the end of the line. This is why the
        // folder of a path file is added in code and cannot be written in the description.
        line = line.substr(0, line.find_first_of("/\\"));
        if (line.empty())
            continue;
        // Without '=' the whole line becomes both key and value, which lets bare words such as
        // "SecondPath" work as switches.
        const std::size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? line : line.substr(equals + 1);
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = value.find(',', start);
            // At the last field comma is npos and substr clips the huge length to the rest of the
            // text. "1,,3" yields an empty middle field, which reads as 0, and an empty value
            // still yields one field.
            fields.push_back(value.substr(start, comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        // Passes the line with its blanks and remark, so a warning shows what the designer typed.
        ApplyLine(key, fields, raw);
    }
    p_fclose(file);

    std::string failed;
    // Waits for the end of the file because "WaveLength" and "Chain" lines may come in any order.
    if (!FinishChains(&failed)) {
        // The failed check is shown, but the game shuts down in order
        // instead of aborting, so that the profiles are still saved.
        std::fprintf(stderr, "%s\n", failed.c_str());
        ReportError(failed);
        return -1;
    }
    // A target of nothing would end the level before it starts.
    if (mBallsRequired < 1)
        mBallsRequired = 1;
    return 0;
}

// Keys match exactly and an unknown one is passed over silently. For plain values the last line
// wins, while balls, sprites, layer points, covers, powerups and motes add up.
void CLevel::ApplyLine(const std::string& key, const std::vector<std::string>& values, const std::string& line)
{
    const Fields f(values);
    const Player player = CurrentPlayer();
    const bool campaign = player.mode == kClassic || player.mode == kStrategy;

    if (key == "Background") {
        mBackgroundID = f.Image(0);
        mBackground = GetImageById(mBackgroundID);
    } else if (key == "SecondPath") {
        mSecondPath = true;
    } else if (key == "BonusItem") {
        mBonusItem = f.Int(0);
    } else if (key == "Music") {
        mMusicID = f.Int(0);
    } else if (key == "WaveLength") {
        m_nWaveLength = f.Int(0);
    } else if (key == "MaxMonolits") {
        mMaxMonolits = f.Int(0);
    } else if (key == "NumMonolits") {
        mNumMonolits = f.Int(0);
    } else if (key == "MonoShowTime") {
        mMonoShowTime = f.Int(0);
    } else if (key == "MonoSpeed") {
        mMonoSpeed = f.Float(0);
    } else if (key == "PowerupProb") {
        mPowerupProb = f.Float(0);
    } else if (key == "LevelSpeed") {
        mLevelSpeed = f.Float(0);
        // The file's number is scaled as number * factor + offset: 4 with factor 1.5 and offset
        // 0.5 gives 6.5. In survival the number is taken as written.
        const BalanceParam* speed = gGameApp != nullptr ? Balance(gGameApp->m_SpeedParams, player) : nullptr;
        if (!player.bonus && campaign && speed != nullptr)
            mLevelSpeed = mLevelSpeed * speed->factor + speed->offset;
    } else if (key == "ProbCrushBall") {
        mProbCrushBall = f.Int(0);
    } else if (key == "ProbBombBall") {
        mProbBombBall = f.Int(0);
    } else if (key == "Ball") {
        if (mActiveBalls >= kTemplateCount) {
            WarnDesigner("More than 16 stone colours, line ignored: " + line);
            return;
        }
        // mActiveBalls is both the count so far and the next free slot, so it goes up only once
        // the template is filled.
        CBall& tmpl = mBallTemplates[mActiveBalls];
        tmpl.mImageID = f.Image(0);
        tmpl.mImage = GetImageById(tmpl.mImageID);
        ++mActiveBalls;
    } else if (key == "Path") {
        mPathFile = "Paths\\" + f.Text(0);
    } else if (key == "BallsRequiredClassic") {
        mBallsRequired = f.Int(0);
        // Scaled like the speed and then truncated, but without the bonus test: 100 with factor
        // 1.5 and offset 10 gives 160.
        if (const BalanceParam* score = gGameApp != nullptr ? Balance(gGameApp->m_ScoreParams, player) : nullptr)
            mBallsRequired = Truncate(static_cast<float>(mBallsRequired) * score->factor + score->offset);
    } else if (key == "WaveSpawn") {
        mWaveSpawn = f.Float(0);
    } else if (key == "WaveStartAccelerationPos") {
        mWaveStartAccelerationPos = f.Float(0);
        if (player.mode == kStrategy)
            mWaveStartAccelerationPos *= 1.5f;
        // The cap holds in every mode. In strategy 0.5 becomes 0.75, while 0.7 becomes 1.05 and is
        // cut to 0.9.
        mWaveStartAccelerationPos = std::min(mWaveStartAccelerationPos, 0.9f);
    } else if (key == "Sprite") {
        // The layer is checked before the sprite is created, so a rejected line leaves nothing to
        // free.
        const int layer = f.Int(3);
        if (layer < 0 || layer >= kLayerCount) {
            WarnDesigner("Sprite layer outside 0..16, line ignored: " + line);
            return;
        }
        const int id = f.Image(0);
        TObject* sprite = MakeSprite(id);
        sprite->SetImageID(id);
        sprite->mImage = GetImageById(id);
        sprite->SetPosXY(f.Float(1), f.Float(2));
        // A short line repeats its last field into all that follow: one ending at the layer number
        // would use it as scale, speeds and rotation too.
        sprite->SetScale(f.Float(4));
        sprite->SetSpeedX(f.Float(5));
        sprite->SetSpeedY(f.Float(6));
        sprite->SetAnimspeed(f.Float(7));
        sprite->SetRotate(-f.Float(8));
        sprite->SetRotateSpeed(f.Float(9));
        // From here the layer's list owns the sprite.
        mLayers[layer].push_back(sprite);
    } else if (key == "LayerPoint") {
        mLayerPoints.push_back(LayerPoint{f.Int(0), f.Int(1), f.Int(2)});
    } else if (key == "CollBox" || key == "CollBoxR") {
        CCollisionBox cover;
        cover.SetCollBox(f.Int(0), f.Int(1), f.Int(2), f.Int(3));
        if (key == "CollBoxR")
            cover.SetRot(f.Float(4));
        mCollBoxes.push_back(cover);
    } else if (key == "Skull_doom") {
        auto* skull = new CSkullOfDoom();
        const int id = f.Image(0);
        skull->SetImageID(id);
        skull->mImage = GetImageById(id);
        skull->SetPosXY(f.Float(1), f.Float(2));
        skull->SetScale(f.Float(4));
        skull->SetSpeedX(f.Float(5));
        skull->SetSpeedY(f.Float(6));
        skull->SetAnimspeed(f.Float(7));
        // The file gives degrees and the skull takes radians: 180 becomes 3.1415. Sprites, by
        // contrast, get their angle negated and unconverted.
        skull->SetRotate(static_cast<float>(f.Float(8) * 3.1415 / 180));
        skull->SetRotateSpeed(f.Float(9));
        // The first skull line fills mSkull1 and the next mSkull2; a further one replaces the
        // second. A second skull also switches the second path on.
        if (mSkull1 == nullptr) {
            skull->mMirrored = mFlipSkull1;
            mSkull1 = skull;
        } else {
            skull->mMirrored = mFlipSkull2;
            delete mSkull2;
            mSkull2 = skull;
            mSecondPath = true;
        }
    } else if (key == "FlipSkull1") {
        // The flag is kept as well as applied, so the flip line works both before and after its
        // skull line.
        mFlipSkull1 = true;
        if (mSkull1 != nullptr)
            mSkull1->mMirrored = true;
    } else if (key == "FlipSkull2") {
        mFlipSkull2 = true;
        if (mSkull2 != nullptr)
            mSkull2->mMirrored = true;
    } else if (key == "Powerup") {
        const float weight = f.Float(1);
        const int stock = f.Int(2);
        // An entry without stock or weight is left out, so every powerup read here has both above
        // zero.
        if (stock > 0 && weight > 0)
            mPowerups.emplace_back(f.Image(0), weight, stock);
    } else if (key == "Atoms") {
        const int id = f.Image(0);
        const TRect<int> area(f.Int(1), f.Int(2), f.Int(3), f.Int(4));
        int count = f.Int(5);
        if (count > kMaxAtoms) {
            WarnDesigner("More than 1000 motes, cut to 1000: " + line);
            count = kMaxAtoms;
        }
        const float baseX = f.Float(6);
        const float baseY = f.Float(7);
        // Spreads and the scale step count feed rand() %: at least 1.
        const int spreadX = std::max(1, f.Int(8));
        const int spreadY = std::max(1, f.Int(9));
        const float minScale = f.Float(10);
        const float maxScale = f.Float(11);
        // Counts tenths: scales 0.5 to 1.0 give 5 steps, so motes get 0.5 to 0.9 and the upper end
        // itself is not reached.
        const int scaleSteps = std::max(1, Truncate(10 * (maxScale - minScale)));
        const bool additive = f.Int(12) >= 1;
        for (int i = 0; i < count; ++i) {
            // An id that is no dust mote still adds one plain object per count.
            if (!IsDustMote(id)) {
                mLayers[11].push_back(new TObject());
                continue;
            }
            auto* mote = new CJungleDust(area, id);
            mote->mSpeedXBase = baseX;
            mote->mSpeedYBase = baseY;
            mote->mSpeedXRange = spreadX;
            mote->mSpeedYRange = spreadY;
            // With base 2 and spread 3 the speed is 2, 3 or 4; a spread of 1 leaves just the base.
            mote->mSpeedX = baseX + static_cast<float>(rand() % spreadX);
            mote->mSpeedY = baseY + static_cast<float>(rand() % spreadY);
            mote->mScaleRange = scaleSteps;
            mote->mScaleBase = minScale;
            mote->mScale = minScale + static_cast<float>(rand() % scaleSteps) / 10;
            mote->mAdditive = additive;
            mote->mCycles = rand() % 6;
            mLayers[11].push_back(mote);
        }
    } else if (key == "Chain") {
        const int length = f.Int(0);
        const int count = f.Int(1);
        if (length < 1 || length > 6 || count < 0) {
            WarnDesigner("Chain run length outside 1..6 or a negative count, line ignored: " + line);
            return;
        }
        // Index is run length minus one: "Chain=3,10" stores 10 in m_tChains[2]. A repeated length
        // replaces the earlier count.
        m_tChains[length - 1] = count;
    }
}

bool CLevel::FinishChains(std::string* failed)
{
    const Player player = CurrentPlayer();
    if (player.mode == kStrategy && gGameApp != nullptr && player.difficulty >= 0 && player.difficulty <= 3) {
        // The rules run in table order, each on the counts the previous one left, so reordering
        // them can change the result.
        for (const ChainRule& rule : gGameApp->m_ChainRules[player.difficulty]) {
            for (int i = 0; i < rule.count; ++i) {
                switch (rule.op) {
                case ChainRule::REM_MIN: RemMin(); break;
                case ChainRule::REM_MAX: RemMax(); break;
                case ChainRule::MOV_MAX: MovMax(); break;
                default: break;
                }
            }
        }
        // If no run of three or more is left, one run of three is put in, provided the chain has
        // room for it.
        if (static_cast<long long>(m_tChains[2]) + m_tChains[3] + m_tChains[4] + m_tChains[5] <= 0 &&
            m_nWaveLength > 2)
            m_tChains[2] = 1;
    }
    // In 64 bits: a designer count may be near the end of int.
    long long loaded = 0;
    for (int i = 0; i < 6; ++i)
        loaded += static_cast<long long>(i + 1) * m_tChains[i];
    // More stones in the runs than in the chain, or no single stone left:
    // the level cannot be built.
    if (loaded > m_nWaveLength) {
        *failed = FailedCheckText(__FILE__, __LINE__, "LoadedWaveLength<=m_nWaveLength");
        return false;
    }
    // Stones not in a listed run become singles. With length 100, 5 singles, 10 pairs and 5
    // triples, loaded is 40 and the result 5 + 100 - 40 = 65.
    const long long singles = static_cast<long long>(m_tChains[0]) + m_nWaveLength - loaded;
    if (singles <= 0 || singles > std::numeric_limits<int>::max()) {
        *failed = FailedCheckText(__FILE__, __LINE__, "m_tChains[0]>0");
        return false;
    }
    m_tChains[0] = static_cast<int>(singles);
    // Copied last, so the saved quotas include the computed singles.
    std::copy(m_tChains, m_tChains + 6, mLoadedChains);
    return true;
}

} // namespace Talvo

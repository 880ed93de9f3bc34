#pragma once
#include "game/field/Board.h"  // base class

#include <string>
#include <vector>

namespace TalvoTest {

/// A play field that draws nothing and records every effect the engine asks
/// of it, one line per call: the operation's name and its arguments, e.g.
/// "EmitBallExlosion 100,200,59" or "EnableEarthquake 0.1,1". Captions land
/// in the board's own mCaptions list as they do on the real one.
class RecordingBoard : public Talvo::Board {
public:
    void EmitBallExlosion(int x, int y, int c) override;
    void EmitDust(int x, int y, int s, float scale, bool rocks, int n) override;
    void EmitDust2(int x, int y, int s, float scale) override;
    void EmitHidingCloud(int x, int y, int s, float gravity, float scale) override;
    void EmitColoredCloud(int x, int y, int s, float gravity, float scale, int c) override;
    void EmitGlare(int x, int y, int s) override;
    void EmitLightning(int x, int y, int s) override;
    void EmitPusher(int x, int y, int s, Talvo::TPoint<double>* points, int i, float angle) override;
    void EmitSpearParticles(float x, float y, int s, int n) override;
    void EmitStarDust(int x, int y, int s, float gravity, float scale, bool scatter) override;
    void EmitStarDust(int x, int y, int s, float gravity, float scale, bool scatter, int gem) override;
    void EmitRingOfFire(int x, int y, int s, float scale, int life) override;
    void EmitFireParticles(int x, int y, int s, int n) override;
    void EmitCloudParticles(float x, float y, int image, int s, int n) override;
    void EmitFlash1(int x, int y, int s, float scale) override;
    void EmitMeteorDust(int x, int y, int s, int n) override;
    void EmitRocks(int x, int y, int s, int c) override;
    void EmitSmallRocks(int x, int y, int s, int c) override;
    void EmitVerySmallRocks(int x, int y, int s, int c) override;
    void EmitStrikeParticles(float x, float y, bool big) override;
    void EmitFullBar() override;
    void EmitSkullSmoke(int x, int y, bool mirror) override;
    void EmitWziew(Talvo::CSkullOfDoom* skull, float dt) override;
    void EmitPowerUp(int x, int y) override;
    void EmitPowerUp(int x, int y, int kind) override;
    void EmitBonuses(int x, int y) override;
    void EmitBonusCatchEffect(int x, int y, int s, float gravity, float scale, bool scatter) override;
    void AddComboInfo(int kind) override;
    void EnableEarthquake(float strength, bool add) override;

    /// The calls whose line starts with `name` followed by a blank or the end.
    std::vector<std::string> CallsOf(const std::string& name) const;

    std::vector<std::string> mCalls;

private:
    void Add(const std::string& name, const std::vector<std::string>& args);
};

} // namespace TalvoTest

#pragma once
#include "game/engine/TObject.h"  // base class
#include "talvoappframework/core/Transform.h"  // mTransform is held by value

namespace Talvo {

/// A powerup: an entry of a level's weighted powerup table, or a falling
/// collectible drifting to the launcher. The kind is its image's resource
/// id; the subclasses below differ only in their look and set-up.
class CPowerup : public TObject {
public:
    /// The whole saved record, the leading kind included.
    static constexpr int kRecordSize = 94;

    CPowerup();
    /// A falling object at (x, y).
    CPowerup(float x, float y, float velX, float velY, int kind);
    /// A table entry.
    CPowerup(int kind, float weight, int stock);

    void UpdateF(float dt) override;
    /// The fall, pulled towards the launcher's catch point at launcherX.
    void UpdateFxD(float dt, float launcherX);
    virtual void DrawPowerUp(Graphics* g);

    /// The kind and its image; TObject's own id stays 0.
    void SetImageID(int kind);
    int  GetImageID() const { return mKind; }

    int SavePowerToFile(std::ofstream* out);
    /// Reads what follows the leading kind (which the caller read to pick
    /// the class); returns the bytes read. On a short read nothing changes.
    int LoadPowerFromFile(std::ifstream* in);

    int       mStock = 0;
    int       mKind = 0;
    int       mSparkleCounter = 0;
    float     mWeight = 0;
    float     mAnimTimer = 0;
    float     mGravity = 0.05f;
    float     mCatchRadius = 32.0f;
    float     mFrameOffsetX = 19.0f;
    float     mFrameOffsetY = 19.0f;
    float     mVelX = 0;
    float     mVelY = 0;
    Transform mTransform;

protected:
    /// The rotating frame, then the icon cel at (x + dx, y + dy).
    void DrawFramed(Graphics* g, int dx, int dy);
    void DrawIcon(Graphics* g, int dx, int dy);
};

class CPowerFireBall : public CPowerup {
public:
    CPowerFireBall() = default;
    CPowerFireBall(float x, float y, float velX, float velY, int kind) : CPowerup(x, y, velX, velY, kind) {}
    void DrawPowerUp(Graphics* g) override { DrawFramed(g, 0, 0); }
};

class CPowerStop : public CPowerup {
public:
    CPowerStop() = default;
    CPowerStop(float x, float y, float velX, float velY, int kind) : CPowerup(x, y, velX, velY, kind) {}
    void DrawPowerUp(Graphics* g) override { DrawFramed(g, 1, 1); }
};

class CPowerMultiColor : public CPowerup {
public:
    CPowerMultiColor() = default;
    CPowerMultiColor(float x, float y, float velX, float velY, int kind) : CPowerup(x, y, velX, velY, kind) {}
    void DrawPowerUp(Graphics* g) override { DrawFramed(g, -1, -1); }
};

class CPowerCrushBall : public CPowerup {
public:
    CPowerCrushBall() = default;
    CPowerCrushBall(float x, float y, float velX, float velY, int kind) : CPowerup(x, y, velX, velY, kind) {}
    void DrawPowerUp(Graphics* g) override { DrawFramed(g, 0, 0); }
};

class CPowerSpear : public CPowerup {
public:
    CPowerSpear() { mAnimSpeed = 7; }
    CPowerSpear(float x, float y, float velX, float velY, int kind) : CPowerup(x, y, velX, velY, kind)
    {
        mAnimSpeed = 7;
    }
    void DrawPowerUp(Graphics* g) override { DrawFramed(g, 4, 4); }
};

class CPowerCloud : public CPowerup {
public:
    CPowerCloud(float x, float y, float velX, float velY, int kind) : CPowerup(x, y, velX, velY, kind) {}
    void DrawPowerUp(Graphics* g) override { DrawFramed(g, 4, 4); }
};

class CPowerStrike : public CPowerup {
public:
    CPowerStrike(float x, float y, float velX, float velY, int kind) : CPowerup(x, y, velX, velY, kind) {}
    void DrawPowerUp(Graphics* g) override { DrawFramed(g, 0, 0); }
};

class CPowerPtero : public CPowerup {
public:
    CPowerPtero() { SetFrameOffsets(); }
    CPowerPtero(float x, float y, float velX, float velY, int kind) : CPowerup(x, y, velX, velY, kind)
    {
        SetFrameOffsets();
    }
    void DrawPowerUp(Graphics* g) override { DrawFramed(g, 0, 0); }

private:
    void SetFrameOffsets()
    {
        mFrameOffsetX = 23.0f;
        mFrameOffsetY = 23.0f;
    }
};

/// A gem (kinds 222..225): smaller catch radius, drawn without the frame.
class CDiamond : public CPowerup {
public:
    CDiamond() { SetGemValues(); }
    CDiamond(float x, float y, float velX, float velY, int kind) : CPowerup(x, y, velX, velY, kind)
    {
        SetGemValues();
    }
    void DrawPowerUp(Graphics* g) override { DrawIcon(g, 0, 0); }

private:
    void SetGemValues()
    {
        mCatchRadius = 20.0f;
        mFrameOffsetX = 29.0f;
        mFrameOffsetY = 29.0f;
    }
};

} // namespace Talvo

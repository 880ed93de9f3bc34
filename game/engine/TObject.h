#pragma once
#include <cstdint>
#include <fstream>

namespace Talvo {

class Graphics;
class Image;
class RecordReader;
class RecordWriter;

/// Base of everything on the play field with a position, an image and a
/// frame animation. The image is borrowed from the resource table.
class TObject {
public:
    /// Bytes of the saved record.
    static constexpr int kRecordSize = 58;

    TObject();
    /// At (x, y) with zero scale, speeds and animation; leaves mFrameCount
    /// and mPingPong at their defaults for the subclasses that set them.
    TObject(float x, float y);
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    // Virtual: the scenery layers and scene lists own their sprites as
    // TObject* and delete the subclasses through it.
    virtual ~TObject() = default;

    virtual void SetRotate(float rotate) { mRotate = rotate; }
    /// Scales position and size for the preview play field.
    virtual void ResizeMiniLevel(float factor);
    /// One frame of motion and animation; dt counts logic ticks.
    virtual void UpdateF(float dt);
    virtual void Draw(Graphics* g);

    float GetPosX() const { return mPosX; }
    float GetPosY() const { return mPosY; }
    void  SetPosX(float x) { mPosX = x; }
    void  SetPosY(float y) { mPosY = y; }
    void  SetPosXY(float x, float y)
    {
        mPosX = x;
        mPosY = y;
    }
    void  SetScale(float scale) { mScale = scale; }
    float GetSpeedX() const { return mSpeedX; }
    float GetSpeedY() const { return mSpeedY; }
    void  SetSpeedX(float speed) { mSpeedX = speed; }
    void  SetSpeedY(float speed) { mSpeedY = speed; }
    float GetAnimspeed() const { return mAnimSpeed; }
    void  SetAnimspeed(float period) { mAnimSpeed = period; }
    float GetRotate() const { return mRotate; }
    void  SetRotateSpeed(float speed) { mRotateSpeed = speed; }
    /// Stores the id only; the caller sets mImage itself.
    int   GetImageID() const { return mImageID; }
    void  SetImageID(int id) { mImageID = id; }
    void  EnableMove() { mCanMove = true; }
    void  DisableMove() { mCanMove = false; }
    bool  GetCanMove() const { return mCanMove; }

    /// Adds one step of rotation and folds |rotation| ≥ 360 back into range.
    void UpdateRotate(float dt);

    int SaveObjectToFile(std::ofstream* out);
    /// Returns the bytes read; on a short read the object keeps its fields.
    int LoadObjectFromFile(std::ifstream* in);

    void WriteObjectRecord(RecordWriter& writer) const;
    /// Reads the fields and looks the image up again by its id.
    void ReadObjectRecord(RecordReader& reader);

    Image*  mImage = nullptr;  // borrowed from the resource table
    int32_t mFrame = 0;
    float   mFrameTimer = 0;
    int32_t mFrameCount = 80;
    bool    mPingPong = true;
    float   mPosX = 400;
    float   mPosY = 500;
    bool    mCanMove = true;
    float   mScale = 1;
    float   mSpeedX = 0;
    float   mSpeedY = 0;
    float   mAnimSpeed = 0;
    float   mRotate = 0;        // degrees
    float   mRotateSpeed = 0;   // degrees per tick
    int32_t mImageID = 0;

protected:
    /// Advances the cel of a strip, or counts steps and flips mPingPong for
    /// a one-column image. Without an image there is nothing to step.
    void FrameStep();
};

/// Folds a rotation that reached ±360 to its integer part modulo 360.
float FoldRotation(float rotate);

} // namespace Talvo

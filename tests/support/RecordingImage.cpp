/*
 * Writes fills, clears and blits as text lines in mLog, in the order they arrive, using Rect for
 * rectangles and Name for source images. Source rectangles, clips and draw modes are not logged.
 */
#include "tests/support/RecordingImage.h"

#include "talvoappframework/core/Color.h"

namespace TalvoTest {

namespace {

std::string Rect(const Talvo::TRect<int>& r)
{
    return std::to_string(r.mX) + "," + std::to_string(r.mY) + "," + std::to_string(r.mWidth) + "," +
           std::to_string(r.mHeight);
}

} // namespace

RecordingImage::RecordingImage(int width, int height)
{
    mWidth = width;
    mHeight = height;
}

// Uses find because operator[] would insert an empty name for an unknown image and can't be called
// on a const map.
std::string RecordingImage::Name(Talvo::Image* image) const
{
    const auto it = mNames.find(image);
    return it != mNames.end() ? it->second : "?";
}

void RecordingImage::FillRect(const Talvo::TRect<int>& rect, const Talvo::Color& color, int /*drawMode*/)
{
    mLog.push_back("FillRect " + Rect(rect) + " a=" + std::to_string(color.mAlpha));
}

void RecordingImage::ClearRect(const Talvo::TRect<int>& rect)
{
    mLog.push_back("ClearRect " + Rect(rect));
}

// The alpha goes to a separate list, so mBltAlphas[n] belongs to the nth Blt line, counted from 0,
// and not to mLog[n]. StretchBlt adds no alpha.
void RecordingImage::Blt(Talvo::Image* image, int x, int y, const Talvo::TRect<int>& /*srcRect*/,
                         const Talvo::Color& color, int /*drawMode*/)
{
    mLog.push_back("Blt " + Name(image) + " " + std::to_string(x) + "," + std::to_string(y));
    mBltAlphas.push_back(color.mAlpha);
}

void RecordingImage::StretchBlt(Talvo::Image* image, const Talvo::TRect<int>& destRect,
                                const Talvo::TRect<int>& /*srcRect*/, const Talvo::TRect<int>& /*clipRect*/,
                                const Talvo::Color& /*color*/, int /*drawMode*/, bool /*fastStretch*/)
{
    mLog.push_back("StretchBlt " + Name(image) + " " + Rect(destRect));
}

} // namespace TalvoTest

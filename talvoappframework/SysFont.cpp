/*
 * Records the face, size and styles of a host font. The constructors that take a face go through
 * Init, while Duplicate goes through the copy constructor.
 */
#include "talvoappframework/SysFont.h"

#include "talvoappframework/TalvoAppBase.h"

namespace Talvo {

SysFont::SysFont(TalvoAppBase* app, const std::string& face, int pointSize, int /*script*/, bool bold,
                 bool italic, bool underline)
{
    Init(app, face, pointSize, bold, italic, underline);
}

SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
{
    // The global is read once here, so a later change to it does not reach this font.
    Init(gTalvoAppBase, face, pointSize, bold, italic, underline);
}

// mEmulatedBold is left at its default as well, and a duplicate's mApp is null even when the
// source had one.
SysFont::SysFont(const SysFont& other)
    : Font(other), mBold(other.mBold), mItalic(other.mItalic), mUnderline(other.mUnderline),
      mPointSize(other.mPointSize), mFontFamily(other.mFontFamily), mFace(other.mFace)
{
}

SysFont::~SysFont() = default;

Font* SysFont::Duplicate()
{
    return new SysFont(*this);
}

void SysFont::Init(TalvoAppBase* app, const std::string& face, int pointSize, bool bold, bool italic,
                   bool underline)
{
    mApp = app;
    mFace = face;
    mPointSize = pointSize;
    mBold = bold;
    mItalic = italic;
    mUnderline = underline;
    mShadow = false;
    mEmulatedBold = false;
}

} // namespace Talvo

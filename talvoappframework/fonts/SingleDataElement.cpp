/*
 * Builds and copies single tokens, which mark themselves as non-lists; each text constructor fills
 * only the narrow or only the wide string and converts nothing between the two.
 */
#include "talvoappframework/fonts/SingleDataElement.h"

namespace Talvo {

SingleDataElement::SingleDataElement()
{
    mIsList = false;
}

SingleDataElement::SingleDataElement(const std::string& text)
    : mText(text)
{
    mIsList = false;
}

SingleDataElement::SingleDataElement(const std::wstring& text)
    : mWideText(text)
{
    mIsList = false;
}

SingleDataElement::SingleDataElement(const SingleDataElement& other) = default;

SingleDataElement::~SingleDataElement() = default;

DataElement* SingleDataElement::Duplicate() const
{
    return new SingleDataElement(*this);
}

} // namespace Talvo

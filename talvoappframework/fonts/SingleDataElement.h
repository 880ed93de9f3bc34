#pragma once

#include "talvoappframework/fonts/DataElement.h"

#include <string>

namespace Talvo {

/// A token. Tokens read from a file carry only mWideText; mText is filled
/// only by code that builds narrow tokens itself.
class SingleDataElement : public DataElement {
public:
    SingleDataElement();
    explicit SingleDataElement(const std::string& text);
    explicit SingleDataElement(const std::wstring& text);
    SingleDataElement(const SingleDataElement& other);
    SingleDataElement& operator=(const SingleDataElement& other) = default;
    ~SingleDataElement() override;

    DataElement* Duplicate() const override;

    std::string  mText;
    std::wstring mWideText;
};

} // namespace Talvo

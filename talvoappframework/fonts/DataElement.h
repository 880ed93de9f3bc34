#pragma once

namespace Talvo {

/// A value of the descriptor language: a token or a list of values.
class DataElement {
public:
    DataElement() = default;
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;
    virtual ~DataElement();

    /// A new deep copy; the caller owns it.
    virtual DataElement* Duplicate() const = 0;

    bool mIsList = false;  // true for a ListDataElement
};

} // namespace Talvo

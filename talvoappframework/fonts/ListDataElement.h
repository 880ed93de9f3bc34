#pragma once

#include "talvoappframework/fonts/DataElement.h"

#include <vector>

namespace Talvo {

/// A list of values. It owns its elements: copies duplicate them and the
/// destructor deletes them.
class ListDataElement : public DataElement {
public:
    ListDataElement();
    ListDataElement(const ListDataElement& other);
    /// Deletes the elements held, then holds duplicates of the other's.
    ListDataElement& operator=(const ListDataElement& other);
    ~ListDataElement() override;

    DataElement* Duplicate() const override;

    std::vector<DataElement*> mElements;  // owned; null entries are skipped on delete
};

} // namespace Talvo

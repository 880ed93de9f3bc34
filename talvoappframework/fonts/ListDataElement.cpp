/*
 * Copies and destroys lists that own their elements through raw pointers: each non-null element
 * duplicates itself, so nested lists are copied to their full depth, and null entries stay null at
 * the same index.
 */
#include "talvoappframework/fonts/ListDataElement.h"

namespace Talvo {

namespace {

void DeleteAll(std::vector<DataElement*>& elements)
{
    for (DataElement* element : elements)
        delete element;
    elements.clear();
}

} // namespace

ListDataElement::ListDataElement()
{
    mIsList = true;
}

ListDataElement::ListDataElement(const ListDataElement& other)
    : DataElement(other)
{
    mElements.reserve(other.mElements.size());
    for (const DataElement* element : other.mElements)
        mElements.push_back(element != nullptr ? element->Duplicate() : nullptr);
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    // Without this test, self-assignment would delete the elements before they could be
    // duplicated.
    if (this == &other)
        return *this;
    DeleteAll(mElements);
    mIsList = other.mIsList;
    for (const DataElement* element : other.mElements)
        mElements.push_back(element != nullptr ? element->Duplicate() : nullptr);
    return *this;
}

ListDataElement::~ListDataElement()
{
    DeleteAll(mElements);
}

DataElement* ListDataElement::Duplicate() const
{
    return new ListDataElement(*this);
}

} // namespace Talvo

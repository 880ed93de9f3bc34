/*
 * Defines the element's destructor out of line with the default behaviour.
 */
#include "talvoappframework/DataElement.h"

namespace Talvo {

DataElement::~DataElement() = default;

} // namespace Talvo

/*
 * Defined out of line; being virtual, it lets values be deleted through DataElement pointers.
 */
#include "talvoappframework/fonts/DataElement.h"

namespace Talvo {

DataElement::~DataElement() = default;

} // namespace Talvo

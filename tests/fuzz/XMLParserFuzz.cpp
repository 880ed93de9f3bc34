// The XML reader over raw bytes; the byte-order mark picks the 8-bit,
// UTF-8 or UTF-16 reader, so the seeds carry each kind.
#include "talvoappframework/resources/XMLParser.h"

#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TalvoFuzz::WriteInput(data, size, "in.xml");
    Talvo::XMLParser parser;
    if (!parser.OpenFile(path))
        std::abort();
    Talvo::XMLElement element;
    // Every item consumes input, pushed-back end tags included, so the loop
    // ends; the cap turns a reader that stops consuming into a crash.
    size_t items = 0;
    while (parser.NextElement(&element) && !parser.HasFailed()) {
        if (element.mType < Talvo::XMLElement::TYPE_START || element.mType > Talvo::XMLElement::TYPE_INSTRUCTION)
            std::abort();
        if (++items > 2 * size + 2)
            std::abort();
    }
    return 0;
}

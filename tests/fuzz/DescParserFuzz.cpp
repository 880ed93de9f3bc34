// The descriptor reader over raw bytes, with a handler that puts every
// argument through each conversion and keeps "Define" values, as a font
// description does.
#include "talvoappframework/fonts/DescParser.h"

#include "talvoappframework/core/Common.h"
#include "talvoappframework/fonts/ListDataElement.h"
#include "talvoappframework/fonts/SingleDataElement.h"
#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Size of an element tree, counting each list as well as its children: a list of two plain values
// gives 3. A null element counts as 1.
size_t CountNodes(const Talvo::DataElement* e)
{
    if (e == nullptr || !e->mIsList)
        return 1;
    size_t n = 1;
    for (const Talvo::DataElement* child : static_cast<const Talvo::ListDataElement*>(e)->mElements)
        n += CountNodes(child);
    return n;
}

// Owns the values it stores in mWideDefines: they are allocated in HandleCommandWide and freed on
// redefinition or in the destructor.
class FuzzParser : public Talvo::DescParser {
public:
    ~FuzzParser() override
    {
        for (auto& [name, value] : mWideDefines)
            delete value;
    }

    bool HandleCommand(const Talvo::ListDataElement&) override { return false; }

    bool HandleCommandWide(const Talvo::ListDataElement& command) override
    {
        // The command is const, while the conversion helpers are handed modifiable elements, so
        // they work on a copy.
        Talvo::ListDataElement copy(command);
        Talvo::ListDataElement resolved;
        GetValuesWide(&copy, &resolved);
        (void)DataElementToString(&copy);

        // Element 0 is the command name, so arguments start at 1. Conversion results are ignored:
        // an argument that does not suit one conversion still goes through the others.
        for (size_t i = 1; i < copy.mElements.size(); ++i) {
            Talvo::DataElement* argument = copy.mElements[i];
            std::wstring text;
            DataToStringWide(argument, &text);
            Talvo::ListDataElement list;
            DataToListWide(argument, &list);
            std::vector<std::wstring> strings;
            DataToStringVectorWide(argument, &strings);
            std::vector<int> ints;
            DataToIntVectorWide(argument, &ints);
            std::vector<double> doubles;
            DataToDoubleVectorWide(argument, &doubles);
        }

        const auto* name = static_cast<const Talvo::SingleDataElement*>(copy.mElements[0]);
        // The name must not be a list, because it is cast to a single element below to form the
        // key.
        if (name->mWideText == L"Define" && copy.mElements.size() == 3 && !copy.mElements[1]->mIsList) {
            auto* value = new Talvo::ListDataElement();
            Talvo::ListDataElement arguments;
            // The value is duplicated so that this temporary list and copy do not share one
            // element.
            arguments.mElements.push_back(copy.mElements[2]->Duplicate());
            // Defines that copy each other twice over grow exponentially; the
            // cap keeps the harness inside its memory limit.
            if (!GetValuesWide(&arguments, value) || CountNodes(value) > 256) {
                // A value that cannot be resolved or is too large is dropped. Any earlier value
                // under that name stays, and the command still counts as handled.
                delete value;
                return true;
            }
            const std::wstring key =
                Talvo::StringToUpperWide(static_cast<const Talvo::SingleDataElement*>(copy.mElements[1])->mWideText);
            // For a new key, operator[] inserts a null pointer and deleting it does nothing; for a
            // repeated one, the old value is freed before being replaced.
            delete mWideDefines[key];
            mWideDefines[key] = value;
        }
        return name->mWideText != L"Stop";
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = TalvoFuzz::WriteInput(data, size, "in.txt");
    // A new parser for each input keeps defines from carrying over to the next run.
    FuzzParser parser;
    parser.LoadDescriptorWide(path);
    return 0;
}

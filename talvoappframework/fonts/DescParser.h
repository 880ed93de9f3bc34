#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Talvo {

class DataElement;
class ListDataElement;

/// Reads descriptor files: UTF-16LE text cut into commands at semicolons,
/// each command tokenised into a list of values and handed to the deriving
/// class's HandleCommandWide. The deriving class gives the commands their
/// meaning and fills the define tables; the parser resolves names in
/// argument lists against them and converts values for the handlers.
///
/// Every operation has a narrow twin on mText and mDefines; the reader fills
/// only wide texts and only handlers fill the tables, so on values read from
/// a file the narrow twins see empty tokens.
class DescParser {
public:
    DescParser();
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    /// Stores the text as the error and returns false. Every failure of the
    /// parser goes through here.
    virtual bool Error(const std::string& text);
    /// The value mDefines holds under the upper-cased name, or null.
    virtual DataElement* Dereference(const std::string& name);
    /// The narrow command handler; the reader never calls it.
    virtual bool HandleCommand(const ListDataElement& command) = 0;
    /// Frees the define tables but not the values in them: the deriving
    /// class deletes those before this runs.
    virtual ~DescParser();
    virtual DataElement* DereferenceWide(const std::wstring& name);
    /// Element 0 is the command name (a token), the rest its arguments as
    /// parsed, not yet resolved. False when the command is refused, having
    /// called Error.
    virtual bool HandleCommandWide(const ListDataElement& command) = 0;

    /// Reads and runs a file; true when every command was accepted. The
    /// first refused command stops the file; a file that does not open
    /// fails without an error text.
    bool LoadDescriptorWide(const std::string& path);
    bool ParseDescriptorLineWide(const std::wstring& commandText);
    /// Tokenises text from *position (from 0 when position is null) into
    /// list and advances *position; inList while a nested list is read.
    bool ParseToListWide(const std::wstring& text, ListDataElement* list, bool inList, int* position);

    /// True when the token begins with a digit, '-', '+' or a quote.
    bool IsImmediate(const std::string& token);
    bool IsImmediateWide(const std::wstring& token);
    /// Drops the token's opening quote kind; a doubled quote gives one.
    std::string Unquote(const std::string& token);
    std::wstring UnquoteWide(const std::wstring& token);
    /// Resolves an argument list into result: quoted tokens unquoted,
    /// immediates copied, names replaced by a copy of their define.
    bool GetValues(ListDataElement* source, ListDataElement* result);
    bool GetValuesWide(ListDataElement* source, ListDataElement* result);

    bool DataToString(DataElement* source, std::string* out);
    bool DataToStringWide(DataElement* source, std::wstring* out);
    bool DataToList(DataElement* source, ListDataElement* out);
    bool DataToListWide(DataElement* source, ListDataElement* out);
    bool DataToStringVector(DataElement* source, std::vector<std::string>* out);
    bool DataToStringVectorWide(DataElement* source, std::vector<std::wstring>* out);
    /// Leaves the integers converted before the first bad string in out.
    bool DataToIntVector(DataElement* source, std::vector<int>* out);
    bool DataToIntVectorWide(DataElement* source, std::vector<int>* out);
    bool DataToDoubleVector(DataElement* source, std::vector<double>* out);
    bool DataToDoubleVectorWide(DataElement* source, std::vector<double>* out);
    /// A token's narrow text, or "(a, b, ...)" for a list.
    std::string DataElementToString(DataElement* source);

    /// Whether value nests lists at most as deep as a resolved value may
    /// and costs at most sizeLimit (one per value plus the characters of
    /// its tokens); *size is the cost, counted no further than past the limit.
    static bool ValueFits(const DataElement* value, size_t sizeLimit, size_t* size);

protected:
    int          mSeparatorFlags;     // 1: a semicolon outside quotes ends a command
    std::string  mErrorText;          // the last text given to Error
    int          mCommandLineNum;     // 1-based first line of the command being read; 0 outside
    std::string  mCommandText;        // narrow twin of mWideCommandText; only ever emptied
    std::wstring mWideCommandText;    // the command being read, while it is handled too

    // Keyed by upper-cased name. The values belong to the deriving class,
    // which deletes them (see the destructor).
    std::map<std::string, DataElement*>  mDefines;
    std::map<std::wstring, DataElement*> mWideDefines;

private:
    bool ParseToListAt(const std::wstring& text, ListDataElement* list, bool inList, int* position, int depth);

    // One body for each operation and its narrow twin.
    template <class Str> bool IsImmediateT(const Str& token);
    template <class Str> Str UnquoteT(const Str& token);
    template <class Str> DataElement* DereferenceT(const Str& name);
    template <class Str> bool GetValuesT(ListDataElement* source, ListDataElement* result);
    /// Resolves source into result, a list nested depth deep, adding what it
    /// copies to *size; refuses values that nest or grow past their bounds.
    template <class Str>
    bool GetValuesAt(ListDataElement* source, ListDataElement* result, int depth, size_t* size);
    template <class Str> bool DataToStringT(DataElement* source, Str* out);
    template <class Str> bool DataToListT(DataElement* source, ListDataElement* out);
    template <class Str> bool DataToStringVectorT(DataElement* source, std::vector<Str>* out);
    /// The strings of DataToStringVectorT through convert; stops at the
    /// first that does not convert, keeping the numbers before it.
    template <class Str, class Number>
    bool DataToNumberVectorT(DataElement* source, std::vector<Number>* out, bool (*convert)(Str, Number*));
};

} // namespace Talvo

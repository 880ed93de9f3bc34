/*
 * Reads a descriptor of 16-bit characters, splits it into commands at semicolons and turns each
 * command into a tree of tokens and lists for HandleCommandWide. Such trees can then be resolved
 * against two tables of defines, one narrow and one wide, with templates sharing the logic between
 * the two widths. The tokeniser leaves quotes in a token's text, because the later steps tell
 * literals from define names by the first character. Values belong to the list that holds them,
 * while a looked-up define stays with its table. Limits on depth and size bound what a resolved
 * value may cost.
 */
#include "talvoappframework/fonts/DescParser.h"

#include "PakLib/PakInterface.h"
#include "talvoappframework/core/Common.h"
#include "talvoappframework/fonts/ListDataElement.h"
#include "talvoappframework/fonts/SingleDataElement.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <type_traits>

namespace Talvo {

namespace {

// Deeper nesting is refused, so neither the tokeniser's recursion nor the
// recursive copies and deletes of the result can exhaust the stack. The
// same bound holds for resolved values, whose defines may wrap defines.
constexpr int kMaxListDepth = 64;
// Values plus token characters that one resolved value may hold: a list
// that names a big define many times is refused before it is copied.
constexpr size_t kMaxValueSize = size_t{1} << 18;

// The two refusals are kept apart so that GetValuesAt can report the matching error; ValueFits
// needs only a yes or no.
enum class Fit { kFits, kTooDeep, kTooLarge };

// Adds what a copy of element costs (one per value plus the characters of
// its tokens) to *size; stops as soon as the size passes sizeLimit or the
// lists nest more than depthLeft deep, so no value is walked past either.
Fit Measure(const DataElement* element, int depthLeft, size_t sizeLimit, size_t* size)
{
    if (element == nullptr)
        return Fit::kFits;
    *size += 1;
    if (!element->mIsList) {
        const auto* token = static_cast<const SingleDataElement*>(element);
        *size += token->mText.size() + token->mWideText.size();
        return *size > sizeLimit ? Fit::kTooLarge : Fit::kFits;
    }
    // The outermost list uses up one level itself, so a limit of 64 admits 64 lists inside one
    // another. A token at depthLeft 0 still fits.
    if (depthLeft <= 0)
        return Fit::kTooDeep;
    if (*size > sizeLimit)
        return Fit::kTooLarge;
    for (const DataElement* child : static_cast<const ListDataElement*>(element)->mElements) {
        // All children add to the same size, so the limit applies to the whole tree and not to
        // each branch.
        const Fit fit = Measure(child, depthLeft - 1, sizeLimit, size);
        if (fit != Fit::kFits)
            return fit;
    }
    return Fit::kFits;
}

template <class Str> constexpr bool kIsNarrow = std::is_same_v<Str, std::string>;

// The cast is unchecked: callers must have made sure that element is not null and not a list.
template <class Str> const Str& TextOf(const DataElement* element)
{
    const auto* token = static_cast<const SingleDataElement*>(element);
    if constexpr (kIsNarrow<Str>)
        return token->mText;
    else
        return token->mWideText;
}

template <class Str> std::string NarrowForMessage(const Str& name)
{
    if constexpr (kIsNarrow<Str>)
        return name;
    else
        return toNarrowString(name.c_str(), static_cast<int>(name.size()));
}

template <class Str> bool IsQuote(const Str& text)
{
    return !text.empty() && (text[0] == '\'' || text[0] == '"');
}

// Reads one little-endian 16-bit unit; false when a whole one is not there.
bool ReadUnit(PFILE* file, uint32_t* unit)
{
    // The low byte comes first, so the bytes 41 00 (hex) give 0x0041. A single byte left at the
    // end of the file is dropped.
    const int low = p_fgetc(file);
    if (low == EOF)
        return false;
    const int high = p_fgetc(file);
    if (high == EOF)
        return false;
    *unit = static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 8);
    return true;
}

} // namespace

DescParser::DescParser()
    : mSeparatorFlags(1),
      mCommandLineNum(0)
{
}

DescParser::~DescParser() = default;

// Returns false in every case, so a failing step can record its message and fail in one return
// statement. Some failures return false without coming through here and leave the old text in
// place.
bool DescParser::Error(const std::string& text)
{
    mErrorText = text;
    return false;
}

DataElement* DescParser::Dereference(const std::string& name)
{
    // The name is folded to upper case before the lookup, so the table must be keyed by upper-case
    // names. The pointer returned still belongs to the table; a caller that wants to keep the
    // value has to copy it.
    const auto it = mDefines.find(StringToUpper(name));
    return it != mDefines.end() ? it->second : nullptr;
}

DataElement* DescParser::DereferenceWide(const std::wstring& name)
{
    const auto it = mWideDefines.find(StringToUpperWide(name));
    return it != mWideDefines.end() ? it->second : nullptr;
}

bool DescParser::LoadDescriptorWide(const std::string& path)
{
    mCommandLineNum = 0;
    // Cleared before the file is opened, so a file that cannot be opened gives false with an empty
    // error text.
    mErrorText.clear();
    PFILE* file = p_fopen(path.c_str(), "r");
    if (file == nullptr)
        return false;

    int lineFeeds = 0;
    bool ok = true;
    bool atEnd = false;
    const auto store = [&](wchar_t c) {
        if (mWideCommandText.empty())
            mCommandLineNum = 1 + lineFeeds;
        mWideCommandText += c;
    };

    while (ok && !atEnd) {
        // Reset for each command, not only for each line, so a comment may follow a semicolon on
        // the same line.
        bool lineStart = true;
        bool inComment = false;
        bool inSingle = false;
        bool inDouble = false;
        bool escaped = false;
        for (;;) {
            uint32_t unit = 0;
            if (!ReadUnit(file, &unit)) {
                atEnd = true;
                break;
            }
            // Byte-order marks are dropped wherever they occur, not only at the start of the file.
            if (unit == 0xFEFF || unit == 0xFFFE)
                continue;
            const wchar_t c = static_cast<wchar_t>(unit);
            // Carriage returns are dropped, so files with either kind of line ending give the same
            // text.
            if (c == 13)
                continue;
            // Counted before comments and blank lines are skipped, so that those lines also count
            // towards the number reported.
            if (c == 10)
                ++lineFeeds;
            if (inComment) {
                if (c == 10) {
                    inComment = false;
                    lineStart = true;
                }
                continue;
            }
            // Blanks at the start of a line and empty lines are not stored. A # opens a comment
            // only as the first character after them; later in the line it is ordinary text.
            if (lineStart) {
                if (c == 32 || c == 9 || c == 10)
                    continue;
                lineStart = false;
                if (c == '#') {
                    inComment = true;
                    continue;
                }
            }
            if (escaped) {
                // The backslash was held back; it is stored with the
                // character it escapes, and that character is never a quote
                // that opens or closes.
                escaped = false;
                store('\\');
            } else if ((inSingle || inDouble) && c == '\\') {
                escaped = true;
                continue;
            } else if (c == '\'' && !inDouble) {
                inSingle = !inSingle;
            } else if (c == '"' && !inSingle) {
                inDouble = !inDouble;
            } else if (c == ';' && !inSingle && !inDouble) {
                // A semicolon inside quotes is ordinary text; only one outside them ends the
                // command.
                break;
            }
            // The line feed itself is stored, so a command may run over several lines and the
            // tokeniser sees a separator between them.
            if (c == 10)
                lineStart = true;
            store(c);
        }

        // Also reached at the end of the file, so a last command needs no closing semicolon. Empty
        // commands are skipped, and the first command that fails ends the loop.
        if (!mWideCommandText.empty()) {
            // The text stays set while the command runs: error messages quote it.
            ok = ParseDescriptorLineWide(mWideCommandText);
            // Must be empty before the next command is read, because store takes the line number
            // only when it adds to an empty text.
            mWideCommandText.clear();
            mCommandText.clear();
        }
    }

    mWideCommandText.clear();
    mCommandText.clear();
    mCommandLineNum = 0;
    p_fclose(file);
    return ok;
}

bool DescParser::ParseDescriptorLineWide(const std::wstring& commandText)
{
    // The parsed values belong to this local list, so a handler has to copy whatever it wants to
    // keep.
    ListDataElement command;
    if (!ParseToListWide(commandText, &command, false, nullptr))
        return false;
    // A text of nothing but separators, such as a lone comma, yields no values and counts as
    // success.
    if (command.mElements.empty())
        return true;
    if (command.mElements[0]->mIsList)
        return Error("Missing Command");
    return HandleCommandWide(command);
}

bool DescParser::ParseToListWide(const std::wstring& text, ListDataElement* list, bool inList, int* position)
{
    return ParseToListAt(text, list, inList, position, 0);
}

// Depth is 0 for the command itself and grows by one for each open parenthesis. On failure the
// values parsed so far stay in list, so the caller must not use them as a complete result.
bool DescParser::ParseToListAt(const std::wstring& text, ListDataElement* list, bool inList, int* position,
                               int depth)
{
    int ownPosition = 0;
    // Nested calls share one position, so after a closing parenthesis the outer call goes on with
    // the character behind it.
    int& pos = position != nullptr ? *position : ownPosition;
    bool inSingle = false;
    bool inDouble = false;
    bool escaped = false;
    SingleDataElement* token = nullptr;  // the token being built, owned by list

    const auto addChar = [&](wchar_t c) {
        if (token == nullptr) {
            token = new SingleDataElement();
            list->mElements.push_back(token);
        }
        token->mWideText += c;
    };

    while (pos >= 0 && static_cast<size_t>(pos) < text.size()) {
        const wchar_t c = text[static_cast<size_t>(pos)];
        ++pos;
        if (escaped) {
            escaped = false;
            addChar(c);
            continue;
        }
        // Quotes are added to the token as well: 'a b' becomes a single token of five characters.
        // The opening one is added by the check for quoted text below, the closing one at the end
        // of the loop.
        if (c == '\'' && !inDouble)
            inSingle = !inSingle;
        else if (c == '"' && !inSingle)
            inDouble = !inDouble;
        if (c == '\\') {
            escaped = true;
            continue;
        }
        if (inSingle || inDouble) {
            addChar(c);
            continue;
        }
        if (c == ')') {
            if (inList)
                return true;
            return Error("Unexpected List End");
        }
        if (c == '(') {
            // A list must be set apart from a token before it: ab(c) is an error, ab (c) is not.
            if (token != nullptr)
                return Error("Unexpected List Start");
            if (depth >= kMaxListDepth)
                return Error("Unterminated List");
            // Held by a unique_ptr until it is complete, so a nested list that fails to parse is
            // deleted with its contents.
            auto nested = std::make_unique<ListDataElement>();
            if (!ParseToListAt(text, nested.get(), true, &pos, depth + 1))
                return false;
            list->mElements.push_back(nested.release());
            continue;
        }
        // Only ends the current token; the next one is created by its first character. Runs of
        // separators therefore make no empty tokens, and a,,b gives two.
        if (c == ' ' || c == '\t' || c == '\n' || c == ',') {
            token = nullptr;
            continue;
        }
        addChar(c);
    }

    // Quotes are checked before the list, since an open quote swallows the closing parenthesis:
    // ('a) is reported as an unterminated quote.
    if (inSingle)
        return Error("Unterminated Single Quotes");
    if (inDouble)
        return Error("Unterminated Double Quotes");
    if (inList)
        return Error("Unterminated List");
    return true;
}

// Only the first character decides, so 12ab and -x count as immediate too. GetValuesAt treats
// every other token as the name of a define.
template <class Str> bool DescParser::IsImmediateT(const Str& token)
{
    if (token.empty())
        return false;
    const auto c = token[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '\'' || c == '"';
}

template <class Str> Str DescParser::UnquoteT(const Str& token)
{
    if (!IsQuote(token))
        return token;
    const auto quote = token[0];
    Str result;
    // A quote is kept only when it directly follows another, which turns a doubled quote into one:
    // 'it''s' becomes it's. The other kind of quote is copied like any character.
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] != quote)
            result += token[i];
        else if (i > 0 && token[i - 1] == quote)
            result += quote;
    }
    return result;
}

template <class Str> DataElement* DescParser::DereferenceT(const Str& name)
{
    if constexpr (kIsNarrow<Str>)
        return Dereference(name);
    else
        return DereferenceWide(name);
}

// Uses the full depth limit, as for a value that stands alone. When the answer is false, size
// holds only what was counted up to that point.
bool DescParser::ValueFits(const DataElement* value, size_t sizeLimit, size_t* size)
{
    *size = 0;
    return Measure(value, kMaxListDepth, sizeLimit, size) == Fit::kFits;
}

// Source and result must be different lists, because result is emptied before source is read.
// After a failure result keeps the values resolved so far.
template <class Str> bool DescParser::GetValuesT(ListDataElement* source, ListDataElement* result)
{
    size_t size = 1;  // the result list itself
    return GetValuesAt<Str>(source, result, 1, &size);
}

template <class Str>
bool DescParser::GetValuesAt(ListDataElement* source, ListDataElement* result, int depth, size_t* size)
{
    // The result owns what it holds, so emptying it deletes the old values.
    for (DataElement* element : result->mElements)
        delete element;
    result->mElements.clear();

    // The value is handed to the result before the size is checked, so a refused value still has
    // an owner.
    const auto add = [&](DataElement* value) {
        result->mElements.push_back(value);
        return *size <= kMaxValueSize || Error("Value Too Large");
    };
    for (DataElement* element : source->mElements) {
        if (element == nullptr)
            continue;
        if (element->mIsList) {
            if (depth >= kMaxListDepth)
                return Error("Value Nested Too Deep");
            *size += 1;
            auto* nested = new ListDataElement();
            // The nested list is already attached while it is being filled, so a failure further
            // down leaks nothing.
            if (!add(nested) || !GetValuesAt<Str>(static_cast<ListDataElement*>(element), nested, depth + 1, size))
                return false;
            continue;
        }
        const Str& text = TextOf<Str>(element);
        // A token with no text in the requested width is skipped; ParseToListAt fills only the
        // wide text.
        if (text.empty())
            continue;
        *size += 1 + text.size();
        if (IsQuote(text)) {
            if (!add(new SingleDataElement(UnquoteT(text))))
                return false;
        } else if (IsImmediateT(text)) {
            if (!add(new SingleDataElement(text)))
                return false;
        } else {
            DataElement* value = DereferenceT(text);
            if (value == nullptr)
                return Error("Unable to Dereference \"" + NarrowForMessage(text) + "\"");
            // Measured before it is copied: a define may wrap others.
            size_t copied = 0;
            // The lists already open around the value count against its depth. A name is charged
            // along with its value: ab standing for a list of three one-letter tokens costs 3 for
            // the name and 7 for the list, 10 in all.
            const Fit fit = Measure(value, kMaxListDepth - depth, kMaxValueSize, &copied);
            if (fit == Fit::kTooDeep)
                return Error("Value Nested Too Deep");
            *size += copied;
            if (fit == Fit::kTooLarge || *size > kMaxValueSize)
                return Error("Value Too Large");
            // Duplicated because result deletes what it holds, while the define has to stay in its
            // table.
            result->mElements.push_back(value->Duplicate());
        }
    }
    return true;
}

// Unlike GetValuesAt, this accepts an unknown name, which then stands for itself. A define is
// followed one step only: its text is unquoted but not looked up again. Lists are refused without
// an error text.
template <class Str> bool DescParser::DataToStringT(DataElement* source, Str* out)
{
    out->clear();
    if (source == nullptr || source->mIsList)
        return false;
    const Str& text = TextOf<Str>(source);
    if (DataElement* value = DereferenceT(text)) {
        if (value->mIsList)
            return false;
        *out = UnquoteT(TextOf<Str>(value));
    } else {
        *out = UnquoteT(text);
    }
    return true;
}

template <class Str> bool DescParser::DataToListT(DataElement* source, ListDataElement* out)
{
    if (source == nullptr)
        return false;
    if (source->mIsList)
        return GetValuesT<Str>(static_cast<ListDataElement*>(source), out);
    // A bare token has to name a define that is a list. The list is copied as stored, so names
    // inside it are not resolved.
    DataElement* value = DereferenceT(TextOf<Str>(source));
    if (value == nullptr || !value->mIsList)
        return false;
    *out = *static_cast<ListDataElement*>(value);
    return true;
}

template <class Str> bool DescParser::DataToStringVectorT(DataElement* source, std::vector<Str>* out)
{
    out->clear();
    if (source == nullptr)
        return false;
    ListDataElement resolved;
    const ListDataElement* values = &resolved;
    if (source->mIsList) {
        if (!GetValuesT<Str>(static_cast<ListDataElement*>(source), &resolved))
            return false;
    } else {
        // A single token is not taken as a vector of one: 5 on its own is looked up as a name and
        // normally fails, whereas (5) works.
        const Str& name = TextOf<Str>(source);
        DataElement* value = DereferenceT(name);
        if (value == nullptr)
            return Error("Unable to Dereference \"" + NarrowForMessage(name) + "\"");
        if (!value->mIsList)
            return false;
        values = static_cast<const ListDataElement*>(value);  // as stored, not resolved again
    }
    // The vector is flat, so a nested list fails the whole call, and the texts already gathered
    // are dropped.
    for (const DataElement* element : values->mElements) {
        if (element == nullptr || element->mIsList) {
            out->clear();
            return false;
        }
        out->push_back(TextOf<Str>(element));
    }
    return true;
}

// Gathers all the texts first and then converts them in order. If the third text does not convert,
// out still holds the first two numbers, so callers must check the result before using it.
template <class Str, class Number>
bool DescParser::DataToNumberVectorT(DataElement* source, std::vector<Number>* out, bool (*convert)(Str, Number*))
{
    out->clear();
    std::vector<Str> texts;
    if (!DataToStringVectorT(source, &texts))
        return false;
    for (const Str& text : texts) {
        Number value = 0;
        if (!convert(text, &value))
            return false;
        out->push_back(value);
    }
    return true;
}

bool DescParser::IsImmediate(const std::string& token) { return IsImmediateT(token); }
bool DescParser::IsImmediateWide(const std::wstring& token) { return IsImmediateT(token); }
std::string DescParser::Unquote(const std::string& token) { return UnquoteT(token); }
std::wstring DescParser::UnquoteWide(const std::wstring& token) { return UnquoteT(token); }

bool DescParser::GetValues(ListDataElement* source, ListDataElement* result)
{
    return GetValuesT<std::string>(source, result);
}

bool DescParser::GetValuesWide(ListDataElement* source, ListDataElement* result)
{
    return GetValuesT<std::wstring>(source, result);
}

bool DescParser::DataToString(DataElement* source, std::string* out) { return DataToStringT(source, out); }
bool DescParser::DataToStringWide(DataElement* source, std::wstring* out) { return DataToStringT(source, out); }

bool DescParser::DataToList(DataElement* source, ListDataElement* out)
{
    return DataToListT<std::string>(source, out);
}

bool DescParser::DataToListWide(DataElement* source, ListDataElement* out)
{
    return DataToListT<std::wstring>(source, out);
}

bool DescParser::DataToStringVector(DataElement* source, std::vector<std::string>* out)
{
    return DataToStringVectorT(source, out);
}

bool DescParser::DataToStringVectorWide(DataElement* source, std::vector<std::wstring>* out)
{
    return DataToStringVectorT(source, out);
}

bool DescParser::DataToIntVector(DataElement* source, std::vector<int>* out)
{
    return DataToNumberVectorT<std::string>(source, out, &StringToInt);
}

bool DescParser::DataToIntVectorWide(DataElement* source, std::vector<int>* out)
{
    return DataToNumberVectorT<std::wstring>(source, out, &StringToIntWide);
}

bool DescParser::DataToDoubleVector(DataElement* source, std::vector<double>* out)
{
    return DataToNumberVectorT<std::string>(source, out, &StringToDouble);
}

bool DescParser::DataToDoubleVectorWide(DataElement* source, std::vector<double>* out)
{
    return DataToNumberVectorT<std::wstring>(source, out, &StringToDoubleWide);
}

// Writes a value back as text, with lists in parentheses: a followed by a list of b and c gives
// (a, (b, c)). Only the narrow text is read, so a token that has just wide text prints as nothing.
std::string DescParser::DataElementToString(DataElement* source)
{
    if (source == nullptr)
        return std::string();
    if (!source->mIsList)
        return TextOf<std::string>(source);
    std::string result = "(";
    const auto* list = static_cast<const ListDataElement*>(source);
    for (size_t i = 0; i < list->mElements.size(); ++i) {
        if (i > 0)
            result += ", ";
        result += DataElementToString(list->mElements[i]);
    }
    return result + ")";
}

} // namespace Talvo

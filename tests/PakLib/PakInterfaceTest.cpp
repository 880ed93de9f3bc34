/*
 * Tests reading through the p_ functions, which here reach plain files, and through PakInterface
 * objects that serve entries out of a pack. BuildPack makes the pack bytes in memory, WritePack
 * stores them in a temporary folder, and AddPakFile registers them before FOpen or a search looks
 * names up. Whether an opened PFILE has an mEntry tells a pack record from a plain file, and many
 * tests rest on that. Damaged packs are built with the same helper by giving it false sizes, a
 * wrong header or a cut table.
 */
#include "PakLib/PakInterface.h"

#include "PakLib/ResourceFolder.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

/// Bytes the process holds on the heap now.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer replaces malloc, so the C library's own statistics would not see these
    // allocations.
    return __sanitizer_get_current_allocated_bytes();
#else
    // Large blocks are mapped separately and counted in hblkhd, not uordblks; without the second
    // term a kept 64 MiB buffer could go unnoticed.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// ---- The file functions over plain files ----

TEST(FileFunctions, MissingFileGivesNull)
{
    EXPECT_EQ(p_fopen("no/such/file.txt", "rb"), nullptr);
}

TEST(FileFunctions, ReadsPlainFileLineByLine)
{
    const std::string path = TalvoTest::MakeTempDir("pfile") + "/a.txt";
    ASSERT_TRUE(TalvoTest::WriteFile(path, "ab\nc"));
    PFILE* f = p_fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char line[16];
    ASSERT_NE(p_fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "ab\n");
    ASSERT_NE(p_fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "c");
    EXPECT_EQ(p_fgets(line, sizeof line, f), nullptr);
    EXPECT_NE(p_feof(f), 0);
    EXPECT_EQ(p_fclose(f), 0);
}

TEST(FileFunctions, ReadsSeeksAndPushesBackOnPlainFile)
{
    const std::string path = TalvoTest::MakeTempDir("pfile") + "/b.bin";
    ASSERT_TRUE(TalvoTest::WriteFile(path, "0123456789"));
    PFILE* f = p_fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char items[8] = {};
    EXPECT_EQ(p_fread(items, 4, 2, f), 2);
    EXPECT_EQ(std::string(items, 8), "01234567");
    EXPECT_EQ(p_fread(items, 4, 2, f), 0);  // two bytes left: no whole item
    // Three back from the end of ten bytes is position 7, whatever the short read before it
    // consumed.
    EXPECT_EQ(p_fseek(f, -3, SEEK_END), 0);
    EXPECT_EQ(p_ftell(f), 7);
    EXPECT_EQ(p_fgetc(f), '7');
    EXPECT_EQ(p_ungetc('x', f), 'x');
    EXPECT_EQ(p_fgetc(f), 'x');
    EXPECT_EQ(p_fclose(f), 0);
}

TEST(FileFunctions, FallBackToResourceFolder)
{
    const std::string resources = TalvoTest::MakeTempDir("pres");
    std::filesystem::create_directories(resources + "/Data");
    ASSERT_TRUE(TalvoTest::WriteFile(resources + "/Data/ranks.txt", "rank"));
    Talvo::SetResourceFolder(resources);
    PFILE* f = p_fopen("Data\\ranks.txt", "rb");
    // Reset before the first ASSERT, which leaves the test at once on failure and would let the
    // folder leak into later tests. The file is already open and does not need it any more.
    Talvo::SetResourceFolder("");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->mEntry, nullptr);
    char text[8] = {};
    EXPECT_EQ(p_fread(text, 1, sizeof text, f), 4);
    EXPECT_STREQ(text, "rank");
    p_fclose(f);
}

TEST(FileFunctions, NeverConsultThePackLayer)
{
    EXPECT_EQ(Talvo::GetPakPtr(), nullptr);
    EXPECT_NE(Talvo::gPakInterface, nullptr);
}

// ---- Name normalisation ----

struct FixCase {
    const char* name;
    const char* in;
    const char* out;
};

// Going back drops characters up to the previous separator but spares the very first one: ab/..
// becomes AB, then loses the B and ends as A. In a\b\..\c the B goes and C follows the separator
// after A.
const FixCase kFixCases[] = {
    {"SeparatorRunsBecomeOneBackslash", "data/Images//a.png", "DATA\\IMAGES\\A.PNG"},
    {"DotDotGoesBackOneComponent", "a\\b\\..\\c", "A\\C"},
    {"SingleDotIsKept", "./x", ".\\X"},
    {"FirstCharacterIsNeverRemoved", "ab/..", "A"},
    {"LeadingDotDotIsKept", "../x", "..\\X"},
    {"DotDotAfterRootSeparator", "/../x", "X"},
    {"Empty", "", ""},
};

class FixFileNameTest : public ::testing::TestWithParam<FixCase> {};

TEST_P(FixFileNameTest, MatchesExpected)
{
    EXPECT_EQ(Talvo::FixFileName(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(PakInterface, FixFileNameTest, ::testing::ValuesIn(kFixCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(FixFileName, LongNamesAreNotCut)
{
    const std::string name(600, 'a');
    EXPECT_EQ(Talvo::FixFileName(name), std::string(600, 'A'));
}

// ---- Packs ----

struct PackEntry {
    std::string name;
    std::string data;
    uint32_t    declaredSize;  // what the table says; usually data.size()
};

void PutNumber(std::string& out, uint64_t value, int bytes)
{
    // Lowest byte first: 0x0102 in four bytes is written as 02 01 00 00.
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The pack's bytes as a pack writer stores them (masked).
std::string BuildPack(const std::vector<PackEntry>& entries, uint32_t magic = Talvo::kPakMagic,
                      uint32_t version = 0, bool endMarker = true)
{
    // The layout is an eight-byte header, the table, an end marker, then all data in table order
    // without gaps. The table stores no offsets, so a reader has to add up the declared sizes, and
    // one wrong size shifts every entry after it.
    std::string plain;
    PutNumber(plain, magic, 4);
    PutNumber(plain, version, 4);
    for (const PackEntry& e : entries) {
        // A zero byte announces another entry; 0x80 in its place ends the table.
        plain += '\0';
        // The length has one byte, so names given to this helper must not exceed 255 characters.
        plain += static_cast<char>(e.name.size());
        plain += e.name;
        PutNumber(plain, e.declaredSize, 4);
        // Eight different byte values, so a wrong byte order or a cut time would show when it is
        // read back.
        PutNumber(plain, 0x0123456789ABCDEFull, 8);
    }
    if (endMarker)
        plain += '\x80';
    for (const PackEntry& e : entries)
        plain += e.data;
    // The mask covers header, table and data alike. XOR undoes itself, so applying it again gives
    // the plain bytes.
    for (char& c : plain)
        c = static_cast<char>(c ^ Talvo::kPakMask);
    return plain;
}

PackEntry Entry(const std::string& name, const std::string& data)
{
    return {name, data, static_cast<uint32_t>(data.size())};
}

std::string Digits100()
{
    // The digit at offset n is n % 10, so the text that was read also shows where it came from.
    std::string s;
    for (int i = 0; i < 100; ++i)
        s += static_cast<char>('0' + i % 10);
    return s;
}

// Each test gets its own PakInterface and folder, so records registered in one are not seen by
// another.
class PackTest : public ::testing::Test {
protected:
    void SetUp() override { mDir = TalvoTest::MakeTempDir("pack"); }

    std::string WritePack(const std::string& bytes)
    {
        // The name is fixed, so a second pack written in the same test would replace the first on
        // disk. EXPECT is used below because ASSERT cannot be used in a function that returns a
        // value.
        const std::string path = mDir + "/main.pak";
        EXPECT_TRUE(TalvoTest::WriteFile(path, bytes));
        return path;
    }

    std::string Read(PFILE* f)
    {
        std::string text;
        // An int, so that the end value -1 stays distinct from every byte. FGetC skips carriage
        // returns in records, so the result does not contain them.
        int c;
        while ((c = mPak.FGetC(f)) != -1)
            text += static_cast<char>(c);
        return text;
    }

    std::string mDir;
    Talvo::PakInterface mPak;
};

TEST_F(PackTest, RegisteredEntriesOpenByNormalisedName)
{
    const std::string path = WritePack(BuildPack(
        {Entry("Data\\ranks.txt", "rank"), Entry("Levels\\Level1Set.txt", "level one")}));
    ASSERT_TRUE(mPak.AddPakFile(path));

    // Lookup goes by the normalised name, so case and slash direction do not matter, while
    // mEntryName keeps the spelling stored in the pack.
    PFILE* f = mPak.FOpen("levels/LEVEL1SET.txt", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->mEntry, nullptr);
    EXPECT_EQ(f->mEntry->mEntryName, "Levels\\Level1Set.txt");
    EXPECT_EQ(f->mEntry->mEntryTime, 0x0123456789ABCDEFull);
    EXPECT_EQ(Read(f), "level one");
    EXPECT_EQ(mPak.FClose(f), 0);

    // The mode is read without regard to case too: RB still reaches the record.
    f = mPak.FOpen("Data\\Ranks.TXT", "RB");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Read(f), "rank");
    mPak.FClose(f);
}

TEST_F(PackTest, EmptyTableGivesPackWithoutFiles)
{
    const std::string bytes = BuildPack({});
    // Four bytes of magic, four of version and the end marker.
    ASSERT_EQ(bytes.size(), 9u);
    ASSERT_TRUE(mPak.AddPakFile(WritePack(bytes)));
    Talvo::_WIN32_FIND_DATA data;
    void* handle = mPak.FindFirstFile("DATA\\*", &data);
    // The pack registers a record of itself as well, but that name does not fit DATA\*.
    EXPECT_EQ(handle, nullptr);
}

TEST_F(PackTest, MissingPackRegistersNothing)
{
    EXPECT_FALSE(mPak.AddPakFile(mDir + "/none.pak"));
    EXPECT_EQ(mPak.FOpen((mDir + "/none.pak").c_str(), "rb"), nullptr);
}

struct RejectCase {
    const char* name;
    std::string bytes;
};

std::string TruncatedTable()
{
    std::string bytes = BuildPack({Entry("a.txt", "abc")}, Talvo::kPakMagic, 0, false);
    // Keeps 17 bytes: the header, the entry's zero byte, the name length, the five letters of
    // a.txt and two of the four size bytes.
    return bytes.substr(0, 8 + 1 + 1 + 5 + 2);  // cut inside the size field
}

// A damaged table is found only once the pack is read whole.
const RejectCase kRejectCases[] = {
    {"EntryPastEnd", BuildPack({PackEntry{"a.txt", "abc", 4}})},
    {"HugeSizePastEnd", BuildPack({Entry("a.txt", "abc"), PackEntry{"b.txt", "", 0xFFFFFFFF}})},
    {"TruncatedTable", TruncatedTable()},
};

// PackTest is a plain fixture, so the parameter comes in through the separate interface class.
class PackRejectTest : public PackTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(PackRejectTest, RejectedWithoutEntries)
{
    const std::string path = WritePack(GetParam().bytes);
    EXPECT_FALSE(mPak.AddPakFile(path));
    // In the HugeSizePastEnd case a.txt itself is sound, yet it must not open: one bad entry
    // discards the whole table. In EntryPastEnd, a.txt declares four bytes where only three
    // remain.
    EXPECT_EQ(mPak.FOpen("a.txt", "rb"), nullptr);

    // The pack stays listed as a record of itself, holding the whole file.
    PFILE* self = mPak.FOpen(path.c_str(), "rb");
    ASSERT_NE(self, nullptr);
    ASSERT_NE(self->mEntry, nullptr);
    // The position at the end equals the record's size, here that of the file on disk.
    EXPECT_EQ(mPak.FSeek(self, 0, SEEK_END), 0);
    EXPECT_EQ(mPak.FTell(self), static_cast<long>(GetParam().bytes.size()));
    mPak.FClose(self);
}

INSTANTIATE_TEST_SUITE_P(PakInterface, PackRejectTest, ::testing::ValuesIn(kRejectCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A file that is no pack is refused on its first eight bytes: nothing of it
// is read further or kept, and its name opens the plain file.
const RejectCase kHeaderRejectCases[] = {
    {"BadMagic", BuildPack({Entry("a.txt", "abc")}, 0xBAC04AC1)},
    {"VersionOne", BuildPack({Entry("a.txt", "abc")}, Talvo::kPakMagic, 1)},
    {"ShorterThanHeader", BuildPack({}).substr(0, 6)},
    {"Empty", ""},
};

class PackHeaderRejectTest : public PackTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(PackHeaderRejectTest, RejectedWithoutKeepingThePack)
{
    const std::string path = WritePack(GetParam().bytes);
    EXPECT_FALSE(mPak.AddPakFile(path));
    EXPECT_EQ(mPak.FOpen("a.txt", "rb"), nullptr);
    PFILE* self = mPak.FOpen(path.c_str(), "rb");
    ASSERT_NE(self, nullptr);
    // No entry means that the name was opened from disk, in contrast to the damaged packs above,
    // which keep their own record.
    EXPECT_EQ(self->mEntry, nullptr);
    mPak.FClose(self);
}

INSTANTIATE_TEST_SUITE_P(PakInterface, PackHeaderRejectTest, ::testing::ValuesIn(kHeaderRejectCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PackTest, LargeFileThatIsNoPackIsNotKept)
{
    // Sparse: 64 MiB that cost no disk, only the memory of reading them.
    const std::string path = mDir + "/big.pak";
    ASSERT_TRUE(TalvoTest::WriteFile(path, "not a pack"));
    std::filesystem::resize_file(path, std::uintmax_t{64} << 20);
    // Measured after the file is made, so the difference covers only what AddPakFile leaves
    // behind.
    const size_t before = HeapInUse();
    EXPECT_FALSE(mPak.AddPakFile(path));
    // The 1 MiB margin leaves room for small allocations, while a kept copy of the 64 MiB file
    // would go far beyond it.
    EXPECT_LT(HeapInUse(), before + (1u << 20));
}

TEST_F(PackTest, NamesDifferingOnlyInCaseAreOneRecordHoldingTheLater)
{
    // Both names normalise to A.TXT. Name, size and data position must all come from the second
    // entry: the old size of 5 would cut the text to "secon", and the old position would start it
    // with "first".
    ASSERT_TRUE(mPak.AddPakFile(WritePack(BuildPack({Entry("a.txt", "first"), Entry("A.TXT", "second!")}))));
    PFILE* f = mPak.FOpen("a.txt", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->mEntry->mEntryName, "A.TXT");
    EXPECT_EQ(f->mEntry->mDataSize, 7);
    EXPECT_EQ(Read(f), "second!");
    mPak.FClose(f);
}

TEST_F(PackTest, PackOwnRecordReadsTheWholePackUnmasked)
{
    const std::string bytes = BuildPack({Entry("a.txt", "abc")});
    const std::string path = WritePack(bytes);
    ASSERT_TRUE(mPak.AddPakFile(path));
    PFILE* f = mPak.FOpen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Ten bytes more than the pack holds, so the returned count shows that the read stops at the
    // record's end.
    std::string plain(bytes.size() + 10, '\0');
    EXPECT_EQ(mPak.FRead(plain.data(), 1, static_cast<int>(plain.size()), f),
              static_cast<int>(bytes.size()));
    plain.resize(bytes.size());
    // The expected bytes are the file's own with the mask removed, header and table included.
    std::string expected = bytes;
    for (char& c : expected)
        c = static_cast<char>(c ^ Talvo::kPakMask);
    EXPECT_EQ(plain, expected);
    mPak.FClose(f);
}

TEST_F(PackTest, LineReadsDropCarriageReturns)
{
    ASSERT_TRUE(mPak.AddPakFile(WritePack(BuildPack({Entry("t.txt", "ab\r\nc")}))));
    PFILE* f = mPak.FOpen("t.txt", "rb");
    ASSERT_NE(f, nullptr);
    char line[16];
    ASSERT_NE(mPak.FGetS(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "ab\n");
    // The last line has no newline and is still returned; only the call after it gives null.
    ASSERT_NE(mPak.FGetS(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "c");
    EXPECT_EQ(mPak.FGetS(line, sizeof line, f), nullptr);
    EXPECT_NE(mPak.FEof(f), 0);

    // A short buffer takes size - 1 characters and leaves the rest.
    mPak.FSeek(f, 0, SEEK_SET);
    ASSERT_NE(mPak.FGetS(line, 2, f), nullptr);
    EXPECT_STREQ(line, "a");
    // A size of 0 leaves no room even for the terminator, so the result is null although text
    // remains.
    EXPECT_EQ(mPak.FGetS(line, 0, f), nullptr);
    mPak.FClose(f);
}

TEST_F(PackTest, CharacterReadsSkipCarriageReturnsAndPushBackMovesOneByte)
{
    ASSERT_TRUE(mPak.AddPakFile(WritePack(BuildPack({Entry("t.txt", "a\r\rb")}))));
    PFILE* f = mPak.FOpen("t.txt", "rb");
    ASSERT_NE(f, nullptr);
    // The character passed in is handed back but not stored; only the position moves, and it
    // cannot go below 0.
    EXPECT_EQ(mPak.UnGetC('z', f), 'z');  // at the start: stays at 0
    EXPECT_EQ(mPak.FTell(f), 0);
    EXPECT_EQ(mPak.FGetC(f), 'a');
    // Passes both carriage returns in one call, taking the position from 1 to 4.
    EXPECT_EQ(mPak.FGetC(f), 'b');
    EXPECT_EQ(mPak.FGetC(f), -1);
    // Steps from 4 back to 3, where the b lies, so the next read finds it in the record itself.
    mPak.UnGetC('b', f);
    EXPECT_EQ(mPak.FGetC(f), 'b');
    mPak.FClose(f);
}

struct SeekCase {
    const char* name;
    long        start;
    long        offset;
    int         origin;
    long        expected;
};

// Positions are held between 0 and the record's 100 bytes: 95 + 10 gives 100, not 105. In
// HugeOffsetClamps, 50 + LONG_MAX does not fit in a long, so the limit must hold without forming
// that sum. For SEEK_END the start value has no effect.
const SeekCase kSeekCases[] = {
    {"FromEnd", 0, -5, SEEK_END, 95},
    {"PastEndClamps", 0, 200, SEEK_SET, 100},
    {"BeforeStartClamps", 0, -1, SEEK_SET, 0},
    {"FromCurrent", 40, 10, SEEK_CUR, 50},
    {"FromCurrentPastEnd", 95, 10, SEEK_CUR, 100},
    {"HugeOffsetClamps", 50, LONG_MAX, SEEK_CUR, 100},
    {"HugeNegativeOffsetClamps", 50, LONG_MIN, SEEK_END, 0},
};

class PackSeekTest : public PackTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(PackSeekTest, ClampsToRecord)
{
    // The pad entry lies ahead of d.bin in the pack, so positions have to count from the record's
    // start and not from the start of the data.
    ASSERT_TRUE(mPak.AddPakFile(WritePack(BuildPack({Entry("x", "pad"), Entry("d.bin", Digits100())}))));
    PFILE* f = mPak.FOpen("d.bin", "rb");
    ASSERT_NE(f, nullptr);
    const SeekCase& c = GetParam();
    ASSERT_EQ(mPak.FSeek(f, c.start, SEEK_SET), 0);
    EXPECT_EQ(mPak.FSeek(f, c.offset, c.origin), 0);
    EXPECT_EQ(mPak.FTell(f), c.expected);
    // The end is reported as soon as the position reaches it, without a failed read first as in
    // the C library.
    EXPECT_EQ(mPak.FEof(f) != 0, c.expected == 100);
    mPak.FClose(f);
}

INSTANTIATE_TEST_SUITE_P(PakInterface, PackSeekTest, ::testing::ValuesIn(kSeekCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PackTest, RecordReadsGiveWholeItemsAndStopAtTheEnd)
{
    ASSERT_TRUE(mPak.AddPakFile(WritePack(BuildPack({Entry("x", "pad"), Entry("d.bin", Digits100())}))));
    PFILE* f = mPak.FOpen("d.bin", "rb");
    ASSERT_NE(f, nullptr);
    char buffer[32] = {};
    EXPECT_EQ(mPak.FRead(buffer, 4, 3, f), 3);
    EXPECT_EQ(std::string(buffer, 12), "012345678901");
    mPak.FSeek(f, 95, SEEK_SET);
    EXPECT_EQ(mPak.FRead(buffer, 2, 10, f), 2);  // five bytes: two whole items
    // The fifth byte is copied too, although the count covers only the four bytes of whole items,
    // and the position moves past it to 100.
    EXPECT_EQ(std::string(buffer, 5), "56789");
    EXPECT_EQ(mPak.FTell(f), 100);
    EXPECT_EQ(mPak.FRead(buffer, 1, 1, f), 0);
    // An item size of zero gives a count of 0, so it must not end up as a divisor.
    EXPECT_EQ(mPak.FRead(buffer, 0, 1, f), 0);
    mPak.FClose(f);
}

TEST_F(PackTest, WritingModeOpensPlainFile)
{
    // A record of the same name exists, so only the writing mode can send the open to disk.
    ASSERT_TRUE(mPak.AddPakFile(WritePack(BuildPack({Entry("out.txt", "packed")}))));
    const std::filesystem::path oldWork = std::filesystem::current_path();
    // The name has to stay relative to match the record, so the working folder is changed for the
    // open. It is restored before the first ASSERT, which could otherwise leave it changed for
    // later tests.
    std::filesystem::current_path(mDir);
    PFILE* f = mPak.FOpen("out.txt", "wb");
    std::filesystem::current_path(oldWork);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->mEntry, nullptr);
    EXPECT_NE(f->mFile, nullptr);
    EXPECT_EQ(mPak.FClose(f), 0);
    EXPECT_TRUE(std::filesystem::exists(mDir + "/out.txt"));
}

TEST_F(PackTest, UnpackedNameOpensPlainFileWithoutResourceFallback)
{
    ASSERT_TRUE(TalvoTest::WriteFile(mDir + "/plain.txt", "plain"));
    PFILE* f = mPak.FOpen((mDir + "/plain.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->mEntry, nullptr);
    EXPECT_EQ(Read(f), "plain");
    mPak.FClose(f);

    Talvo::SetResourceFolder(mDir);
    // The file does exist in the resource folder, and p_fopen would look there; FOpen on the
    // object does not.
    EXPECT_EQ(mPak.FOpen("plain.txt", "rb"), nullptr);
    Talvo::SetResourceFolder("");
}

TEST_F(PackTest, SearchGoesThroughPackRecordsInKeyOrder)
{
    // Stored as b before a, yet found as a then b, because the order is that of the keys. The
    // results carry the name without its folder.
    ASSERT_TRUE(mPak.AddPakFile(WritePack(BuildPack(
        {Entry("Data\\b.txt", "bb"), Entry("Data\\a.txt", "a"), Entry("Data\\c.dat", "ccc"),
         Entry("Other\\d.txt", "dddd")}))));
    Talvo::_WIN32_FIND_DATA data;
    void* handle = mPak.FindFirstFile("data/*.txt", &data);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(data.fileName, "a.txt");
    EXPECT_EQ(data.fileSize, 1u);
    EXPECT_EQ(data.attributes, 0u);
    ASSERT_TRUE(mPak.FindNextFile(handle, &data));
    EXPECT_EQ(data.fileName, "b.txt");
    EXPECT_EQ(data.fileSize, 2u);
    EXPECT_FALSE(mPak.FindNextFile(handle, &data));
    // A search that has run out still has to be closed.
    EXPECT_TRUE(mPak.FindClose(handle));
}

TEST_F(PackTest, SearchPassesAnEntryWithAnEmptyName)
{
    ASSERT_TRUE(mPak.AddPakFile(WritePack(BuildPack({Entry("", "nameless"), Entry("b.txt", "bb")}))));
    Talvo::_WIN32_FIND_DATA data;
    void* handle = mPak.FindFirstFile("*", &data);
    ASSERT_NE(handle, nullptr);
    std::vector<std::string> names{data.fileName};
    // The limit stops the loop if the search keeps returning to the empty name, so that the test
    // fails instead of hanging.
    while (names.size() < 1000 && mPak.FindNextFile(handle, &data))
        names.push_back(data.fileName);
    mPak.FindClose(handle);
    ASSERT_LT(names.size(), 1000u) << "the search never ends";
    // The empty key sorts first; the pack's own record and plain files follow.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "");
    EXPECT_EQ(names[1], "b.txt");
    EXPECT_EQ(std::count(names.begin(), names.end(), ""), 1);
}

TEST_F(PackTest, CriteriaWithoutStarMatchNoRecord)
{
    ASSERT_TRUE(mPak.AddPakFile(WritePack(BuildPack({Entry("a.txt", "a")}))));
    Talvo::_WIN32_FIND_DATA data;
    // FOpen would find this record by its exact name, but a search needs a star to match records
    // at all.
    EXPECT_EQ(mPak.FindFirstFile("a.txt", &data), nullptr);
    void* handle = mPak.FindFirstFile("A*.*", &data);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(data.fileName, "a.txt");
    mPak.FindClose(handle);
}

} // namespace

#include "content/pak_scanner.h"

#include "support/minizip_oracle.h"
#include "support/temp_dir.h"
#include "support/zip_fixture.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace {

using Names = std::vector<std::string>;

Names scan(const std::string& path, const std::string& extension = ".bsp", bool strip = true)
{
    Names names;
    CPakScanner scanner;
    scanner.SetPath(path);
    EXPECT_EQ(scanner.Scan(names, strip, extension), 0);
    return names;
}

std::vector<ZipEntrySpec> entries(std::initializer_list<const char*> names)
{
    std::vector<ZipEntrySpec> out;
    for (const char* name : names)
        out.push_back({name, std::string("data of ") + name, out.size() % 2 == 1});
    return out;
}

class PakScannerTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string archive(const std::string& bytes, const std::string& name = "pak.pk3")
    {
        return dir.write(name, bytes);
    }
};

// ---- what a scan keeps -----------------------------------------------------------------------

struct MatchCase {
    const char* what;
    std::vector<ZipEntrySpec> contents;
    std::string extension;
    bool strip;
    Names expected;
};

class MatchTest : public PakScannerTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(MatchTest, KeepsTheEntriesWithTheWantedExtension)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(scan(archive(zipBytes(c.contents)), c.extension, c.strip), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchTest,
    ::testing::Values(
        MatchCase{"maps only, stripped",
                  entries({"maps/q3dm1.bsp", "maps/q3dm1.aas", "levelshots/q3dm1.jpg"}),
                  ".bsp",
                  true,
                  {"maps/q3dm1"}},
        MatchCase{"case of the stored name kept",
                  entries({"MAPS/Q3DM1.BSP"}),
                  ".bsp",
                  true,
                  {"MAPS/Q3DM1"}},
        MatchCase{
            "wanted extension without case", entries({"maps/a.bsp"}), ".BsP", true, {"maps/a"}},
        MatchCase{"anywhere in the archive",
                  entries({"arena.bsp", "deep/er/x.bsp"}),
                  ".bsp",
                  true,
                  {"arena", "deep/er/x"}},
        MatchCase{"directory entries have no extension",
                  entries({"maps/", "maps/a.bsp"}),
                  ".bsp",
                  true,
                  {"maps/a"}},
        MatchCase{"empty extension keeps every entry",
                  entries({"maps/", "maps/a.bsp", "README"}),
                  "",
                  false,
                  {"maps/", "maps/a.bsp", "README"}},
        MatchCase{
            "without strip the whole name", entries({"maps/a.bsp"}), ".bsp", false, {"maps/a.bsp"}},
        MatchCase{"the last dot of the whole name",
                  entries({"maps.v2/readme", "maps.v2/x.bsp"}),
                  ".bsp",
                  true,
                  {"maps.v2/x"}},
        MatchCase{"a dot at position 0 starts no extension",
                  entries({".bsp", "a.bsp"}),
                  ".bsp",
                  true,
                  {"a"}},
        MatchCase{"an extension is only what follows the last dot",
                  entries({"a.tar.gz", "b.gz"}),
                  ".tar.gz",
                  false,
                  {}},
        MatchCase{"a wanted extension without its dot matches nothing",
                  entries({"maps/a.bsp"}),
                  "bsp",
                  true,
                  {}},
        MatchCase{"without an extension, stripping keeps the name",
                  entries({"README", ".hidden"}),
                  "",
                  true,
                  {"README", ".hidden"}},
        MatchCase{"directory order, duplicates kept",
                  entries({"maps/z.bsp", "maps/a.bsp", "maps/z.bsp"}),
                  ".bsp",
                  true,
                  {"maps/z", "maps/a", "maps/z"}},
        MatchCase{"names as stored, control characters and all",
                  entries({"maps/tab\there.bsp", "maps/\x1b[31mred.bsp", "maps/caf\xC3\xA9.bsp"}),
                  ".bsp",
                  true,
                  {"maps/tab\there", "maps/\x1b[31mred", "maps/caf\xC3\xA9"}}),
    CaseName());

TEST_F(PakScannerTest, NamesAreAppendedAfterEarlierOnes)
{
    std::string path = archive(zipBytes(entries({"maps/a.bsp"})));
    Names names{"q3dm1"};
    CPakScanner scanner(path);
    scanner.Scan(names, true, ".bsp");
    scanner.Scan(names, true, ".bsp");
    EXPECT_EQ(names, (Names{"q3dm1", "maps/a", "maps/a"}));
}

TEST_F(PakScannerTest, ArchivePathResolvesWithoutCase)
{
    dir.write("baseq3/pak0.pk3", zipBytes(entries({"maps/q3dm1.bsp"})));
    EXPECT_EQ(scan(dir.path() + "\\BASEQ3\\PAK0.PK3"), (Names{"maps/q3dm1"}));
}

TEST_F(PakScannerTest, LongNamesAreCutTo255Bytes)
{
    std::string name255 = "maps/" + std::string(246, 'a') + ".bsp";
    std::string name256 = "maps/" + std::string(247, 'b') + ".bsp";
    std::string name300 = "maps/" + std::string(246, 'c') + ".bsp" + std::string(45, 'c');
    ASSERT_EQ(name255.size(), 255u);
    ASSERT_EQ(name256.size(), 256u);
    ASSERT_EQ(name300.size(), 300u);
    std::string path = archive(zipBytes({{name255, "x"}, {name256, "y"}, {name300, "z"}}));
    // The 256-byte name loses its last byte and with it the extension; the 300-byte one is cut
    // just after a ".bsp" that was not its extension.
    EXPECT_EQ(scan(path, ".bsp", true), (Names{name255.substr(0, 251), name300.substr(0, 251)}));
    Names all = scan(path, "", false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], name256.substr(0, 255));
    EXPECT_EQ(all[2], name300.substr(0, 255));
}

// ---- what adds nothing -----------------------------------------------------------------------

struct BadFileCase {
    const char* what;
    std::string bytes;
};

class BadFileTest : public PakScannerTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFileTest, AddsNothingAndKeepsTheList)
{
    Names names{"kept"};
    CPakScanner(archive(GetParam().bytes)).Scan(names, true, "");
    EXPECT_EQ(names, (Names{"kept"})) << GetParam().what;
}

const std::string kSmall = zipBytes(entries({"maps/a.bsp", "maps/b.bsp"}));

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileTest,
    ::testing::Values(
        BadFileCase{"zero-length file", ""},
        BadFileCase{"text file named .pk3", "this is not a zip archive\r\n"},
        BadFileCase{"end record only at offset 0",
                    std::string("PK\x05\x06", 4) + std::string(18, '\0')},
        BadFileCase{"cut before its end record", kSmall.substr(0, kSmall.size() - 10)},
        BadFileCase{"entry counts that disagree",
                    [] {
                        std::string b = kSmall;
                        b[zipLayout(b).endRecord + 8] = 5;
                        return b;
                    }()},
        BadFileCase{"directory beyond the end record",
                    [] {
                        std::string b = kSmall;
                        b[zipLayout(b).endRecord + 12] = char(0xff);
                        return b;
                    }()},
        BadFileCase{"zip64 archive with data before it", "junk" + toZip64(kSmall, false)}),
    CaseName());

TEST_F(PakScannerTest, MissingFolderAndFifoAddNothing)
{
    EXPECT_TRUE(scan(dir.file("missing.pk3"), "").empty());
    EXPECT_TRUE(scan(dir.makeDir("folder.pk3"), "").empty());
    std::string fifo = dir.file("fifo.pk3");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(scan(fifo, "").empty()) << "and does not wait for a writer";
}

// ---- damaged directories keep what was read ------------------------------------------------

TEST_F(PakScannerTest, DamagedRecordEndsTheWalk)
{
    std::string bytes = zipBytes(entries({"maps/a.bsp", "maps/b.bsp", "maps/c.bsp", "maps/d.bsp"}));
    EXPECT_EQ(scan(archive(breakEntry(bytes, 2))), (Names{"maps/a", "maps/b"}));
    EXPECT_TRUE(scan(archive(breakEntry(bytes, 0))).empty());
}

struct CountCase {
    unsigned count;
    Names expected;
};

class EntryCountTest : public PakScannerTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(EntryCountTest, TheCountBoundsTheWalk)
{
    std::string bytes = zipBytes(entries({"maps/a.bsp", "maps/b.bsp", "maps/c.bsp"}));
    EXPECT_EQ(scan(archive(withEntryCount(bytes, GetParam().count))), GetParam().expected)
        << "count " << GetParam().count;
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryCountTest,
                         ::testing::Values(CountCase{1, {"maps/a"}},
                                           CountCase{2, {"maps/a", "maps/b"}},
                                           CountCase{3, {"maps/a", "maps/b", "maps/c"}},
                                           CountCase{60000, {"maps/a", "maps/b", "maps/c"}},
                                           CountCase{0xffff, {"maps/a", "maps/b", "maps/c"}},
                                           CountCase{0, {"maps/a", "maps/b", "maps/c"}}));

// ---- the same names as minizip's walk ------------------------------------------------------

struct DifferentialCase {
    const char* what;
    std::string bytes;
};

class SameAsMinizipTest : public PakScannerTest,
                          public ::testing::WithParamInterface<DifferentialCase> {};

std::vector<ZipEntrySpec> mixedEntries(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<ZipEntrySpec> out;
    for (size_t i = 0; i < count; ++i) {
        std::string data(random() % 3000, '\0');
        for (char& c : data)
            c = char(random() % (i % 2 ? 256 : 4));
        std::string name = (i % 3 == 0 ? "maps/m" : "textures/t") + std::to_string(i) +
                           (i % 3 == 0 ? ".bsp" : ".tga");
        out.push_back({name, data, random() % 2 == 0});
    }
    return out;
}

std::string withPrefix(const std::string& bytes)
{
    return std::string(777, 'S') + bytes;
}

const std::string kMixed = zipBytes(mixedEntries(40, 1));
const std::string kLongNames = zipBytes({{std::string(255, 'a') + ".bsp", "1"},
                                         {std::string(256, 'b'), "2"},
                                         {std::string(300, 'c') + ".bsp", "3"}});
const std::string kCommented = zipBytes(mixedEntries(12, 2), std::string(5000, '#'));

std::vector<DifferentialCase> differentialCases()
{
    std::vector<DifferentialCase> cases = {
        {"stored and deflated", kMixed},
        {"archive comment", kCommented},
        {"comment holding an end-record signature",
         zipBytes(mixedEntries(3, 3), std::string("PK\x05\x06", 4) + std::string(30, 'z'))},
        {"data before the archive", withPrefix(kMixed)},
        {"data before a commented archive", withPrefix(kCommented)},
        {"zip64 records", toZip64(kMixed, false)},
        {"zip64 records and extra fields", toZip64(kMixed, true)},
        {"zip64 with a comment", toZip64(kCommented, true)},
        {"zip64 with data before it", withPrefix(toZip64(kMixed, true))},
        {"names of 255, 256 and 300 bytes", kLongNames},
        {"directory cut short", breakEntry(kMixed, 17)},
        {"count larger than the directory", withEntryCount(kMixed, 41)},
        {"count of 0xffff", withEntryCount(kMixed, 0xffff)},
        {"empty archive", zipBytes({})},
        {"large comment, end record further back than 4 KiB",
         zipBytes(mixedEntries(5, 4), std::string(40000, 'c'))},
    };
    // Cut short at every length around the directory and end record.
    for (size_t cut : {kMixed.size() - 1, kMixed.size() - 22, kMixed.size() - 23,
                       size_t(zipLayout(kMixed).directoryOffset + 100), size_t(10)})
        cases.push_back({"truncated", kMixed.substr(0, cut)});
    return cases;
}

TEST_P(SameAsMinizipTest, GivesTheNamesMinizipGives)
{
    std::string path = archive(GetParam().bytes);
    EXPECT_EQ(scan(path, "", false), minizipNames(path)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Archives, SameAsMinizipTest, ::testing::ValuesIn(differentialCases()),
                         CaseName());

TEST_F(PakScannerTest, SameAsMinizipAtEveryTruncation)
{
    std::string bytes = zipBytes(mixedEntries(6, 5), "note");
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        std::string path = archive(bytes.substr(0, cut));
        ASSERT_EQ(scan(path, "", false), minizipNames(path)) << "cut at " << cut;
    }
}

TEST_F(PakScannerTest, SameAsMinizipPastTheSixteenBitCount)
{
    // Past 65,534 entries minizip's writer stores a count of 0xffff: walk until the records end.
    std::vector<ZipEntrySpec> many;
    for (int i = 0; i < 66000; ++i)
        many.push_back({"maps/m" + std::to_string(i) + (i % 16 == 0 ? ".bsp" : ".aas"), ""});
    std::string path = dir.file("many.pk3");
    ASSERT_TRUE(writeZip(path, many));
    Names names = scan(path, "", false);
    EXPECT_EQ(names.size(), 66000u);
    EXPECT_EQ(names, minizipNames(path));
    EXPECT_EQ(scan(path).size(), 4125u);
}

TEST_F(PakScannerTest, Zip64LocatorFarFromTheEndRecordIsIgnored)
{
    // Entry data that looks like a zip64 locator and a broken zip64 record. minizip takes the
    // locator from anywhere in the last 64 KiB and rejects the archive for the broken record;
    // the zip format puts the locator right before the end record, and so does the scanner.
    std::string fake;
    auto put32 = [&fake](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            fake += char(v >> (8 * i));
    };
    auto put64 = [&](uint64_t v) {
        put32(uint32_t(v));
        put32(uint32_t(v >> 32));
    };
    const size_t recordPos = 30 + std::string("fake.bin").size(); // after the first local header
    put32(0x06064b50);
    put64(44);
    put32(0x002d002d);
    put32(0);
    put32(0);
    put64(1);
    put64(2); // disagrees with the 1 above
    put64(0);
    put64(0);
    put32(0x07064b50);
    put32(0);
    put64(recordPos);
    put32(1);
    std::string path =
        archive(zipBytes({{"fake.bin", fake}, {"maps/real.bsp", std::string(6000, 'x')}}));
    EXPECT_TRUE(minizipNames(path).empty());
    EXPECT_EQ(scan(path), (Names{"maps/real"}));
}

TEST(InstalledGameDataTest, SameAsMinizipOnOpenArenasArchives)
{
    const char* folders[] = {"/usr/share/games/openarena/baseoa",
                             "/usr/share/games/openarena/missionpack"};
    size_t archives = 0;
    for (const char* folder : folders) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            if (entry.path().extension() != ".pk3")
                continue;
            ++archives;
            EXPECT_EQ(scan(entry.path(), "", false), minizipNames(entry.path())) << entry.path();
        }
    }
    if (archives == 0)
        GTEST_SKIP() << "OpenArena's data is not installed";
}

} // namespace

// ---- many archives at once ----------------------------------------------------------------

namespace {

// Seventy archives of every kind a game folder holds, in an order that is not the archives'
// sizes: sound ones, one whose directory breaks part-way, cut short, not a zip at all, missing,
// a link to another, a folder named like an archive, an empty one.
std::vector<std::string> mixedArchives(const TempDir& dir)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 70; ++i) {
        std::string name = "pak" + std::to_string(i) + ".pk3";
        std::vector<ZipEntrySpec> contents;
        for (int j = 0; j < 1 + (i * 7) % 13; ++j)
            contents.push_back({"maps/m" + std::to_string(i) + "_" + std::to_string(j) +
                                    (j % 3 == 2 ? ".aas" : ".bsp"),
                                "IBSP", j % 2 == 0});
        std::string bytes = zipBytes(contents);
        switch (i % 10) {
        case 3:
            bytes = breakEntry(bytes, contents.size() / 2);
            break;
        case 5:
            bytes.resize(bytes.size() / 2);
            break;
        case 7:
            bytes = "not an archive";
            break;
        default:
            break;
        }
        if (i == 11)
            name = "missing.pk3";
        else if (i == 21)
            std::filesystem::create_symlink(dir.file("pak0.pk3"), dir.file(name));
        else if (i == 31)
            dir.makeDir(name);
        else if (i == 41)
            dir.write(name, zipBytes({}));
        else
            dir.write(name, bytes);
        paths.push_back(dir.file(name));
    }
    return paths;
}

class ScanArchivesTest : public ::testing::TestWithParam<unsigned> {
protected:
    TempDir dir;
};

TEST_P(ScanArchivesTest, GivesTheNamesOfScanningTheArchivesOneByOne)
{
    const std::vector<std::string> paths = mixedArchives(dir);
    Names oneByOne;
    for (const std::string& path : paths) {
        Names names = scan(path);
        oneByOne.insert(oneByOne.end(), names.begin(), names.end());
    }
    ASSERT_GT(oneByOne.size(), 200u);
    ASSERT_EQ(oneByOne.front(), "maps/m0_0");
    // Twice: every call reads the archives again.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(ScanArchives(paths, true, ".bsp", GetParam()), oneByOne) << "round " << round;
}

INSTANTIATE_TEST_SUITE_P(Threads, ScanArchivesTest, ::testing::Values(1u, 2u, 3u, 8u, 0u),
                         [](const ::testing::TestParamInfo<unsigned>& row) {
                             return row.param == 0 ? std::string("AsTheMachineAllows")
                                                   : std::to_string(row.param) + "Threads";
                         });

TEST(ArchiveReadThreadsTest, NoThreadsForAHandfulAtMostEightForMany)
{
    EXPECT_EQ(ArchiveReadThreads(0), 1u);
    EXPECT_EQ(ArchiveReadThreads(5), 1u);
    const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(ArchiveReadThreads(100'000), std::min(machine, 8u));
    EXPECT_LE(ArchiveReadThreads(40), 2u);
}

} // namespace

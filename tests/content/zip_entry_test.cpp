#include "content/zip_entry.h"

#include "support/case_name.h"
#include "support/minizip_oracle.h"
#include "support/temp_dir.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <minizip/unzip.h>
#include <random>

namespace {

uint32_t get32(const std::string& b, size_t at)
{
    auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(b[at + i])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}
void put16(std::string& b, size_t at, uint32_t v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}
void put32(std::string& b, size_t at, uint32_t v)
{
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}

std::string noise(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text;
    const char* words[] = {"map ", "levelshot ", "\x01\xff", "arena\n", "q3dm17 "};
    while (text.size() < size)
        text += random() % 4 == 0 ? std::string(1, char(random())) : words[random() % 5];
    text.resize(size);
    return text;
}

const std::vector<ZipEntrySpec> kEntries = {
    {"maps/oa_dm1.bsp", noise(70000, 1), true},
    {"levelshots/oa_dm1.jpg", noise(3000, 2), false},
    {"scripts/arenas.txt", "{ map oa_dm1 }", true},
    {"empty.txt", "", false},
    {"empty-deflated.txt", "", true},
    {"Scripts/Mixed Case.arena", noise(300, 3), true},
};

// Rewrites the fields of entry `index` in its directory record (and, with `local`, in its
// local header too): the CRC and the sizes, where a field given as -1 is kept.
std::string patched(std::string bytes, size_t index, int64_t uncompressed, int64_t compressed,
                    bool local)
{
    size_t record = zipLayout(bytes).entryOffsets.at(index);
    size_t header = get32(bytes, record + 42);
    for (size_t at : {record + 24, local ? header + 22 : std::string::npos})
        if (at != std::string::npos && uncompressed >= 0)
            put32(bytes, at, uint32_t(uncompressed));
    for (size_t at : {record + 20, local ? header + 18 : std::string::npos})
        if (at != std::string::npos && compressed >= 0)
            put32(bytes, at, uint32_t(compressed));
    return bytes;
}

// ---- the bytes written, as minizip reads them, for every entry of archives of every layout --

struct LayoutCase {
    const char* what;
    std::string bytes;
    // Debian's minizip leaves the sizes marked 0xffffffff as they are when a zip64 extra field
    // holds them and then cannot open the entry; there the written data is the reference.
    bool minizipReads = true;
};

class EntryLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(EntryLayoutTest, ReadsEveryEntry)
{
    const LayoutCase& c = GetParam();
    TempDir dir;
    std::string path = dir.write("a.pk3", c.bytes);
    for (const ZipEntrySpec& entry : kEntries) {
        std::optional<std::string> minizip = minizipEntry(path, entry.name);
        ASSERT_EQ(minizip.has_value(), c.minizipReads) << c.what << ": " << entry.name;
        if (minizip) {
            ASSERT_TRUE(*minizip == entry.data);
        }
        std::string got = "old";
        EXPECT_EQ(ReadZipEntry(path, entry.name, 1u << 20, got), ZipEntryStatus::Read)
            << c.what << ": " << entry.name;
        EXPECT_TRUE(got == entry.data) << c.what << ": " << entry.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, EntryLayoutTest,
    ::testing::Values(LayoutCase{"as minizip writes it", zipBytes(kEntries)},
                      LayoutCase{"with a comment", zipBytes(kEntries, "a comment")},
                      LayoutCase{"data before the archive",
                                 std::string(777, 'S') + zipBytes(kEntries)},
                      LayoutCase{"zip64 end records", toZip64(zipBytes(kEntries), false)},
                      LayoutCase{"zip64 sizes and offsets in extra fields",
                                 toZip64(zipBytes(kEntries), true), false}),
    CaseName());

// ---- what is refused, and that minizip does not read it either -----------------------------

const std::string kBomb = std::string(32u << 20, '\0'); // deflates to a few KiB

struct RefusalCase {
    const char* what;
    std::string bytes;
    std::string entry;
    ZipEntryStatus status;
    bool minizipReadsIt; // the cap is this reader's own: minizip reads any size
};

class EntryRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(EntryRefusalTest, RefusesWithNothingRead)
{
    const RefusalCase& c = GetParam();
    TempDir dir;
    std::string path = dir.write("a.pk3", c.bytes);
    std::string got = "old";
    EXPECT_EQ(ReadZipEntry(path, c.entry, 8u << 20, got), c.status) << c.what;
    EXPECT_TRUE(got.empty()) << c.what;
    EXPECT_EQ(minizipEntry(path, c.entry).has_value(), c.minizipReadsIt) << c.what;
}

std::string withByteChanged(std::string bytes, size_t at)
{
    bytes[at] = char(bytes[at] ^ 0x55);
    return bytes;
}

const std::string kArchive = zipBytes(kEntries);
const size_t kStoredData = get32(kArchive, zipLayout(kArchive).entryOffsets[1] + 42) + 30 +
                           std::string("levelshots/oa_dm1.jpg").size();

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryRefusalTest,
    ::testing::Values(
        RefusalCase{"no such entry", kArchive, "maps/none.bsp", ZipEntryStatus::NotFound, false},
        RefusalCase{"names compared as stored", kArchive, "MAPS/OA_DM1.BSP",
                    ZipEntryStatus::NotFound, false},
        RefusalCase{"no archive", "not a zip at all", "x", ZipEntryStatus::NoArchive, false},
        RefusalCase{"a stored entry with a changed byte", withByteChanged(kArchive, kStoredData),
                    "levelshots/oa_dm1.jpg", ZipEntryStatus::BadCrc, false},
        RefusalCase{"deflated data that says it is shorter", patched(kArchive, 0, 1000, -1, true),
                    "maps/oa_dm1.bsp", ZipEntryStatus::Damaged, false},
        RefusalCase{"deflated data that says it is longer", patched(kArchive, 0, 90000, -1, true),
                    "maps/oa_dm1.bsp", ZipEntryStatus::Damaged, false},
        RefusalCase{"compressed data cut short", patched(kArchive, 0, -1, 100, true),
                    "maps/oa_dm1.bsp", ZipEntryStatus::Damaged, false},
        RefusalCase{"stored sizes that disagree", patched(kArchive, 1, 2000, -1, true),
                    "levelshots/oa_dm1.jpg", ZipEntryStatus::Damaged, false},
        RefusalCase{"a stored entry running past the end of the file",
                    patched(kArchive, 1, 3u << 20, 3u << 20, true), "levelshots/oa_dm1.jpg",
                    ZipEntryStatus::Damaged, false},
        RefusalCase{
            "a broken local header",
            withByteChanged(kArchive, get32(kArchive, zipLayout(kArchive).entryOffsets[2] + 42)),
            "scripts/arenas.txt", ZipEntryStatus::Damaged, false},
        RefusalCase{"a bomb that says how large it is", zipBytes({{"bomb", kBomb, true}}), "bomb",
                    ZipEntryStatus::TooLarge, true},
        RefusalCase{"a bomb that says it is small",
                    patched(zipBytes({{"bomb", kBomb, true}}), 0, 4096, -1, true), "bomb",
                    ZipEntryStatus::Damaged, false}),
    CaseName());

TEST(ZipEntry, RefusesEncryptedEntriesAndUnknownMethods)
{
    TempDir dir;
    std::string encrypted = kArchive;
    size_t record = zipLayout(kArchive).entryOffsets[2];
    put16(encrypted, record + 8, 1);
    std::string imploded = kArchive;
    put16(imploded, record + 10, 6);
    put16(imploded, get32(kArchive, record + 42) + 8, 6);
    std::string got;
    EXPECT_EQ(ReadZipEntry(dir.write("e.pk3", encrypted), "scripts/arenas.txt", 1024, got),
              ZipEntryStatus::Unsupported);
    EXPECT_EQ(ReadZipEntry(dir.write("i.pk3", imploded), "scripts/arenas.txt", 1024, got),
              ZipEntryStatus::Unsupported);
}

TEST(ZipEntry, TheCapCountsTheDeclaredSize)
{
    TempDir dir;
    std::string path = dir.write("a.pk3", kArchive);
    std::string got;
    EXPECT_EQ(ReadZipEntry(path, "maps/oa_dm1.bsp", 69999, got), ZipEntryStatus::TooLarge);
    EXPECT_EQ(ReadZipEntry(path, "maps/oa_dm1.bsp", 70000, got), ZipEntryStatus::Read);
    EXPECT_EQ(got.size(), 70000u);
}

// ---- OpenArena's own archives, where the game is installed --------------------------------

TEST(ZipEntry, SameAsMinizipOnOpenArenasArchives)
{
    const std::string base = "/usr/share/games/openarena/baseoa";
    if (!std::filesystem::is_directory(base))
        GTEST_SKIP() << "OpenArena's data is not installed";
    size_t compared = 0;
    for (const char* pak : {"pak0.pk3", "pak1-maps.pk3", "pak6-patch088.pk3"}) {
        std::string path = base + "/" + pak;
        std::vector<std::string> names = minizipNames(path);
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            bool wanted =
                i % 97 == 0 || name.starts_with("levelshots/o") || name.starts_with("scripts/");
            if (!wanted || name.back() == '/')
                continue;
            std::optional<std::string> expected = minizipEntry(path, name);
            std::string got;
            ZipEntryStatus status = ReadZipEntry(path, name, 64u << 20, got);
            ASSERT_EQ(status == ZipEntryStatus::Read, expected.has_value()) << pak << " " << name;
            if (expected) {
                EXPECT_TRUE(got == *expected) << pak << " " << name;
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 50u);
}

} // namespace

#include "content/map_index.h"

#include "platform/ascii.h"
#include "support/case_name.h"
#include "support/temp_dir.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A file of a generated game: "<place>/<path>", where a path ending in ".pk3/<entry>" puts the
// entry into that archive. Places: "install" and "home".
struct FileSpec {
    std::string where;
    std::string content = "x";
};

struct Game {
    TempDir dir;
    GameLayout layout;

    explicit Game(const std::vector<FileSpec>& files)
    {
        layout.installPath = dir.makeDir("install");
        layout.baseDir = "baseq3";
        layout.homes = {dir.makeDir("home")};
        std::map<std::string, std::vector<ZipEntrySpec>> archives;
        for (const FileSpec& file : files) {
            size_t pk3 = file.where.find(".pk3/");
            if (pk3 == std::string::npos)
                dir.write(file.where, file.content);
            else
                archives[file.where.substr(0, pk3 + 4)].push_back(
                    {file.where.substr(pk3 + 5), file.content, true});
        }
        for (const auto& [archive, entries] : archives)
            dir.write(archive, zipBytes(entries));
    }
    // A source as "<place>/<path>" or "<place>/<archive>.pk3/<entry>".
    std::string where(const GameFileSource& source) const
    {
        std::string full =
            source.inArchive() ? source.archivePath + "/" + source.entry : source.path;
        return full.substr(dir.path().size() + 1);
    }
};

struct CopyCase {
    const char* what;
    std::vector<FileSpec> files;
    std::string mod;
    std::vector<std::string> copies; // of map "a", the played one first
};

class EngineCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(EngineCopyTest, PlaysTheCopyTheEngineFindsFirst)
{
    const CopyCase& c = GetParam();
    Game game(c.files);
    std::vector<MapIndexEntry> index = BuildMapIndex(game.layout, c.mod);
    ASSERT_EQ(index.size(), 1u) << c.what;
    EXPECT_EQ(platform::lowerCopy(index[0].name), "a") << c.what;
    std::vector<std::string> copies;
    for (const GameFileSource& copy : index[0].copies)
        copies.push_back(game.where(copy));
    ASSERT_LT(index[0].playedCopy, copies.size());
    EXPECT_EQ(copies[index[0].playedCopy], c.copies.front()) << c.what;
    std::sort(copies.begin(), copies.end());
    std::vector<std::string> expected = c.copies;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copies, expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, EngineCopyTest,
    ::testing::Values(
        CopyCase{"a later archive name wins",
                 {{"install/baseq3/pak0.pk3/maps/a.bsp"}, {"install/baseq3/pak1.pk3/maps/a.bsp"}},
                 "",
                 {"install/baseq3/pak1.pk3/maps/a.bsp", "install/baseq3/pak0.pk3/maps/a.bsp"}},
        CopyCase{"archive names sort without case",
                 {{"install/baseq3/Pak1.pk3/maps/a.bsp"}, {"install/baseq3/pak0.pk3/maps/a.bsp"}},
                 "",
                 {"install/baseq3/Pak1.pk3/maps/a.bsp", "install/baseq3/pak0.pk3/maps/a.bsp"}},
        CopyCase{"the home wins over the install",
                 {{"install/baseq3/zzz.pk3/maps/a.bsp"}, {"home/baseq3/aaa.pk3/maps/a.bsp"}},
                 "",
                 {"home/baseq3/aaa.pk3/maps/a.bsp", "install/baseq3/zzz.pk3/maps/a.bsp"}},
        CopyCase{"loose files before the folder's archives",
                 {{"install/baseq3/zzz.pk3/maps/a.bsp"}, {"install/baseq3/maps/a.bsp"}},
                 "",
                 {"install/baseq3/maps/a.bsp", "install/baseq3/zzz.pk3/maps/a.bsp"}},
        CopyCase{"the mod before the base",
                 {{"home/baseq3/maps/a.bsp"}, {"install/mymod/pak0.pk3/maps/A.bsp"}},
                 "mymod",
                 {"install/mymod/pak0.pk3/maps/A.bsp", "home/baseq3/maps/a.bsp"}},
        CopyCase{"another mod's maps are not listed",
                 {{"install/baseq3/maps/a.bsp"}, {"install/othermod/maps/b.bsp"}},
                 "",
                 {"install/baseq3/maps/a.bsp"}},
        CopyCase{"only maps/<name>.bsp counts",
                 {{"install/baseq3/p.pk3/maps/a.bsp"},
                  {"install/baseq3/p.pk3/maps/sub/b.bsp"},
                  {"install/baseq3/p.pk3/c.bsp"},
                  {"install/baseq3/p.pk3/maps/a.aas"}},
                 "",
                 {"install/baseq3/p.pk3/maps/a.bsp"}}),
    CaseName());

TEST(MapIndex, FindsTheLevelshotAndTheRecordTheEngineUses)
{
    Game game({{"install/baseq3/pak0.pk3/maps/a.bsp"},
               {"install/baseq3/pak0.pk3/maps/b.bsp"},
               {"install/baseq3/pak0.pk3/maps/c.bsp"},
               {"install/baseq3/pak0.pk3/levelshots/a.jpg", "old jpeg"},
               {"install/baseq3/pak0.pk3/levelshots/b.tga", "targa"},
               {"install/baseq3/pak1.pk3/levelshots/a.jpg", "new jpeg"},
               {"install/baseq3/pak1.pk3/levelshots/a.tga", "new targa"},
               {"install/baseq3/pak1.pk3/levelshots/c.jpg", "c jpeg"},
               {"install/baseq3/pak0.pk3/scripts/arenas.txt",
                "{ map a longname \"Old A\" } { map b longname B }"},
               {"install/baseq3/pak1.pk3/scripts/arenas.txt", "{ map a longname \"New A\" }"},
               {"install/baseq3/pak1.pk3/scripts/x.arena", "{ map a longname \"Later\" }"},
               {"install/baseq3/pak1.pk3/scripts/c.arena",
                "{ map c longname \"^1C\" fraglimit 5 type \"FFA ctf\" }"},
               {"home/baseq3/scripts/huge.arena", std::string(5u << 20, ' ') + "{ map c }"}});
    std::vector<MapIndexEntry> index = BuildMapIndex(game.layout, "");
    ASSERT_EQ(index.size(), 3u);
    std::string picture;
    ASSERT_TRUE(index[0].levelshot);
    EXPECT_TRUE(ReadGameFile(*index[0].levelshot, picture));
    EXPECT_EQ(picture, "new targa"); // a TGA anywhere wins over the JPEG
    ASSERT_TRUE(index[1].levelshot);
    EXPECT_EQ(game.where(*index[1].levelshot), "install/baseq3/pak0.pk3/levelshots/b.tga");
    ASSERT_TRUE(index[2].levelshot);
    EXPECT_EQ(game.where(*index[2].levelshot), "install/baseq3/pak1.pk3/levelshots/c.jpg");
    // The engine reads the first scripts/arenas.txt only (pak0's, with b's record, is hidden),
    // then the .arena files, the huge one not at all; a map's first record wins.
    ASSERT_TRUE(index[0].arena);
    EXPECT_EQ(index[0].arena->longName, "New A");
    EXPECT_FALSE(index[1].arena);
    ASSERT_TRUE(index[2].arena);
    EXPECT_EQ(index[2].arena->longName, "C");
    EXPECT_EQ(index[2].arena->types, (std::vector<std::string>{"ffa", "ctf"}));
    EXPECT_EQ(index[2].arena->fragLimit, 5);
}

TEST(MapIndex, ReadGameFileKeepsToItsCap)
{
    TempDir dir;
    std::string out = "old";
    EXPECT_TRUE(ReadGameFile({"", "", dir.write("f", "12345")}, out, 5));
    EXPECT_EQ(out, "12345");
    EXPECT_FALSE(ReadGameFile({"", "", dir.file("f")}, out, 4));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(ReadGameFile({"", "", dir.file("missing")}, out));
    std::string archive = dir.write("p.pk3", zipBytes({{"e", "12345", true}}));
    EXPECT_TRUE(ReadGameFile({archive, "e", archive + "/e"}, out, 5));
    EXPECT_EQ(out, "12345");
    EXPECT_FALSE(ReadGameFile({archive, "e", archive + "/e"}, out, 4));
    EXPECT_TRUE(out.empty());
}

TEST(MapIndex, OpenArenasMaps)
{
    const std::string install = "/usr/share/games/openarena";
    if (!std::filesystem::is_directory(install + "/baseoa"))
        GTEST_SKIP() << "OpenArena's data is not installed";
    TempDir home;
    GameLayout layout{install, "baseoa", {home.path()}};
    std::vector<MapIndexEntry> index = BuildMapIndex(layout, "");
    EXPECT_GT(index.size(), 40u);
    auto find = [&](const std::string& name) {
        auto it = std::find_if(index.begin(), index.end(),
                               [&](const MapIndexEntry& e) { return e.name == name; });
        return it == index.end() ? nullptr : &*it;
    };
    const MapIndexEntry* aggressor = find("aggressor");
    ASSERT_TRUE(aggressor);
    EXPECT_EQ(std::count_if(index.begin(), index.end(),
                            [](const MapIndexEntry& e) { return e.name == "aggressor"; }),
              1);
    ASSERT_EQ(aggressor->copies.size(), 2u);
    EXPECT_EQ(aggressor->copies[aggressor->playedCopy].archivePath,
              install + "/baseoa/pak6-patch088.pk3");
    ASSERT_TRUE(aggressor->levelshot);
    EXPECT_EQ(aggressor->levelshot->archivePath, install + "/baseoa/pak6-patch088.pk3");

    const MapIndexEntry* dm1 = find("oa_dm1");
    ASSERT_TRUE(dm1 && dm1->arena && dm1->levelshot);
    EXPECT_FALSE(dm1->arena->longName.empty());
    EXPECT_FALSE(dm1->arena->types.empty());
    std::string picture;
    EXPECT_TRUE(ReadGameFile(*dm1->levelshot, picture));
    EXPECT_EQ(picture.substr(0, 2), "\xff\xd8"); // a JPEG
}

} // namespace

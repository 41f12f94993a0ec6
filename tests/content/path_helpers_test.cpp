#include "content/path_helpers.h"

#include "support/case_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

struct CutCase {
    const char* function;
    std::string (*cut)(std::string_view);
    const char* input;
    const char* expected;
};

std::string dirPartBackslash(std::string_view text)
{
    return GetDirPart(text, '\\');
}
std::string afterLastSlash(std::string_view text)
{
    return GetAfterLast(text, '/');
}
std::string afterLastBackslash(std::string_view text)
{
    return GetAfterLast(text, '\\');
}
std::string afterLastDot(std::string_view text)
{
    return GetAfterLast(text, '.');
}

class CutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTest, CutsAtTheLastOccurrence)
{
    const CutCase& c = GetParam();
    EXPECT_EQ(c.cut(c.input), c.expected) << c.function << "(\"" << c.input << "\")";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutTest,
    ::testing::Values(
        CutCase{"GetDirPart", dirPartBackslash, "BASEQ3\\Maps\\q3dm1.bsp", "BASEQ3\\Maps\\"},
        CutCase{"GetDirPart", dirPartBackslash, "q3dm1.bsp", "q3dm1.bsp"},
        CutCase{"GetDirPart", dirPartBackslash, "\\maps", "\\maps"},
        CutCase{"GetDirPart", dirPartBackslash, "/home/joe/q3/baseq3", "/home/joe/q3/"},
        CutCase{"GetDirPart", dirPartBackslash, "C:\\games/q3\\x", "C:\\games/q3\\"},
        CutCase{"StripExtension", StripExtension, "q3dm1.bsp", "q3dm1"},
        CutCase{"StripExtension", StripExtension, "archive.v2.pk3", "archive.v2"},
        CutCase{"StripExtension", StripExtension, ".cfg", ".cfg"},
        CutCase{"StripExtension", StripExtension, "README", "README"},
        CutCase{"GetAfterLast", afterLastSlash, "maps/q3dm1", "q3dm1"},
        CutCase{"GetAfterLast", afterLastSlash, "/q3dm1", "/q3dm1"},
        CutCase{"GetAfterLast", afterLastSlash, "q3dm1", "q3dm1"},
        CutCase{"GetAfterLast", afterLastBackslash, "/home/joe/demo1.dm3", "demo1.dm3"},
        CutCase{"GetAfterLast", afterLastDot, "a.b.c", "c"},
        CutCase{"GetExtension", GetExtension, "autoexec.cfg", ".cfg"},
        CutCase{"GetExtension", GetExtension, "README", ""},
        CutCase{"GetExtension", GetExtension, ".bashrc", ""},
        CutCase{"GetExtension", GetExtension, "pak0.PK3", ".PK3"},
        CutCase{"AddBackslash", AddBackslash, "baseq3", "baseq3\\"},
        CutCase{"AddBackslash", AddBackslash, "baseq3\\", "baseq3\\"},
        CutCase{"AddBackslash", AddBackslash, "/home/joe/q3/", "/home/joe/q3/"},
        CutCase{"AddBackslash", AddBackslash, "", "\\"},
        CutCase{"UpperCopy", UpperCopy, "BaseQ3\\maps", "BASEQ3\\MAPS"}));

class FilesTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(FilesTest, FileExistsForFilesAndFoldersWithOrWithoutOneSeparator)
{
    dir.write("baseq3/maps/q3dm1.bsp", "x");
    for (std::string path : {"baseq3", "baseq3\\", "baseq3/", "BASEQ3\\MAPS\\Q3DM1.BSP"})
        EXPECT_TRUE(FileExists(dir.path() + "/" + path)) << path;
    EXPECT_FALSE(FileExists(dir.path() + "/baseq3/demos"));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(FilesTest, ListFilesSkipsFoldersAndStripsByLength)
{
    dir.write("maps/b.BSP", "");
    dir.write("maps/a.bsp", "");
    dir.write("maps/readme.txt", "");
    dir.makeDir("maps/c.bsp");
    std::vector<std::string> names{"earlier"};
    ListFiles(dir.file("MAPS"), ".bsp", names, true, false);
    EXPECT_EQ(names, (std::vector<std::string>{"earlier", "a", "b"}));
}

TEST_F(FilesTest, ListFilesPrependsTheFolder)
{
    dir.write("baseq3/autoexec.cfg", "");
    std::vector<std::string> names;
    ListFiles(dir.file("baseq3"), ".cfg", names, false, true);
    EXPECT_EQ(names, (std::vector<std::string>{dir.file("baseq3") + "\\autoexec.cfg"}));
    EXPECT_TRUE(FileExists(names[0]));
}

TEST_F(FilesTest, ListFilesStarDotStarTakesNamesWithoutADot)
{
    dir.write("docs/README", "");
    dir.write("docs/manual.txt", "");
    std::vector<std::string> names;
    ListFiles(dir.file("docs"), ".*", names, false, false);
    EXPECT_EQ(names, (std::vector<std::string>{"README", "manual.txt"}));
}

struct VariantFilesCase {
    const char* what;
    std::vector<const char*> onDisk; // a name ending in '/' is a folder
    const char* folder;
    const char* extension;
    std::vector<const char*> expected;
};

class VariantFilesTest : public FilesTest,
                         public ::testing::WithParamInterface<VariantFilesCase> {};

TEST_P(VariantFilesTest, ListsEverySpellingOfTheFolderOnce)
{
    const VariantFilesCase& c = GetParam();
    for (std::string name : c.onDisk) {
        if (name.back() == '/')
            dir.makeDir(name.substr(0, name.size() - 1));
        else
            dir.write(name, "");
    }
    std::vector<std::string> names{"earlier"};
    ListFilesInVariants(dir.path(), c.folder, c.extension, names, true);
    std::vector<std::string> expected{"earlier"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(names, expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariantFilesTest,
    ::testing::Values(VariantFilesCase{"maps behind an empty Maps",
                                       {"baseq3/Maps/", "baseq3/maps/q3dm1.bsp",
                                        "baseq3/maps/q3dm1.aas", "baseq3/maps/Q3DM2.BSP"},
                                       "baseq3\\maps",
                                       ".bsp",
                                       {"Q3DM2", "q3dm1"}},
                      VariantFilesCase{"demos behind an empty Demos",
                                       {"baseq3/Demos/", "baseq3/demos/duel.dm3"},
                                       "baseq3\\demos",
                                       ".dm3",
                                       {"duel"}},
                      VariantFilesCase{"maps behind an empty BaseQ3",
                                       {"BaseQ3/maps/", "baseq3/maps/q3dm1.bsp"},
                                       "baseq3\\maps",
                                       ".bsp",
                                       {"q3dm1"}},
                      VariantFilesCase{"a map in both spellings once, the others of each",
                                       {"baseq3/maps/q3dm1.bsp", "baseq3/Maps/q3dm1.bsp",
                                        "baseq3/Maps/extra.bsp", "BaseQ3/maps/ctf1.bsp"},
                                       "baseq3\\maps",
                                       ".bsp",
                                       {"ctf1", "extra", "q3dm1"}},
                      VariantFilesCase{"folders are skipped in every spelling",
                                       {"baseq3/maps/a.bsp", "baseq3/Maps/sub.bsp/"},
                                       "baseq3/maps",
                                       ".bsp",
                                       {"a"}}),
    CaseName());

TEST_F(FilesTest, ListFilesOfAMissingFolderAddsNothing)
{
    std::vector<std::string> names;
    ListFiles(dir.file("nothing"), ".bsp", names, true, true);
    EXPECT_TRUE(names.empty());
}

// ---- names merged from several folders ------------------------------------------------------

struct MergeCase {
    const char* what;
    std::vector<std::vector<std::string>> folders; // added in this order
    std::vector<std::string> expected;
};

class FolderNamesTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(FolderNamesTest, LaterFoldersAddOnlyNamesNoFolderBeforeGave)
{
    FolderNames names;
    for (const std::vector<std::string>& folder : GetParam().folders)
        names.Add(folder);
    EXPECT_EQ(names.Take(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Merge, FolderNamesTest,
    ::testing::Values(
        MergeCase{"one folder keeps its own twins", {{"b", "a", "A", "a"}}, {"b", "a", "A", "a"}},
        MergeCase{"a home's names in another case are left out",
                  {{"q3dm1", "Ctf1"}, {"Q3DM1", "ctf1", "extra"}},
                  {"q3dm1", "Ctf1", "extra"}},
        MergeCase{"empty folders before and between change nothing",
                  {{}, {"a", "a"}, {}, {"A", "b"}, {"B", "c"}},
                  {"a", "a", "b", "c"}},
        MergeCase{
            "a later folder's twins go in together", {{"a"}, {"b", "B"}, {"b"}}, {"a", "b", "B"}}),
    CaseName());

} // namespace

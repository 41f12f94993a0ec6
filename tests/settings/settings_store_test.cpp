#include "platform/file_io.h"
#include "settings/settings_store.h"

#include "support/temp_dir.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string folder = dir.file("config/Kroveth");
    SettingsStore store{folder, "kroveth.ini"};

    std::string put(std::string_view name, std::string_view content)
    {
        return dir.write("config/Kroveth/" + std::string(name), content);
    }
    std::string content(std::string_view name)
    {
        return dir.read("config/Kroveth/" + std::string(name));
    }
};

// ---- reading ---------------------------------------------------------------------------------

struct ReadCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
};

class ReadSettingTest : public SettingsStoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadSettingTest, ReadsAsTheProfileFunctionsDo)
{
    const ReadCase& c = GetParam();
    put("test.ini", c.file);
    EXPECT_EQ(store.ReadSetting(c.key, "DEFAULT", c.section, "test.ini"), c.expected) << c.what;
}

const std::string kLong(5000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSettingTest,
    ::testing::Values(
        ReadCase{"plain", "[S]\r\na=1\r\n", "S", "a", "1"},
        ReadCase{"blanks around the value", "[S]\r\na =  x y \t\r\n", "S", "a", "x y"},
        ReadCase{"one pair of double quotes", "[S]\r\na=\" x \"\r\n", "S", "a", " x "},
        ReadCase{"one pair of single quotes", "[S]\r\na='y'\r\n", "S", "a", "y"},
        ReadCase{"only one pair goes", "[S]\r\na=\"\"x\"\"\r\n", "S", "a", "\"x\""},
        ReadCase{"unmatched quotes stay", "[S]\r\na=\"x'\r\n", "S", "a", "\"x'"},
        ReadCase{"a lone quote stays", "[S]\r\na=\"\r\n", "S", "a", "\""},
        ReadCase{"section and key without case", "[settings]\r\nKEY=v\r\n", "Settings", "key", "v"},
        ReadCase{"first key wins", "[S]\r\na=1\r\na=2\r\n", "S", "a", "1"},
        ReadCase{"first section wins", "[S]\r\na=1\r\n[s]\r\nb=3\r\n", "S", "b", "DEFAULT"},
        ReadCase{"value after the first equals sign", "[S]\r\na=b=c\r\n", "S", "a", "b=c"},
        ReadCase{"LF line ends", "[S]\na=1\nb=2\n", "S", "b", "2"},
        ReadCase{"last line without an end", "[S]\r\na=1", "S", "a", "1"},
        ReadCase{"byte-order mark", "\xEF\xBB\xBF[S]\r\na=1\r\n", "S", "a", "1"},
        ReadCase{"blanks around the section name", "  [ S ]  ; note\r\na=1\r\n", "S", "a", "1"},
        ReadCase{"missing key", "[S]\r\na=1\r\n", "S", "b", "DEFAULT"},
        ReadCase{"missing section", "[S]\r\na=1\r\n", "T", "a", "DEFAULT"},
        ReadCase{"key before any section", "a=1\r\n[S]\r\n", "S", "a", "DEFAULT"},
        ReadCase{"comment line", "[S]\r\n;a=1\r\n", "S", "a", "DEFAULT"},
        ReadCase{"empty value is not the default", "[S]\r\na=\r\n", "S", "a", ""},
        ReadCase{"a bracket without its end is no section", "[S]\r\n[unterminated\r\na=1\r\n", "S",
                 "a", "1"},
        ReadCase{"nor a section of its own", "[unterminated\r\na=1\r\n", "unterminated", "a",
                 "DEFAULT"},
        ReadCase{"bytes kept verbatim", "[S]\r\na=caf\xC3\xA9 \xE9\x01\r\n", "S", "a",
                 "caf\xC3\xA9 \xE9\x01"},
        ReadCase{"cut to 4095 characters", "[S]\r\na=" + kLong + "\r\n", "S", "a",
                 std::string(4095, 'x')}),
    CaseName());

TEST_F(SettingsStoreTest, MissingFileGivesTheDefault)
{
    EXPECT_EQ(store.ReadSetting("a", "d", "S", "absent.ini"), "d");
    EXPECT_EQ(store.ReadSettingInt("a", 7, "S", "absent.ini"), 7);
    EXPECT_FALSE(std::filesystem::exists(folder)) << "reading creates nothing";
}

TEST_F(SettingsStoreTest, ReadingScopeReadsAFileOnceUntilAWrite)
{
    put("p.ini", "[S]\r\na=1\r\nb=2\r\n");
    {
        SettingsStore::ReadingScope outer(store);
        EXPECT_EQ(store.ReadSetting("a", "", "S", "p.ini"), "1");
        put("p.ini", "[S]\r\na=9\r\nb=8\r\n"); // behind the store's back
        {
            SettingsStore::ReadingScope inner(store);
            EXPECT_EQ(store.ReadSettingInt("b", 0, "S", "p.ini"), 2) << "the first reading serves";
        }
        EXPECT_EQ(store.ReadSetting("a", "", "S", "p.ini"), "1") << "until the outer scope ends";
        store.WriteSetting("c", "3", "S", "p.ini");
        EXPECT_EQ(store.ReadSetting("a", "", "S", "p.ini"), "9") << "a write reads afresh";
        EXPECT_EQ(store.ReadSetting("c", "", "S", "p.ini"), "3");
        EXPECT_EQ(store.ReadSetting("a", "d", "S", "absent.ini"), "d");
        put("absent.ini", "[S]\r\na=5\r\n");
        EXPECT_EQ(store.ReadSetting("a", "d", "S", "absent.ini"), "d") << "a missing file too";
    }
    EXPECT_EQ(store.ReadSetting("a", "d", "S", "absent.ini"), "5") << "no scope: every read reads";
}

TEST_F(SettingsStoreTest, LongDefaultIsCutLikeAValue)
{
    EXPECT_EQ(store.ReadSetting("a", kLong, "S", "absent.ini").size(), 4095u);
}

struct IntCase {
    const char* value;
    int expected;
};

class ReadSettingIntTest : public SettingsStoreTest,
                           public ::testing::WithParamInterface<IntCase> {};

TEST_P(ReadSettingIntTest, LeadingDecimalNumber)
{
    put("test.ini", std::string("[S]\r\nn=") + GetParam().value + "\r\n");
    EXPECT_EQ(store.ReadSettingInt("n", 42, "S", "test.ini"), GetParam().expected)
        << "value '" << GetParam().value << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSettingIntTest,
    ::testing::Values(IntCase{"-1", -1}, IntCase{"12abc", 12}, IntCase{"abc", 0}, IntCase{"", 42},
                      IntCase{"  7  ", 7}, IntCase{"\"5\"", 5}, IntCase{"-", 0}, IntCase{"--3", 0},
                      IntCase{"99999999999", INT_MAX}, IntCase{"-99999999999", INT_MIN},
                      IntCase{"2147483647", INT_MAX}, IntCase{"-2147483648", INT_MIN}));

TEST_F(SettingsStoreTest, MissingIntKeyGivesTheDefault)
{
    put("test.ini", "[S]\r\n");
    EXPECT_EQ(store.ReadSettingInt("n", -5, "S", "test.ini"), -5);
}

// ---- writing: where lines go -----------------------------------------------------------------

struct WriteCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

class WriteSettingTest : public SettingsStoreTest,
                         public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteSettingTest, ChangesOnlyWhatItMust)
{
    const WriteCase& c = GetParam();
    put("test.ini", c.before);
    store.WriteSetting(c.key, c.value, c.section, "test.ini");
    EXPECT_FALSE(store.lastWriteFailed()) << c.what;
    EXPECT_EQ(content("test.ini"), c.after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteSettingTest,
    ::testing::Values(
        WriteCase{"replaced where it stands", "[S]\r\na=1\r\nb=2\r\n", "S", "a", "9",
                  "[S]\r\na=9\r\nb=2\r\n"},
        WriteCase{"the file's spelling of the key stays", "[S]\r\nKey = 1\r\n", "s", "key", "9",
                  "[S]\r\nKey =9\r\n"},
        WriteCase{"new key at the end of its section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "z",
                  "3", "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        WriteCase{"new key in a section with only its header", "[A]\r\n[B]\r\n", "A", "z", "3",
                  "[A]\r\nz=3\r\n[B]\r\n"},
        WriteCase{"new section at the end", "[A]\r\nx=1\r\n", "B", "y", "2",
                  "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        WriteCase{"new section in an empty file", "", "B", "y", "2", "[B]\r\ny=2\r\n"},
        WriteCase{"only the first matching key changes", "[S]\r\na=1\r\na=2\r\n", "S", "a", "9",
                  "[S]\r\na=9\r\na=2\r\n"},
        WriteCase{"comments and unknown lines survive, LF becomes CR LF",
                  "; note\nnoise line\n[S]\na=1\n  ; indented\n", "S", "a", "2",
                  "; note\r\nnoise line\r\n[S]\r\na=2\r\n  ; indented\r\n"},
        WriteCase{"last line without an end", "[S]\r\na=1", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n"},
        WriteCase{"byte-order mark kept", "\xEF\xBB\xBF[S]\r\na=1\r\n", "S", "a", "2",
                  "\xEF\xBB\xBF[S]\r\na=2\r\n"},
        WriteCase{"a line break in a value becomes blanks", "[S]\r\n", "S", "a",
                  "x\r\n[Evil]\r\nb=1", "[S]\r\na=x  [Evil]  b=1\r\n"}),
    CaseName());

TEST_F(SettingsStoreTest, NulInAValueBecomesABlank)
{
    store.WriteSetting("a", std::string("x\0y", 3), "S", "test.ini");
    EXPECT_EQ(store.ReadSetting("a", "", "S", "test.ini"), "x y");
}

TEST_F(SettingsStoreTest, MissingFileAndFolderAreCreated)
{
    store.WriteSettingInt("n", -1, "Settings", "new.ini");
    EXPECT_FALSE(store.lastWriteFailed());
    EXPECT_EQ(content("new.ini"), "[Settings]\r\nn=-1\r\n");
    EXPECT_EQ(store.ReadSettingInt("n", 0, "Settings", "new.ini"), -1);
}

// Values that a plain write would not give back: quotes at both ends would be taken off.
class RoundTripTest : public SettingsStoreTest,
                      public ::testing::WithParamInterface<std::string> {};

TEST_P(RoundTripTest, ValueReadsBackAsWritten)
{
    store.WriteSetting("a", GetParam(), "S", "test.ini");
    EXPECT_EQ(store.ReadSetting("a", "DEFAULT", "S", "test.ini"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Values, RoundTripTest,
                         ::testing::Values("plain", "\"quoted\"", "'single'", "\"\"", "''",
                                           " \"blank-wrapped\" ", "\"a\"b\"", "\"", "'x\"", "a=b",
                                           "[not a section]", "; not a comment",
                                           "+set fs_game \"mymod\" +map q3dm1"));

struct BadName {
    const char* what;
    const char* section;
    const char* key;
};

class UnwritableNameTest : public SettingsStoreTest,
                           public ::testing::WithParamInterface<BadName> {};

TEST_P(UnwritableNameTest, IsNotWrittenAndReportsTheFailure)
{
    const std::string before = "[S]\r\na=1\r\n";
    put("test.ini", before);
    store.WriteSetting(GetParam().key, "v", GetParam().section, "test.ini");
    EXPECT_TRUE(store.lastWriteFailed()) << GetParam().what;
    EXPECT_EQ(content("test.ini"), before) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableNameTest,
                         ::testing::Values(BadName{"key with =", "S", "a=b"},
                                           BadName{"section with ]", "S]x", "a"},
                                           BadName{"key with a line break", "S", "a\nb"},
                                           BadName{"section with a line break", "S\r\n[T", "a"},
                                           BadName{"key that starts a section", "S", "[T]"},
                                           BadName{"key that starts a comment", "S", ";a"},
                                           BadName{"empty key", "S", ""},
                                           BadName{"empty section", "", "a"}),
                         CaseName());

TEST_F(SettingsStoreTest, WriteFailureFlagsClearAndStick)
{
    store.WriteSetting("a=b", "v", "S", "test.ini");
    store.WriteSetting("a", "v", "S", "test.ini");
    EXPECT_FALSE(store.lastWriteFailed());
    EXPECT_TRUE(store.anyWriteFailed());
    store.clearWriteFailures();
    EXPECT_FALSE(store.anyWriteFailed());
}

// ---- writing: keeping the old file when the new one cannot be written --------------------------

TEST_F(SettingsStoreTest, FullDiskLeavesTheOldFileIntact)
{
    const std::string before = "[S]\r\na=1\r\n";
    std::string path = put("test.ini", before);
    // A file-size limit makes the kernel refuse the write as a full disk would, even for root.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    store.WriteSetting("a", std::string(1000, 'y'), "S", "test.ini");
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_TRUE(store.lastWriteFailed());
    EXPECT_EQ(content("test.ini"), before);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != ".Kroveth.lock") // the launchers' shared lock
            left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"test.ini"}) << "no temporary file is left behind";
}

TEST_F(SettingsStoreTest, ReadOnlyFileIsNotReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    std::string path = put("test.ini", "[S]\r\na=1\r\n");
    chmod(path.c_str(), 0444);
    store.WriteSetting("a", "2", "S", "test.ini");
    EXPECT_TRUE(store.lastWriteFailed());
    EXPECT_EQ(content("test.ini"), "[S]\r\na=1\r\n");
}

TEST_F(SettingsStoreTest, UnreadableFileIsNotReplaced)
{
    // A folder where the file should be cannot be read as a file, whoever we are.
    dir.makeDir("config/Kroveth/test.ini");
    store.WriteSetting("a", "2", "S", "test.ini");
    EXPECT_TRUE(store.lastWriteFailed());
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/test.ini"));
}

TEST_F(SettingsStoreTest, WriteKeepsPermissions)
{
    std::string path = put("test.ini", "[S]\r\na=1\r\n");
    chmod(path.c_str(), 0600);
    store.WriteSetting("a", "2", "S", "test.ini");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsStoreTest, SymbolicLinkStaysALink)
{
    std::string target = dir.write("elsewhere/real.ini", "[S]\r\na=1\r\n");
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(target, folder + "/test.ini");
    store.WriteSetting("a", "2", "S", "test.ini");
    EXPECT_FALSE(store.lastWriteFailed());
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/test.ini"));
    EXPECT_EQ(dir.read("elsewhere/real.ini"), "[S]\r\na=2\r\n");
}

TEST_F(SettingsStoreTest, MissingFolderOfAFullPathLosesTheWrite)
{
    std::string path = dir.file("no/such/folder/profile.kvp");
    store.WriteSetting("a", "1", "S", path);
    EXPECT_TRUE(store.lastWriteFailed());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// ---- which file a name means -----------------------------------------------------------------

TEST_F(SettingsStoreTest, BareNamesMatchWithoutCase)
{
    put("kroveth.ini", "[Settings]\r\na=1\r\n");
    EXPECT_EQ(store.ReadSetting("a", "", "Settings", "Kroveth.ini"), "1");
    store.WriteSetting("a", "2", "Settings", "KROVETH.INI");
    EXPECT_EQ(content("kroveth.ini"), "[Settings]\r\na=2\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "/KROVETH.INI"));
}

TEST_F(SettingsStoreTest, EmptyNameIsTheApplicationFile)
{
    store.WriteSetting("Q3Path", "/games/q3", "Settings", "");
    EXPECT_EQ(content("kroveth.ini"), "[Settings]\r\nQ3Path=/games/q3\r\n");
    EXPECT_EQ(store.ReadSetting("Q3Path", "", "Settings", ""), "/games/q3");
}

TEST_F(SettingsStoreTest, NameWithAFolderIsUsedAsItIs)
{
    std::string profile = dir.file("profiles/duel.kvp");
    dir.makeDir("profiles");
    store.WriteSetting("Map", "q3dm17", "Settings", profile);
    EXPECT_EQ(dir.read("profiles/duel.kvp"), "[Settings]\r\nMap=q3dm17\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// ---- lists -----------------------------------------------------------------------------------

std::vector<std::string> readList(SettingsStore& store, const char* file)
{
    std::vector<std::string> list;
    store.ReadStringList(list, "HostName", "General", file);
    return list;
}

using Names = std::vector<std::string>;

struct ListCase {
    const char* what;
    std::string section;
    Names expected;
};

class ReadListTest : public SettingsStoreTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ReadListTest, ReadsTheNumberedEntries)
{
    put("perm.ini", "[General]\r\n" + GetParam().section);
    EXPECT_EQ(readList(store, "perm.ini"), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadListTest,
    ::testing::Values(
        ListCase{"count missing", "HostName0=a\r\n", {}},
        ListCase{"count 0", "HostNameCount=0\r\nHostName0=a\r\n", {}},
        ListCase{"count negative", "HostNameCount=-2\r\nHostName0=a\r\n", {}},
        ListCase{"in order", "HostNameCount=2\r\nHostName1=b\r\nHostName0=a\r\n", {"a", "b"}},
        ListCase{"entry missing in the middle",
                 "HostNameCount=3\r\nHostName0=a\r\nHostName2=c\r\n",
                 {"a", "c"}},
        ListCase{"<not found> is never read back",
                 "HostNameCount=2\r\nHostName0=<not found>\r\nHostName1=b\r\n",
                 {"b"}},
        ListCase{"entries above the count are ignored",
                 "HostNameCount=1\r\nHostName0=a\r\nHostName1=b\r\n",
                 {"a"}},
        ListCase{"the single key beside the list",
                 "HostName=x\r\nHostNameCount=1\r\nHostName0=a\r\n",
                 {"a"}},
        ListCase{"keys without case, values as stored",
                 "hostnamecount=1\r\nHOSTNAME0=\"Quake Server\"\r\n",
                 {"Quake Server"}}),
    CaseName());

TEST_F(SettingsStoreTest, HugeCountReadsOnlyWhatIsThere)
{
    put("perm.ini", "[General]\r\nHostNameCount=2000000000\r\nHostName0=a\r\nHostName1=b\r\n"
                    "[Other]\r\nHostName2=c\r\n");
    EXPECT_EQ(readList(store, "perm.ini"), (Names{"a", "b"}));
}

TEST_F(SettingsStoreTest, ShorterListLeavesOldEntriesThatAreIgnored)
{
    Names five{"1", "2", "3", "4", "5"};
    store.WriteStringList(five, "HostName", 0, "General", "perm.ini", false);
    Names three{"a", "b", "c"};
    store.WriteStringList(three, "HostName", 0, "General", "perm.ini", false);
    EXPECT_NE(content("perm.ini").find("HostName4=5\r\n"), std::string::npos);
    EXPECT_EQ(readList(store, "perm.ini"), (Names{"a", "b", "c"}));
}

TEST_F(SettingsStoreTest, DuplicatesAreRemovedFromTheCallersListToo)
{
    Names list{"q3.example.org", "Home", "q3.example.org", "home"};
    store.WriteStringList(list, "HostName", 0, "General", "perm.ini", false);
    EXPECT_EQ(list, (Names{"q3.example.org", "Home", "home"}));
    EXPECT_EQ(content("perm.ini"), "[General]\r\nHostNameCount=3\r\nHostName0=q3.example.org\r\n"
                                   "HostName1=Home\r\nHostName2=home\r\n");
}

TEST_F(SettingsStoreTest, DuplicatesKeptWhenAllowed)
{
    Names list{"a", "a"};
    store.WriteStringList(list, "ServerName", 0, "AddressBook", "perm.ini", true);
    std::vector<std::string> back;
    store.ReadStringList(back, "ServerName", "AddressBook", "perm.ini");
    EXPECT_EQ(back, (Names{"a", "a"}));
}

TEST_F(SettingsStoreTest, LimitCutsTheWrittenList)
{
    Names list;
    for (int i = 0; i < 20; ++i)
        list.push_back("entry" + std::to_string(i));
    store.WriteStringList(list, "AddCom", 15, "Settings", "perm.ini", false);
    std::vector<std::string> back;
    store.ReadStringList(back, "AddCom", "Settings", "perm.ini");
    ASSERT_EQ(back.size(), 15u);
    EXPECT_EQ(back.back(), "entry14");
}

TEST_F(SettingsStoreTest, ListEntriesRoundTripAwkwardText)
{
    Names list{"\"quoted\"", "  blanks kept?  ", "a=b", "two\nlines"};
    store.WriteStringList(list, "AddCom", 0, "Settings", "perm.ini", false);
    std::vector<std::string> back;
    store.ReadStringList(back, "AddCom", "Settings", "perm.ini");
    EXPECT_EQ(back, (Names{"\"quoted\"", "blanks kept?", "a=b", "two lines"}));
}

// ---- options ---------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, OptionsLiveInThePermanentFile)
{
    EXPECT_EQ(store.GetOptionInt("ScanPak", 1), 1);
    store.SetOptionInt("ScanPak", 0);
    store.SetOptionString("CfgEditProgram", "/usr/bin/mousepad");
    EXPECT_EQ(store.GetOptionInt("ScanPak", 1), 0);
    EXPECT_EQ(store.GetOptionString("CfgEditProgram", ""), "/usr/bin/mousepad");
    EXPECT_EQ(content("KrovethPerm.ini"),
              "[Options]\r\nScanPak=0\r\nCfgEditProgram=/usr/bin/mousepad\r\n");
}

} // namespace

namespace {

// ---- batches -----------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, BatchWritesOnceWhatSingleWritesWould)
{
    const std::string before = "; kept\r\n[Settings]\r\nMap=q3dm1\r\n";
    put("a.ini", before);
    put("b.ini", before);
    store.WriteSetting("Map", "q3dm17", "Settings", "a.ini");
    store.WriteSettingInt("Cycle", 1, "Settings", "a.ini");
    store.WriteSetting("Name", "x", "General", "a.ini");
    {
        SettingsStore::Batch batch(store, "b.ini");
        store.WriteSetting("Map", "q3dm17", "Settings", "b.ini");
        store.WriteSettingInt("Cycle", 1, "Settings", "b.ini");
        store.WriteSetting("Name", "x", "General", "b.ini");
        EXPECT_EQ(content("b.ini"), before) << "nothing reaches the disk before the commit";
        EXPECT_EQ(store.ReadSetting("Map", "", "Settings", "b.ini"), "q3dm17")
            << "reads see the batch";
        EXPECT_EQ(store.ReadSettingInt("Cycle", 0, "Settings", "b.ini"), 1);
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(content("b.ini"), content("a.ini"));
}

TEST_F(SettingsStoreTest, FreshBatchDropsWhatTheFileHeld)
{
    put("profile.kvp", "[OldPlugin]\r\nx=1\r\n[Settings]\r\nMap=q3dm1\r\n");
    SettingsStore::Batch batch(store, "profile.kvp", true);
    store.WriteSetting("Map", "q3dm17", "Settings", "profile.kvp");
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(content("profile.kvp"), "[Settings]\r\nMap=q3dm17\r\n");
}

TEST_F(SettingsStoreTest, InnerBatchJoinsTheOuterOne)
{
    SettingsStore::Batch outer(store, "a.ini");
    {
        SettingsStore::Batch inner(store, "A.INI");
        store.WriteSetting("k", "v", "S", "a.ini");
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/a.ini")) << "the inner batch does not commit";
    EXPECT_TRUE(outer.commit());
    EXPECT_EQ(content("a.ini"), "[S]\r\nk=v\r\n");
}

TEST_F(SettingsStoreTest, BatchReportsAFileItCouldNotWrite)
{
    dir.makeDir("config/Kroveth/blocked.ini");
    SettingsStore::Batch batch(store, "blocked.ini");
    store.WriteSetting("k", "v", "S", "blocked.ini");
    EXPECT_FALSE(batch.commit());
    EXPECT_TRUE(store.lastWriteFailed());

    SettingsStore::Batch refused(store, "ok.ini");
    store.WriteSetting("bad=key", "v", "S", "ok.ini");
    store.WriteSetting("good", "v", "S", "ok.ini");
    EXPECT_FALSE(refused.commit()) << "a refused key makes the save incomplete";
    EXPECT_EQ(content("ok.ini"), "[S]\r\ngood=v\r\n");
}

} // namespace

namespace {

// Two launchers writing the same settings file at once: every write of both is kept. A write
// may only go missing by saying it failed (its wait for the lock ran out on a stalled disk),
// and that stays rare: a lock the other launcher keeps winning would show here.
TEST(SettingsStoreLockTest, TwoProcessesWritingAtOnceLoseNothing)
{
    TempDir dir;
    constexpr int kWrites = 150;
    auto writer = [&](const char* prefix) {
        SettingsStore store(dir.path(), "kroveth.ini");
        int failed = 0;
        for (int i = 0; i < kWrites; ++i) {
            if (i % 2 == 0) {
                store.WriteSettingInt(prefix + std::to_string(i), i, "Settings", "Kroveth.ini");
                failed += store.lastWriteFailed();
            } else {
                SettingsStore::Batch batch(store, "Kroveth.ini");
                store.WriteSettingInt(prefix + std::to_string(i), i, "Settings", "Kroveth.ini");
                failed += !batch.commit();
            }
        }
        return failed;
    };
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(writer("b"));
    int failedA = writer("a");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    int failedB = WEXITSTATUS(status);
    SettingsStore store(dir.path(), "kroveth.ini");
    auto missing = [&](const char* prefix) {
        int count = 0;
        for (int i = 0; i < kWrites; ++i)
            count += store.ReadSettingInt(prefix + std::to_string(i), -1, "Settings",
                                          "Kroveth.ini") != i;
        return count;
    };
    EXPECT_EQ(missing("a"), failedA) << "a write said it was done and is not in the file";
    EXPECT_EQ(missing("b"), failedB) << "a write said it was done and is not in the file";
    EXPECT_LE(failedA + failedB, kWrites / 10) << "writes that gave up waiting for the lock";
}

TEST(SettingsStoreLockTest, ALockThatIsNotFreedInTimeFailsTheWriteInsteadOfHanging)
{
    TempDir dir;
    platform::FileLock held = platform::FileLock::acquire(dir.file(".Kroveth.lock"), 100);
    ASSERT_EQ(held.result(), platform::FileLock::Result::Held);
    platform::FileLock second = platform::FileLock::acquire(dir.file(".Kroveth.lock"), 50);
    EXPECT_EQ(second.result(), platform::FileLock::Result::TimedOut);
    EXPECT_EQ(platform::FileLock::acquire(dir.file("no/such/folder/.lock"), 50).result(),
              platform::FileLock::Result::NoLockFile);
}

TEST(SettingsStoreLockTest, AWaiterGetsTheLockWhenItIsFreedAndAGivenUpWaitKeepsNothing)
{
    TempDir dir;
    const std::string file = dir.file(".Kroveth.lock");
    {
        platform::FileLock held = platform::FileLock::acquire(file, 100);
        ASSERT_EQ(held.result(), platform::FileLock::Result::Held);
        // Given up while the lock is held: its wait goes on unseen and must free the lock the
        // moment it gets it.
        EXPECT_EQ(platform::FileLock::acquire(file, 20).result(),
                  platform::FileLock::Result::TimedOut);
        std::thread freeing([held = std::move(held)]() mutable {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            held = platform::FileLock::acquire("", 0); // drops the lock
        });
        platform::FileLock waiting = platform::FileLock::acquire(file, 10000);
        EXPECT_EQ(waiting.result(), platform::FileLock::Result::Held);
        freeing.join();
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(platform::FileLock::acquire(file, 10000).result(),
                  platform::FileLock::Result::Held)
            << "nothing keeps the lock once its holders are gone";
}

} // namespace

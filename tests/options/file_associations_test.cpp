#include "options/file_associations.h"

#include "settings/settings_store.h"
#include "support/case_name.h"
#include "support/desktop_entry.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

CFileAssociation MapStartVerb(std::string appPath)
{
    return {appPath,
            "Quake3 Map",
            ".bsp",
            "Start Q3",
            "/map: \"%1\" /go",
            appPath + ",1",
            "Q3Map (.bsp)",
            "application/x-quake3-map",
            "application-x-quake3-map"};
}

// A data and a config folder of our own, the permanent settings beside them.
class FileAssociationTest : public ::testing::Test {
protected:
    TempDir dir;
    XdgFolders folders{dir.file("data"), dir.file("config")};
    SettingsStore settings{dir.file("settings"), "Kroveth.ini"};
    std::vector<std::vector<std::string>> runs;
    CommandRunner record = [this](const std::vector<std::string>& argv) { runs.push_back(argv); };

    void setOptions(std::string_view lines)
    {
        dir.write("settings/KrovethPerm.ini", "[Options]\r\n" + std::string(lines));
    }
    void registerTypes(const std::string& appPath = "/usr/bin/kroveth")
    {
        RegisterFileTypes(settings, appPath, folders, record);
    }

    // Every file below the data and config folders, by its path inside the temporary folder.
    std::set<std::string> files() const
    {
        std::set<std::string> found;
        for (const std::string& top : {folders.dataHome, folders.configHome}) {
            if (!fs::exists(top))
                continue;
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top))
                if (entry.is_regular_file())
                    found.insert(fs::relative(entry.path(), dir.path()).string());
        }
        return found;
    }

    // Which file each path is, and when it was written: a replaced file is a new file.
    std::map<std::string, std::pair<ino_t, long>> identities() const
    {
        std::map<std::string, std::pair<ino_t, long>> result;
        for (const std::string& name : files()) {
            struct stat st;
            EXPECT_EQ(::stat(dir.file(name).c_str(), &st), 0);
            result[name] = {st.st_ino, long(st.st_mtim.tv_nsec)};
        }
        return result;
    }
};

const std::string kPackageStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
const std::string kProfileElement = "  <mime-type type=\"application/x-kroveth-profile\">\n"
                                    "    <comment>Kroveth Profile</comment>\n"
                                    "    <icon name=\"application-x-kroveth-profile\"/>\n"
                                    "    <glob pattern=\"*.kvp\"/>\n"
                                    "  </mime-type>\n";
const std::string kMapElement = "  <mime-type type=\"application/x-quake3-map\">\n"
                                "    <comment>Quake3 Map</comment>\n"
                                "    <icon name=\"application-x-quake3-map\"/>\n"
                                "    <glob pattern=\"*.bsp\"/>\n"
                                "  </mime-type>\n";
const std::string kPackageEnd = "</mime-info>\n";

const std::string kProfileDefaults =
    "application/x-kroveth-profile=kroveth-kvp-open.desktop;kroveth-kvp-start-q3.desktop;\n";
const std::string kMapDefaults =
    "application/x-quake3-map=kroveth-bsp-open.desktop;kroveth-bsp-start-q3.desktop;\n";

// ---- which files each option setting writes -----------------------------------------------------

struct OptionCase {
    const char* what;
    const char* options;
    std::set<std::string> files;
    std::string package;
    std::string defaults;
};

class FileAssociationOptionsTest : public FileAssociationTest,
                                   public ::testing::WithParamInterface<OptionCase> {};

TEST_P(FileAssociationOptionsTest, WritesTheChosenTypes)
{
    const OptionCase& c = GetParam();
    setOptions(c.options);
    registerTypes();
    EXPECT_EQ(files(), c.files);
    if (c.files.empty()) {
        EXPECT_FALSE(fs::exists(folders.dataHome));
        EXPECT_FALSE(fs::exists(folders.configHome));
        EXPECT_TRUE(runs.empty());
        return;
    }
    EXPECT_EQ(dir.read("data/mime/packages/kroveth.xml"), c.package);
    EXPECT_EQ(dir.read("config/mimeapps.list"), c.defaults);
    EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{
                        {"update-mime-database", folders.dataHome + "/mime"},
                        {"update-desktop-database", folders.dataHome + "/applications"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAssociationOptionsTest,
    ::testing::Values(
        OptionCase{"both by default",
                   "",
                   {"data/mime/packages/kroveth.xml", "data/applications/kroveth-kvp-open.desktop",
                    "data/applications/kroveth-kvp-start-q3.desktop",
                    "data/applications/kroveth-bsp-open.desktop",
                    "data/applications/kroveth-bsp-start-q3.desktop", "config/mimeapps.list"},
                   kPackageStart + kProfileElement + kMapElement + kPackageEnd,
                   "[Added Associations]\n" + kProfileDefaults + kMapDefaults +
                       "\n[Default Applications]\n"
                       "application/x-kroveth-profile=kroveth-kvp-open.desktop;\n"
                       "application/x-quake3-map=kroveth-bsp-start-q3.desktop;\n"},
        OptionCase{"profiles only",
                   "RegFileType .bsp=0\r\n",
                   {"data/mime/packages/kroveth.xml", "data/applications/kroveth-kvp-open.desktop",
                    "data/applications/kroveth-kvp-start-q3.desktop", "config/mimeapps.list"},
                   kPackageStart + kProfileElement + kPackageEnd,
                   "[Added Associations]\n" + kProfileDefaults +
                       "\n[Default Applications]\n"
                       "application/x-kroveth-profile=kroveth-kvp-open.desktop;\n"},
        OptionCase{"maps only",
                   "RegFileType .kvp=0\r\nRegFileType .bsp=1\r\n",
                   {"data/mime/packages/kroveth.xml", "data/applications/kroveth-bsp-open.desktop",
                    "data/applications/kroveth-bsp-start-q3.desktop", "config/mimeapps.list"},
                   kPackageStart + kMapElement + kPackageEnd,
                   "[Added Associations]\n" + kMapDefaults +
                       "\n[Default Applications]\n"
                       "application/x-quake3-map=kroveth-bsp-start-q3.desktop;\n"},
        OptionCase{"neither", "RegFileType .kvp=0\r\nRegFileType .bsp=0\r\n", {}, "", ""}),
    CaseName());

TEST_F(FileAssociationTest, DesktopEntryOfAVerb)
{
    registerTypes("/opt/My Games/kroveth");
    EXPECT_EQ(dir.read("data/applications/kroveth-bsp-start-q3.desktop"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Kroveth (Start Q3)\n"
              "Icon=kroveth\n"
              "Exec=\"/opt/My Games/kroveth\" /map: %f /go\n"
              "MimeType=application/x-quake3-map;\n"
              "NoDisplay=true\n"
              "Terminal=false\n");
}

TEST_F(FileAssociationTest, OneTypeKeepsTheOtherTypesElement)
{
    setOptions("RegFileType .kvp=0\r\n");
    dir.write("data/mime/packages/kroveth.xml",
              kPackageStart + kProfileElement +
                  "  <mime-type type=\"application/x-quake3-map\">\n"
                  "    <comment>Old Name</comment>\n"
                  "  </mime-type>\n" +
                  kPackageEnd);
    registerTypes();
    EXPECT_EQ(dir.read("data/mime/packages/kroveth.xml"),
              kPackageStart + kProfileElement + kMapElement + kPackageEnd);
}

// ---- Exec lines ---------------------------------------------------------------------------------

struct ExecCase {
    const char* what;
    std::string appPath;
    std::string verbArgs;
    std::string exec;
    std::vector<std::string> argv; // for the file kFile
};

const std::string kFile = "/home/me/My Maps/100% q3dm17.bsp";

class FileAssociationExecTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(FileAssociationExecTest, QuotesAndEscapesAsDesktopsRead)
{
    const ExecCase& c = GetParam();
    CFileAssociation association = MapStartVerb(c.appPath);
    association.m_strVerbArgs = c.verbArgs;
    std::string exec = DesktopExecLine(association);
    EXPECT_EQ(exec, c.exec);
    EXPECT_EQ(SplitExec(exec, kFile), c.argv);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAssociationExecTest,
    ::testing::Values(ExecCase{"plain path",
                               "/usr/bin/kroveth",
                               "/map: \"%1\" /go",
                               "/usr/bin/kroveth /map: %f /go",
                               {"/usr/bin/kroveth", "/map:", kFile, "/go"}},
                      ExecCase{"path with blanks",
                               "/opt/My Games/kroveth",
                               "/load: \"%1\"",
                               "\"/opt/My Games/kroveth\" /load: %f",
                               {"/opt/My Games/kroveth", "/load:", kFile}},
                      ExecCase{"percent without reserved characters",
                               "/opt/100%/kroveth",
                               "/load: \"%1\" /go",
                               "/opt/100%%/kroveth /load: %f /go",
                               {"/opt/100%/kroveth", "/load:", kFile, "/go"}},
                      ExecCase{"percent, quote and backslash",
                               "/opt/100% \"Q3\"\\kroveth",
                               "/map: \"%1\"",
                               "\"/opt/100%% \\\\\"Q3\\\\\"\\\\\\\\kroveth\" /map: %f",
                               {"/opt/100% \"Q3\"\\kroveth", "/map:", kFile}},
                      ExecCase{"dollar and backtick",
                               "/home/$USER/`q3`/kroveth",
                               "/map: %1",
                               "\"/home/\\\\$USER/\\\\`q3\\\\`/kroveth\" /map: %f",
                               {"/home/$USER/`q3`/kroveth", "/map:", kFile}},
                      ExecCase{"quoted argument with blanks",
                               "/usr/bin/kroveth",
                               "\"/extra arg\" %1",
                               "/usr/bin/kroveth \"/extra arg\" %f",
                               {"/usr/bin/kroveth", "/extra arg", kFile}}),
    CaseName());

// ---- the user's mimeapps.list -------------------------------------------------------------------

struct DefaultsCase {
    const char* what;
    std::string before;
    std::string after;
};

class FileAssociationDefaultsTest : public FileAssociationTest,
                                    public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(FileAssociationDefaultsTest, TouchesOnlyOurTypes)
{
    const DefaultsCase& c = GetParam();
    dir.write("config/mimeapps.list", c.before);
    registerTypes();
    EXPECT_EQ(dir.read("config/mimeapps.list"), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAssociationDefaultsTest,
    ::testing::Values(
        DefaultsCase{"other lines, sections and comments kept",
                     "# my associations\n"
                     "[Default Applications]\n"
                     "text/html=firefox.desktop;\n"
                     "application/x-quake3-map = other-q3.desktop;\n"
                     "\n"
                     "[Added Associations]\n"
                     "application/x-quake3-map=other-q3.desktop;\n"
                     "image/png=gimp.desktop;\n"
                     "\n"
                     "[Removed Associations]\n"
                     "application/x-kroveth-profile=gedit.desktop;\n",
                     "# my associations\n"
                     "[Default Applications]\n"
                     "text/html=firefox.desktop;\n"
                     "application/x-quake3-map=kroveth-bsp-start-q3.desktop;\n"
                     "application/x-kroveth-profile=kroveth-kvp-open.desktop;\n"
                     "\n"
                     "[Added Associations]\n"
                     "application/x-quake3-map=other-q3.desktop;kroveth-bsp-open.desktop;"
                     "kroveth-bsp-start-q3.desktop;\n"
                     "image/png=gimp.desktop;\n"
                     "application/x-kroveth-profile=kroveth-kvp-open.desktop;"
                     "kroveth-kvp-start-q3.desktop;\n"
                     "\n"
                     "[Removed Associations]\n"
                     "application/x-kroveth-profile=gedit.desktop;\n"},
        DefaultsCase{"CR LF ends kept and used, a missing section added at the end",
                     "[Default Applications]\r\n"
                     "text/plain=gedit.desktop;\r\n"
                     "application/x-kroveth-profile=kroveth-kvp-open.desktop;",
                     "[Default Applications]\r\n"
                     "text/plain=gedit.desktop;\r\n"
                     "application/x-kroveth-profile=kroveth-kvp-open.desktop;\r\n"
                     "application/x-quake3-map=kroveth-bsp-start-q3.desktop;\r\n"
                     "\r\n"
                     "[Added Associations]\r\n"
                     "application/x-kroveth-profile=kroveth-kvp-open.desktop;"
                     "kroveth-kvp-start-q3.desktop;\r\n"
                     "application/x-quake3-map=kroveth-bsp-open.desktop;"
                     "kroveth-bsp-start-q3.desktop;\r\n"},
        DefaultsCase{"a file that is already right stays byte for byte",
                     "[Added Associations]\n"
                     "application/x-kroveth-profile = kroveth-kvp-start-q3.desktop;"
                     "kroveth-kvp-open.desktop\n"
                     "application/x-quake3-map=kroveth-bsp-open.desktop;"
                     "kroveth-bsp-start-q3.desktop;\n"
                     "[Default Applications]\n"
                     "application/x-kroveth-profile=kroveth-kvp-open.desktop;\n"
                     "application/x-quake3-map= kroveth-bsp-start-q3.desktop;\n",
                     "[Added Associations]\n"
                     "application/x-kroveth-profile = kroveth-kvp-start-q3.desktop;"
                     "kroveth-kvp-open.desktop\n"
                     "application/x-quake3-map=kroveth-bsp-open.desktop;"
                     "kroveth-bsp-start-q3.desktop;\n"
                     "[Default Applications]\n"
                     "application/x-kroveth-profile=kroveth-kvp-open.desktop;\n"
                     "application/x-quake3-map= kroveth-bsp-start-q3.desktop;\n"}),
    CaseName());

// ---- writes only on change ----------------------------------------------------------------------

TEST_F(FileAssociationTest, ASecondStartWritesNothing)
{
    registerTypes();
    ASSERT_EQ(runs.size(), 2u);
    auto written = identities();
    ASSERT_EQ(written.size(), 6u);

    runs.clear();
    registerTypes();
    EXPECT_EQ(identities(), written);
    EXPECT_TRUE(runs.empty()) << "the caches are rebuilt only after a change";

    // A launcher that moved rewrites its commands, and only them.
    registerTypes("/opt/kroveth/kroveth");
    auto moved = identities();
    for (const auto& [name, identity] : moved)
        EXPECT_EQ(identity != written[name], name.find(".desktop") != std::string::npos) << name;
    EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{
                        {"update-desktop-database", folders.dataHome + "/applications"}}));
}

// ---- failures -----------------------------------------------------------------------------------

class FileAssociationEmptyFieldTest : public FileAssociationTest,
                                      public ::testing::WithParamInterface<int> {};

TEST_P(FileAssociationEmptyFieldTest, WritesNothing)
{
    CFileAssociation association = MapStartVerb("/usr/bin/kroveth");
    std::string* fields[] = {
        &association.m_strAppPath,  &association.m_strDescription, &association.m_strExtension,
        &association.m_strVerb,     &association.m_strVerbArgs,    &association.m_strIconLocation,
        &association.m_strClassKey, &association.m_strMimeType,    &association.m_strIconName};
    fields[GetParam()]->clear();
    RegistrationChanges changes;
    EXPECT_EQ(RegisterFileType(association, true, folders, &changes), 87);
    EXPECT_FALSE(fs::exists(folders.dataHome));
    EXPECT_FALSE(fs::exists(folders.configHome));
    EXPECT_FALSE(changes.mimePackage || changes.desktopEntry || changes.defaults);
}

INSTANTIATE_TEST_SUITE_P(EachField, FileAssociationEmptyFieldTest, ::testing::Range(0, 9));

TEST_F(FileAssociationTest, RelativeFoldersAreRefused)
{
    CFileAssociation association = MapStartVerb("/usr/bin/kroveth");
    EXPECT_EQ(RegisterFileType(association, true, {"data", folders.configHome}), 87);
    EXPECT_EQ(RegisterFileType(association, true, {folders.dataHome, ""}), 87);
    EXPECT_TRUE(files().empty());
}

// RegisterFileType as a user without the superuser's right to write anywhere: in a child that
// gives that right up when the tests run as root.
int RegisterAsOrdinaryUser(const CFileAssociation& association, const XdgFolders& folders)
{
    if (::geteuid() != 0)
        return RegisterFileType(association, true, folders);
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(255);
        ::_exit(RegisterFileType(association, true, folders));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileAssociationTest, UnwritableDataFolderIsAccessDenied)
{
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    fs::create_directories(folders.dataHome);
    fs::permissions(folders.dataHome, fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(RegisterAsOrdinaryUser(MapStartVerb("/usr/bin/kroveth"), folders), 5);
    EXPECT_TRUE(files().empty());
}

TEST_F(FileAssociationTest, DataFolderThatIsAFileIsAWriteFault)
{
    dir.write("data", "not a folder");
    EXPECT_EQ(RegisterFileType(MapStartVerb("/usr/bin/kroveth"), true, folders), 29);
    EXPECT_FALSE(fs::exists(folders.configHome)) << "the first failure ends the registration";
}

TEST_F(FileAssociationTest, UnreadableDefaultsAreNotReplaced)
{
    fs::create_directories(folders.configHome + "/mimeapps.list");
    EXPECT_EQ(RegisterFileType(MapStartVerb("/usr/bin/kroveth"), true, folders), 29);
    EXPECT_TRUE(fs::is_directory(folders.configHome + "/mimeapps.list"));
}

// ---- where the folders are ----------------------------------------------------------------------

struct FolderCase {
    const char* what;
    const char* dataHome;
    const char* configHome;
    XdgFolders expected;
};

class FileAssociationFoldersTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FileAssociationFoldersTest, FollowTheXdgRules)
{
    const FolderCase& c = GetParam();
    XdgFolders folders = XdgFoldersFor(c.dataHome, c.configHome, "/home/me");
    EXPECT_EQ(folders.dataHome, c.expected.dataHome);
    EXPECT_EQ(folders.configHome, c.expected.configHome);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAssociationFoldersTest,
    ::testing::Values(FolderCase{"set", "/xdg/data", "/xdg/config", {"/xdg/data", "/xdg/config"}},
                      FolderCase{
                          "unset", nullptr, nullptr, {"/home/me/.local/share", "/home/me/.config"}},
                      FolderCase{"empty or relative ignored",
                                 "",
                                 "config",
                                 {"/home/me/.local/share", "/home/me/.config"}}),
    CaseName());

// ---- the cache updaters -------------------------------------------------------------------------

TEST_F(FileAssociationTest, UpdatersRunFromPathAndMayBeMissing)
{
    dir.write("bin/update-mime-database",
              "#!/bin/sh\necho noise\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    fs::permissions(dir.file("bin/update-mime-database"), fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", ("::" + dir.file("bin")).c_str(), 1);
    RegisterFileTypes(settings, "/usr/bin/kroveth", folders);
    ::setenv("PATH", saved.c_str(), 1);

    // Run to its end before the registration returns; update-desktop-database is not there.
    EXPECT_EQ(dir.read("bin/update-mime-database.args"), folders.dataHome + "/mime\n");
    EXPECT_EQ(files().size(), 6u);
}

} // namespace

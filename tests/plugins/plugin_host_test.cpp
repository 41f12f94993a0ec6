/*
 * Tests how plug-in files are found in a game folder, loaded, called through their exports, sorted
 * for display and remembered as allowed or denied. Most tests run inside a temporary game folder
 * that is also the current directory, because the code under test takes paths relative to it,
 * written with backslashes. Test plug-ins are installed there and steered by a control script; the
 * calls they receive are read back from a log. Failures reach the tests through a shared reporter
 * callback, so a test can tell a real failure from a plain false result. The sorting tests need
 * neither folder nor loaded module.
 */
#include "plugins/plugin_host.h"

#include "kroveth_plugin.h"
#include "platform/paths.h"
#include "settings/settings_store.h"

#include "support/temp_dir.h"
#include "support/test_plugins.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A game folder as the current directory, with the test plug-ins copied in under the names a
// test needs.
class PluginFolder : public ::testing::Test {
protected:
    // The old directory is saved by the initialiser, before the body changes it. The game folder
    // must be made first, since it cannot be entered until it exists.
    PluginFolder() : m_previous(platform::currentDirectory())
    {
        dir.makeDir("game");
        platform::changeDirectory(dir.file("game"));
    }
    // The destructor body runs before the members are destroyed, so the process has left the
    // temporary folder by the time `dir` goes away.
    ~PluginFolder() override { platform::changeDirectory(m_previous); }

    // Every report made through `report`, as "<name> <path>".
    std::vector<std::string> reports;
    // Holds `this`, so it is valid only while the fixture lives. The name comes first: a failed
    // load gives "LoadLibrary", a missing export gives the export's name.
    PluginFailureReporter report = [this](const std::string& name, const std::string& path) {
        reports.push_back(name + " " + path);
    };

    // Must be declared before `plugins`, whose initialiser uses its paths.
    TempDir dir;
    TestPlugins plugins{dir.path(), dir.file("game")};

private:
    std::string m_previous;
};

using FindPluginFilesTest = PluginFolder;

TEST_F(FindPluginFilesTest, NothingFoundWithoutPluginFolderOrMatchingFiles)
{
    // The first file fails on its extension. The second has the right one, but neither its folder
    // nor its name contains Kro.
    dir.write("game/baseq3/pak0.pk3", "");
    dir.write("game/osp/osp.so", "");
    EXPECT_TRUE(FindPluginFiles({"osp"}, "baseq3").empty());
}

TEST_F(FindPluginFilesTest, WhereAndInWhichOrderPluginsAreFound)
{
    // `files` are created with forward slashes below the game folder, while `expected` uses the
    // backslash form that FindPluginFiles returns.
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> mods;
        std::vector<std::string> expected;
    };
    // In the order case zmod is listed before amod, so a result sorted by name would fail. In the
    // case-insensitive folder case the result carries the spelling that was asked for (baseq3),
    // not the one on disk (BaseQ3).
    const Case cases[] = {
        {"a mod's file needs Kro in its name; KroPlugin takes every .so",
         {"osp/tools.so", "osp/KroOsp.so", "KroPlugin/tools.so"},
         {"osp"},
         {"osp\\KroOsp.so", "KroPlugin\\tools.so"}},
        {"a mod folder named with Kro makes all its files plug-ins",
         {"Kromod/a.so", "Kromod/b.SO"},
         {"Kromod"},
         {"Kromod\\a.so", "Kromod\\b.SO"}},
        {"Kro is case-sensitive, the extension is not",
         {"osp/kroLower.so", "osp/KroUpper.So", "baseq3/kroBase.so", "baseq3/KroBase.SO"},
         {"osp"},
         {"osp\\KroUpper.So", "baseq3\\KroBase.SO"}},
        {"order: mods in box order, then KroPlugin, then the base folder",
         {"baseq3/KroB.so", "KroPlugin/p.so", "zmod/KroZ.so", "amod/KroA.so"},
         {"zmod", "amod"},
         {"zmod\\KroZ.so", "amod\\KroA.so", "KroPlugin\\p.so", "baseq3\\KroB.so"}},
        {"folders are found without regard to case, named as given",
         {"KROPLUGIN/x.so", "BaseQ3/KroQ.so"},
         {},
         {"KroPlugin\\x.so", "baseq3\\KroQ.so"}},
        {"sub-folders and other files are skipped",
         {"KroPlugin/sub.so/inner.txt", "KroPlugin/readme.txt", "KroPlugin/real.so"},
         {},
         {"KroPlugin\\real.so"}},
    };
    for (const Case& c : cases) {
        // Empties the game folder but keeps the folder itself, which is the current directory.
        // Without this, files of an earlier case would turn up in the next one.
        for (const auto& entry : fs::directory_iterator(dir.file("game")))
            fs::remove_all(entry.path());
        for (const std::string& file : c.files)
            dir.write("game/" + file, "");
        EXPECT_EQ(FindPluginFiles(c.mods, "baseq3"), c.expected) << c.what;
    }
}

TEST_F(FindPluginFilesTest, ASecondEntryOfTheSameModFindsItsPluginsAgain)
{
    dir.write("game/Kromod/a.so", "");
    // The trailing backslash of the second entry is not doubled in the result, and the list is not
    // freed of duplicates: one file named by two entries comes back twice.
    EXPECT_EQ(FindPluginFiles({"Kromod", "Kromod\\"}, "baseq3"),
              (std::vector<std::string>{"Kromod\\a.so", "Kromod\\a.so"}));
}

using CPluginTest = PluginFolder;

TEST_F(CPluginTest, ANewRecordIsUnloadedAndNamedDefault)
{
    CPlugin plugin;
    EXPECT_EQ(plugin.GetPath(), "<default>");
    EXPECT_FALSE(plugin.IsLoaded());
}

TEST_F(CPluginTest, EveryExportIsCalledWithItsArgumentsAndResults)
{
    plugins.install("KroPlugin/Rec.so");
    // Each script line is a plug-in file, a command and its value. The quotes in the `after` line
    // are part of the value and must come back unchanged.
    plugins.control("KroPlugin/Rec.so caption &Recorder\n"
                    "KroPlugin/Rec.so before +set a 1\n"
                    "KroPlugin/Rec.so after +set b \"two words\"\n"
                    "KroPlugin/Rec.so info records calls\n");
    CPlugin plugin("kroplugin\\rec.so"); // found without regard to case
    ASSERT_TRUE(plugin.Load(report)) << plugin.LastLoadError();
    // Only the address matters, as a parent that is not null; the log shows the word "parent" in
    // its place.
    int parent = 0;
    plugin.MakeDlg(KrovethRect{10, 20, 310, 220}, &parent, report);
    EXPECT_EQ(plugin.GetPluginCaption(report), "&Recorder");
    plugin.ShowDlg(true, report);
    plugin.ModListAdd("osp", report);
    plugin.DataLoad("/home/p/.config/Kroveth/Kroveth.ini", report);
    plugin.DataSave("/tmp/duel.kvp", report); // not there
    // Filled beforehand to show that the call replaces the text instead of adding to it.
    std::string text = "stale";
    EXPECT_TRUE(plugin.GetCommandLineBeforeMap(text, "osp", 2, report));
    EXPECT_EQ(text, "+set a 1");
    // An empty mod name is passed on as such; the log writes it as "-".
    EXPECT_TRUE(plugin.GetCommandLineAfterMap(text, "", 0, report));
    EXPECT_EQ(text, "+set b \"two words\"");
    EXPECT_TRUE(plugin.StartGame(report));
    EXPECT_EQ(plugin.GetPluginInfo(), "records calls");
    plugin.FreeModule();

    EXPECT_TRUE(reports.empty());
    // The log is compared as a whole, so a call that is missing, doubled or out of order fails the
    // test. FreeModule leaves no entry.
    EXPECT_EQ(plugins.calls(), (std::vector<std::string>{
                                   "KroPlugin/Rec.so MakeDlg 10,20,310,220 parent",
                                   "KroPlugin/Rec.so GetPluginCaption",
                                   "KroPlugin/Rec.so ShowDlg 1",
                                   "KroPlugin/Rec.so ModListAdd osp",
                                   "KroPlugin/Rec.so DataLoad /home/p/.config/Kroveth/Kroveth.ini",
                                   "KroPlugin/Rec.so DataSave /tmp/duel.kvp (missing)",
                                   "KroPlugin/Rec.so GetCommandLineBeforeMap osp 2",
                                   "KroPlugin/Rec.so GetCommandLineAfterMap - 0",
                                   "KroPlugin/Rec.so StartGame",
                                   "KroPlugin/Rec.so GetPluginInfo",
                               }));
}

TEST_F(CPluginTest, CancelsComeBackAsFalse)
{
    plugins.install("KroPlugin/Rec.so");
    plugins.control("KroPlugin/Rec.so cancel before\nKroPlugin/Rec.so cancel start\n");
    CPlugin plugin("KroPlugin\\Rec.so");
    ASSERT_TRUE(plugin.Load(report));
    std::string text;
    // A cancel and a failure both return false; the caller can tell them apart only by whether the
    // reporter was called. Cancelling this step does not affect the one after the map, which still
    // returns true.
    EXPECT_FALSE(plugin.GetCommandLineBeforeMap(text, "", 0, report));
    EXPECT_TRUE(plugin.GetCommandLineAfterMap(text, "", 0, report));
    EXPECT_FALSE(plugin.StartGame(report));
    plugin.FreeModule();
    EXPECT_TRUE(reports.empty()) << "a cancel is no failure";
}

TEST_F(CPluginTest, BuffersAreCutAtTheirSizeWhenAPluginWritesPastThemWithoutANul)
{
    plugins.install("KroPlugin/Flood.so");
    plugins.control("KroPlugin/Flood.so flood caption\nKroPlugin/Flood.so flood info\n"
                    "KroPlugin/Flood.so flood before\n");
    CPlugin plugin("KroPlugin\\Flood.so");
    ASSERT_TRUE(plugin.Load(report));
    // One byte of each buffer is kept for the terminator, so a plug-in that fills everything
    // yields size minus one characters.
    EXPECT_EQ(plugin.GetPluginCaption(report), std::string(KROVETH_CAPTION_SIZE - 1, 'X'));
    EXPECT_EQ(plugin.GetPluginInfo(), std::string(KROVETH_INFO_SIZE - 1, 'X'));
    std::string text;
    EXPECT_TRUE(plugin.GetCommandLineBeforeMap(text, "", 0, report));
    EXPECT_EQ(text, std::string(KROVETH_COMMAND_LINE_SIZE - 1, 'X'));
    // the next call gets an empty buffer again: nothing of the flood is left in it
    plugins.control("");
    // The module stays loaded, yet the emptied script already applies to this call.
    EXPECT_TRUE(plugin.GetCommandLineBeforeMap(text, "", 0, report));
    EXPECT_EQ(text, "");
    plugin.FreeModule();
    // The mark looked for here would show up in the log entry of a call that was handed a buffer
    // with old content.
    for (const std::string& call : plugins.calls())
        EXPECT_EQ(call.find("buffer-not-empty"), std::string::npos) << call;
}

TEST_F(CPluginTest, MissingExportsAreReportedWithTheirFailureValues)
{
    // The second argument picks a variant of the test plug-in, here one that lacks the named
    // export.
    plugins.install("KroPlugin/NoStart.so", "no_start");
    plugins.install("KroPlugin/NoInfo.so", "no_info");
    CPlugin noStart("KroPlugin\\NoStart.so");
    CPlugin noInfo("KroPlugin\\NoInfo.so");
    ASSERT_TRUE(noStart.Load(report));
    ASSERT_TRUE(noInfo.Load(report));
    // A missing StartGame returns false, as a cancel does, but it is also reported. The missing
    // info export gives an empty text and no report, which leaves exactly one entry.
    EXPECT_FALSE(noStart.StartGame(report));
    EXPECT_EQ(noInfo.GetPluginInfo(), "") << "the one optional export";
    EXPECT_EQ(reports, (std::vector<std::string>{"StartGame KroPlugin\\NoStart.so"}));
    noStart.FreeModule();
    noInfo.FreeModule();
}

TEST_F(CPluginTest, AFileThatDoesNotLoadIsReportedAndEveryCallFails)
{
    dir.write("game/KroPlugin/Broken.so", "not a shared object");
    CPlugin plugin("KroPlugin\\Broken.so");
    std::string reasonWhenReported;
    // Reads the error from inside the callback, which proves that Load stores the reason before it
    // reports. The call is then passed on so that `reports` stays complete.
    EXPECT_FALSE(plugin.Load([&](const std::string& name, const std::string& path) {
        reasonWhenReported = plugin.LastLoadError();
        report(name, path);
    }));
    // The loader's reason, without the name it was given for the open file (/proc/self/fd/N).
    EXPECT_EQ(plugin.LastLoadError(), "file too short");
    EXPECT_EQ(reasonWhenReported, "file too short") << "known when the failure is reported";
    EXPECT_EQ(plugin.GetPluginCaption(report), "Error");
    std::string text = "stale";
    // The text is cleared even though the call fails, so a caller cannot go on with an old command
    // line.
    EXPECT_FALSE(plugin.GetCommandLineAfterMap(text, "", 0, report));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(plugin.StartGame(report));
    EXPECT_EQ(plugin.GetPluginInfo(), "");
    plugin.FreeModule(); // nothing to free
    // The failed load is reported once, then every later call adds its own entry. GetPluginInfo
    // and FreeModule add none.
    EXPECT_EQ(reports, (std::vector<std::string>{"LoadLibrary KroPlugin\\Broken.so",
                                                 "GetPluginCaption KroPlugin\\Broken.so",
                                                 "GetCommandLineAfterMap KroPlugin\\Broken.so",
                                                 "StartGame KroPlugin\\Broken.so"}));
}

TEST_F(CPluginTest, AFileChangedSinceItWasAllowedIsNotLoaded)
{
    plugins.install("KroPlugin/Rec.so");
    // Taken from the first build; the next line puts different bytes under the same path, so the
    // hash no longer fits when Load compares it.
    std::string allowed = PluginApprovals::Hash("KroPlugin\\Rec.so");
    plugins.install("KroPlugin/Rec.so", "no_info");
    CPlugin plugin("KroPlugin\\Rec.so");
    EXPECT_FALSE(plugin.Load(report, allowed));
    EXPECT_EQ(reports, (std::vector<std::string>{"LoadLibrary KroPlugin\\Rec.so"}));
    // The same object can be loaded after a refusal, once it is given the hash of the bytes now on
    // disk.
    EXPECT_TRUE(plugin.Load(report, PluginApprovals::Hash("KroPlugin\\Rec.so")));
    plugin.FreeModule();
}

TEST_F(CPluginTest, CopiesShareTheModule)
{
    plugins.install("KroPlugin/Rec.so");
    CPlugin plugin("KroPlugin\\Rec.so");
    ASSERT_TRUE(plugin.Load(report));
    // The copy is made after loading and takes over the module handle. FreeModule is called once,
    // through the original, and the copy is not used afterwards.
    CPlugin copy = plugin;
    EXPECT_EQ(copy.Module(), plugin.Module());
    EXPECT_EQ(copy.GetPath(), "KroPlugin\\Rec.so");
    plugin.FreeModule();
}

TEST(SortPluginsTest, EachOrderSortsByItsKey)
{
    auto make = [] {
        return CPluginArray{CPlugin("amod\\KroA.so"), CPlugin("KroPlugin\\b.so"),
                            CPlugin("KroPlugin\\A.so")};
    };
    // Supplies captions by path, so sorting by caption can be tested on records that were never
    // loaded.
    auto captions = [](CPlugin& plugin) {
        return plugin.GetPath() == "amod\\KroA.so"     ? std::string("zeta")
               : plugin.GetPath() == "KroPlugin\\b.so" ? std::string("Alpha")
                                                       : std::string("mid");
    };
    auto paths = [](const CPluginArray& plugins) {
        std::vector<std::string> out;
        for (const CPlugin& p : plugins)
            out.push_back(p.GetPath());
        return out;
    };
    struct Case {
        int order;
        std::vector<std::string> expected;
    };
    // Order 1 compares file names and order 2 paths, both without regard to case: by character
    // code "KroA.so" would come before "b.so", and "KroPlugin" before "amod". Order 3 compares
    // captions: Alpha, mid, zeta. The values 0, 4 and -1 leave the list as it was.
    const Case cases[] = {
        {0, {"amod\\KroA.so", "KroPlugin\\b.so", "KroPlugin\\A.so"}},
        {1, {"KroPlugin\\A.so", "KroPlugin\\b.so", "amod\\KroA.so"}},
        {2, {"amod\\KroA.so", "KroPlugin\\A.so", "KroPlugin\\b.so"}},
        {3, {"KroPlugin\\b.so", "KroPlugin\\A.so", "amod\\KroA.so"}},
        {4, {"amod\\KroA.so", "KroPlugin\\b.so", "KroPlugin\\A.so"}},
        {-1, {"amod\\KroA.so", "KroPlugin\\b.so", "KroPlugin\\A.so"}},
    };
    for (const Case& c : cases) {
        CPluginArray plugins = make();
        SortPlugins(plugins, c.order, captions);
        EXPECT_EQ(paths(plugins), c.expected) << "TabSortOrder " << c.order;
    }
}

TEST(SortPluginsTest, EqualKeysKeepTheirOrder)
{
    CPluginArray plugins{CPlugin("x\\KroA.so"), CPlugin("y\\kroa.so"), CPlugin("z\\KroZ.so")};
    // The first two file names differ only in case and so count as equal; they must stay in the
    // order x, y. Order 1 needs no captions, so an empty function will do.
    SortPlugins(plugins, 1, {});
    EXPECT_EQ(plugins[0].GetPath(), "x\\KroA.so");
    EXPECT_EQ(plugins[1].GetPath(), "y\\kroa.so");
}

using PluginApprovalsTest = PluginFolder;

TEST_F(PluginApprovalsTest, DecisionsHoldForTheContentTheyWereMadeFor)
{
    SettingsStore settings(dir.file("config"), "kroveth.ini");
    PluginApprovals approvals(settings);
    dir.write("game/KroPlugin/a.so", "first build");
    dir.write("game/KroPlugin/b.so", "other");
    std::string a = PluginApprovals::Hash("KroPlugin\\a.so");
    std::string b = PluginApprovals::Hash("KroPlugin\\b.so");
    // 256 bits at four bits per hex digit make 64 characters.
    ASSERT_EQ(a.size(), 64u) << "BLAKE2b-256 in hex";
    EXPECT_EQ(approvals.Lookup("KroPlugin\\a.so", a), PluginApprovals::Decision::Unknown);

    approvals.Remember("KroPlugin\\a.so", a, true);
    approvals.Remember("KroPlugin\\b.so", b, false);
    EXPECT_EQ(approvals.Lookup("KroPlugin\\a.so", a), PluginApprovals::Decision::Allowed);
    EXPECT_EQ(approvals.Lookup("KroPlugin\\b.so", b), PluginApprovals::Decision::Denied);

    // Same path, new bytes: the stored decision stays but no longer matches, so Lookup falls back
    // to Unknown, while HasDecision goes by the path alone.
    dir.write("game/KroPlugin/a.so", "second build");
    std::string changed = PluginApprovals::Hash("KroPlugin\\a.so");
    EXPECT_NE(changed, a);
    EXPECT_EQ(approvals.Lookup("KroPlugin\\a.so", changed), PluginApprovals::Decision::Unknown);
    EXPECT_TRUE(approvals.HasDecision("KroPlugin\\a.so")) << "one is stored, for other bytes";
    EXPECT_TRUE(approvals.HasDecision("KroPlugin\\b.so"));
    EXPECT_FALSE(approvals.HasDecision("KroPlugin\\c.so"));
    EXPECT_EQ(approvals.Lookup("KroPlugin\\a.so", ""), PluginApprovals::Decision::Unknown);
    EXPECT_EQ(PluginApprovals::Hash("KroPlugin\\missing.so"), "");

    // Decisions are in the file without an explicit save, and in KrovethPerm.ini rather than the
    // settings file named above. The entry for a.so still holds the hash of the first build.
    std::string stored = dir.read("config/KrovethPerm.ini");
    EXPECT_NE(stored.find("[Plugins]"), std::string::npos);
    EXPECT_NE(stored.find("KroPlugin\\a.so=allow:" + a), std::string::npos) << stored;
    EXPECT_NE(stored.find("KroPlugin\\b.so=deny:" + b), std::string::npos) << stored;
}

TEST_F(PluginApprovalsTest, OnlyARegularFileThatCanBeReadHasAHash)
{
    dir.makeDir("game/KroPlugin");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
    // blocking open would hang the test.
    ASSERT_EQ(::mkfifo(dir.file("game/KroPlugin/fifo.so").c_str(), 0666), 0);
    // The link leads to a device that never ends; hashing it as if it were a file would not
    // finish.
    std::filesystem::create_symlink("/dev/zero", dir.file("game/KroPlugin/zero.so"));
    std::string why;
    EXPECT_EQ(PluginApprovals::Hash("KroPlugin\\fifo.so", &why), "") << "opened without blocking";
    EXPECT_EQ(why, "is not a regular file");
    EXPECT_EQ(PluginApprovals::Hash("KroPlugin\\zero.so", &why), "");
    EXPECT_EQ(why, "is not a regular file");

    std::string locked = dir.write("game/KroPlugin/locked.so", "code");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // The folders on the way are opened to everyone, so that the read can fail only because of the
    // file's own mode. The read runs unprivileged because root may read a file whatever its mode.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::permissions(dir.file("game"), std::filesystem::perms::all);
    std::filesystem::permissions(dir.file("game/KroPlugin"), std::filesystem::perms::all);
    EXPECT_EQ(unprivileged([&] { return PluginApprovals::Hash(locked); }), "")
        << "a file that cannot be read is never taken as allowed";

    // Load refuses such a file by itself, without a prior call to Hash, and puts "the file " in
    // front of the same reason.
    CPlugin fifo("KroPlugin\\fifo.so");
    EXPECT_FALSE(fifo.Load(report, ""));
    EXPECT_EQ(fifo.LastLoadError(), "the file is not a regular file");
}

TEST_F(PluginApprovalsTest, FileNamesThatWouldBreakTheFileMakeOneKeyEach)
{
    SettingsStore settings(dir.file("config"), "kroveth.ini");
    PluginApprovals approvals(settings);
    // Each name holds something with a meaning in an ini file: the key separator, a section
    // header, a comment sign, a leading blank that may be trimmed, and a line break.
    const std::string names[] = {"Kro=x.so", "[Kro].so", ";Kro.so", " Kro.so", "Kro\nnew.so"};
    for (const std::string& name : names) {
        approvals.Remember("KroPlugin\\" + name, "ab12", true);
        EXPECT_EQ(approvals.Lookup("KroPlugin\\" + name, "ab12"),
                  PluginApprovals::Decision::Allowed)
            << name;
    }
    std::string stored = dir.read("config/KrovethPerm.ini");
    EXPECT_EQ(stored.find("[Kro]"), std::string::npos) << "no section made from a file name";
    // This key would exist if "Kro=x.so" had been cut at its equals sign or "Kro\nnew.so" at its
    // line break.
    EXPECT_EQ(approvals.Lookup("KroPlugin\\Kro", "ab12"), PluginApprovals::Decision::Unknown);
}

} // namespace

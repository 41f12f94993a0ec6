#include "content/doc_viewer_dlg.h"

#include "resources/ids.h"

#include "support/case_name.h"
#include "support/scripted_desktop.h"
#include "support/temp_dir.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

constexpr const char* kNoDocumentation = "No documentation found.";

Names listed(Dialog& d)
{
    auto& list = d.control<ListBox>(IDC_DOC_LIST);
    Names texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.itemText(i));
    return texts;
}

class DocViewerDlgTest : public ::testing::Test {
protected:
    TempDir root;
    std::string game = root.makeDir("Quake3");
    ScriptedDesktop desktop;

    std::string gameFile(const std::string& name) const { return game + "/" + name; }
    void write(const std::string& name) const { root.write("Quake3/" + name, "text"); }

    // The dialog ends itself while it starts; the modal run then finds it ended already.
    void expectEndedAtOnce()
    {
        desktop.expectModal(IDD_DOC_VIEWER, [](Dialog& d) {
            EXPECT_TRUE(d.isEnded()) << "the list is never offered";
            EXPECT_EQ(d.result(), IDCANCEL);
        });
    }
    void expectNothingFound()
    {
        desktop.expectMessage(kNoDocumentation, IDOK, "Error", MessageIcon::Error);
        expectEndedAtOnce();
    }
};

// ---- without a choice -------------------------------------------------------------------------

TEST_F(DocViewerDlgTest, OneDocumentOpensAtOnce)
{
    write("osp/readme.txt");
    write("osp/pak0.pk3");
    desktop.expectOpen(gameFile("osp/readme.txt"));
    expectEndedAtOnce();
    CDocViewerDlg dlg(desktop, game, "osp");
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
    EXPECT_EQ(desktop.opened, Names{gameFile("osp/readme.txt")});
}

TEST_F(DocViewerDlgTest, OpensThePathAsSpelledOnDisk)
{
    write("Defrag/ReadMe.TXT");
    desktop.expectOpen(gameFile("Defrag/ReadMe.TXT"));
    expectEndedAtOnce();
    CDocViewerDlg dlg(desktop, game, "DEFRAG");
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
}

TEST_F(DocViewerDlgTest, PathWithSpacesIsOpenedAsItIs)
{
    write("my mod/read me.txt");
    desktop.expectOpen(gameFile("my mod/read me.txt"));
    expectEndedAtOnce();
    CDocViewerDlg dlg(desktop, game, "my mod");
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
}

TEST_F(DocViewerDlgTest, FailedOpenIsNotReported)
{
    write("osp/readme.txt");
    desktop.expectOpen(gameFile("osp/readme.txt"), false);
    expectEndedAtOnce();
    CDocViewerDlg dlg(desktop, game, "osp");
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(DocViewerDlgTest, DocumentsInSubfoldersAreNotListed)
{
    write("osp/readme.txt");
    write("osp/docs/manual.txt");
    write("osp/docs/index.html");
    root.makeDir("Quake3/osp/notes.txt");
    desktop.expectOpen(gameFile("osp/readme.txt"));
    expectEndedAtOnce();
    CDocViewerDlg dlg(desktop, game, "osp");
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
}

TEST_F(DocViewerDlgTest, ModWithoutDocumentsSaysSo)
{
    write("osp/pak0.pk3");
    write("osp/docs/manual.txt");
    expectNothingFound();
    CDocViewerDlg dlg(desktop, game, "osp");
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
    EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(DocViewerDlgTest, EmptyGameDirLooksNowhere)
{
    // Documents in the game folder itself would be found if the empty mod were taken as a path.
    write("readme.txt");
    write("manual.html");
    desktop.expectMessage(kNoDocumentation, IDOK, "Error", MessageIcon::Error);
    desktop.expectModal(IDD_DOC_VIEWER, [](Dialog& d) {
        EXPECT_TRUE(d.isEnded());
        EXPECT_EQ(static_cast<CDocViewerDlg&>(d).FillDocList(), -1);
        EXPECT_EQ(listed(d), Names{});
    });
    CDocViewerDlg dlg(desktop, game, "");
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
    EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(DocViewerDlgTest, ModThatNamesNoFolderSaysSo)
{
    write("osp/readme.txt");
    expectNothingFound();
    CDocViewerDlg dlg(desktop, game, "cpma");
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
    EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(DocViewerDlgTest, ModThatNamesAFileSaysSo)
{
    write("osp");
    expectNothingFound();
    CDocViewerDlg dlg(desktop, game, "osp");
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
}

// ---- the engine's home folders --------------------------------------------------------------

TEST_F(DocViewerDlgTest, ListsTheDocumentsOfTheModInEveryFolderOnceTheHomesFirst)
{
    const std::string home = root.makeDir("home");
    root.write("home/OSP/readme.txt", "the home's");
    root.write("home/OSP/news.html", "text");
    write("osp/README.TXT");
    write("osp/manual.txt");
    write("osp/a.htm");
    desktop.expectModal(IDD_DOC_VIEWER, [this, home](Dialog& d) {
        EXPECT_EQ(listed(d), (Names{"manual.txt", "readme.txt", "a.htm", "news.html"}));
        desktop.expectOpen(home + "/OSP/readme.txt");
        doubleClickRow(d, IDC_DOC_LIST, 1);
    });
    CDocViewerDlg dlg(desktop, game, "osp", {home});
    EXPECT_EQ(dlg.runModal(), IDOK);
    EXPECT_EQ(desktop.opened, Names{home + "/OSP/readme.txt"}) << "the copy the game reads first";
}

TEST_F(DocViewerDlgTest, AModOnlyAHomeHoldsHasItsDocumentsThere)
{
    const std::string first = root.makeDir("first");
    const std::string second = root.makeDir("second");
    root.write("second/homemod/readme.txt", "text");
    desktop.expectOpen(second + "/homemod/readme.txt");
    expectEndedAtOnce();
    CDocViewerDlg dlg(desktop, game, "HomeMod", {first, second});
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
}

// ---- a game dir that would lead out of the game folder ------------------------------------------

struct HostileCase {
    const char* what;
    const char* gameDir;
};

class HostileGameDirTest : public DocViewerDlgTest,
                           public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileGameDirTest, IsTakenAsNoModAtAll)
{
    // Each of these names a folder with documents, outside the game folder or below a mod.
    root.write("outside/readme.txt", "text");
    root.write("Quake3/readme.txt", "text");
    write("osp/sub/readme.txt");
    desktop.expectMessage(kNoDocumentation, IDOK, "Error", MessageIcon::Error);
    desktop.expectModal(IDD_DOC_VIEWER, [](Dialog& d) {
        EXPECT_EQ(static_cast<CDocViewerDlg&>(d).FillDocList(), -1);
    });
    CDocViewerDlg dlg(desktop, game, GetParam().gameDir);
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
    EXPECT_TRUE(desktop.opened.empty());
}

INSTANTIATE_TEST_SUITE_P(DocViewer, HostileGameDirTest,
                         ::testing::Values(HostileCase{"parent folder", "../outside"},
                                           HostileCase{"parent itself", ".."},
                                           HostileCase{"back into the game folder", "osp/.."},
                                           HostileCase{"a subfolder", "osp/sub"},
                                           HostileCase{"a subfolder the Windows way", "osp\\sub"},
                                           HostileCase{"an absolute path", "/tmp"}),
                         CaseName{});

// ---- with a choice ---------------------------------------------------------------------------

TEST_F(DocViewerDlgTest, ListsTextThenWebPagesThenReadmes)
{
    write("osp/a.txt");
    write("osp/b.html");
    write("osp/c.txt");
    desktop.expectModal(IDD_DOC_VIEWER, [](Dialog& d) {
        EXPECT_FALSE(d.isEnded());
        EXPECT_EQ(d.caption(), "View Documentation");
        EXPECT_EQ(listed(d), (Names{"a.txt", "c.txt", "b.html"}));
        EXPECT_EQ(d.control<ListBox>(IDC_DOC_LIST).currentIndex(), -1);
        press(d, IDCANCEL);
    });
    CDocViewerDlg dlg(desktop, game, "osp");
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
    EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(DocViewerDlgTest, EveryKindOnceInItsTurn)
{
    for (const char* name : {"e.readme", "b.html", "F.HTML", "d.htm", "A.TXT", "c.txt", "g.pdf",
                             "h.txt.bak", "i.htmlx", "readme", "j.Readme"})
        write(std::string("osp/") + name);
    desktop.expectModal(IDD_DOC_VIEWER, [](Dialog& d) {
        EXPECT_EQ(listed(d),
                  (Names{"A.TXT", "c.txt", "d.htm", "F.HTML", "b.html", "e.readme", "j.Readme"}));
        EXPECT_EQ(static_cast<CDocViewerDlg&>(d).FillDocList(), 7);
        EXPECT_EQ(listed(d).size(), 7u) << "filling again replaces the list";
        press(d, IDCANCEL);
    });
    CDocViewerDlg dlg(desktop, game, "osp");
    dlg.runModal();
}

TEST_F(DocViewerDlgTest, ViewWithoutSelectionOpensNothing)
{
    write("osp/a.txt");
    write("osp/b.html");
    desktop.expectModal(IDD_DOC_VIEWER, [](Dialog& d) {
        press(d, IDOK);
        EXPECT_TRUE(d.isEnded());
    });
    CDocViewerDlg dlg(desktop, game, "osp");
    EXPECT_EQ(dlg.runModal(), IDOK);
    EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(DocViewerDlgTest, ViewOpensTheSelectedDocument)
{
    write("osp/a.txt");
    write("osp/b.html");
    write("osp/c.txt");
    desktop.expectModal(IDD_DOC_VIEWER, [this](Dialog& d) {
        clickRow(d, IDC_DOC_LIST, 2);
        EXPECT_FALSE(d.isEnded()) << "a click only selects";
        desktop.expectOpen(gameFile("osp/b.html"));
        press(d, IDOK);
        EXPECT_TRUE(desktop.done());
    });
    CDocViewerDlg dlg(desktop, game, "OSP");
    EXPECT_EQ(dlg.runModal(), IDOK);
    EXPECT_EQ(desktop.opened, Names{gameFile("osp/b.html")});
}

TEST_F(DocViewerDlgTest, DoubleClickOpensTheDocument)
{
    write("osp/a.txt");
    write("osp/c.txt");
    desktop.expectModal(IDD_DOC_VIEWER, [this](Dialog& d) {
        desktop.expectOpen(gameFile("osp/c.txt"));
        doubleClickRow(d, IDC_DOC_LIST, 1);
        EXPECT_TRUE(desktop.done()) << "the double-click opened the document";
        EXPECT_TRUE(d.isEnded());
    });
    CDocViewerDlg dlg(desktop, game, "osp");
    EXPECT_EQ(dlg.runModal(), IDOK);
    EXPECT_EQ(desktop.opened, Names{gameFile("osp/c.txt")});
}

TEST_F(DocViewerDlgTest, CancelOpensNothing)
{
    write("osp/a.txt");
    write("osp/c.txt");
    desktop.expectModal(IDD_DOC_VIEWER, [](Dialog& d) {
        clickRow(d, IDC_DOC_LIST, 0);
        press(d, IDCANCEL);
    });
    CDocViewerDlg dlg(desktop, game, "osp");
    EXPECT_EQ(dlg.runModal(), IDCANCEL);
    EXPECT_TRUE(desktop.opened.empty());
}

} // namespace

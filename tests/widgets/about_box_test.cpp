#include "widgets/about_box.h"
#include "widgets/installed_plugins_dlg.h"

#include "resources/ids.h"
#include "settings/settings_store.h"

#include "support/case_name.h"
#include "support/scripted_desktop.h"
#include "support/temp_dir.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::string kProgrammers = "PROGRAMING & DESIGN\r\nThe Kroveth developers\r\n\r\n";
const std::string kTesters = "KROVETH BETA TESTING\r\nEveryone who tried the early builds\r\n";

class AboutBoxTest : public ::testing::Test {
protected:
    TempDir dir;
    SettingsStore store{dir.path(), "kroveth.ini"};
    ScriptedDesktop desktop;
    std::vector<std::string> infos;
    int infoRequests = 0;
    CAboutBox about{desktop, store, [this] {
                        ++infoRequests;
                        return infos;
                    }};

    void writeCustomisation(std::string_view lines)
    {
        dir.write("Kroveth.dat", "[Settings]\r\n" + std::string(lines));
    }
    // Runs the box, checks it with `script` and closes it with OK.
    void run(std::function<void(Dialog&)> script)
    {
        desktop.expectModal(IDD_ABOUT, [script](Dialog& d) {
            script(d);
            press(d, IDOK);
        });
        EXPECT_EQ(about.runModal(), IDOK);
    }
};

TEST_F(AboutBoxTest, ShowsVersionCreditsAndLinksWithoutExtrasWhenThereIsNoCustomisation)
{
    run([](Dialog& d) {
        EXPECT_EQ(d.caption(), "About");
        EXPECT_EQ(d.control(IDC_ABOUT_VERSION).text(), "Kroveth v0.8");
        EXPECT_EQ(d.control(IDC_TEXT).text(), kProgrammers + kTesters);
        auto* credits = static_cast<QPlainTextEdit*>(d.control(IDC_TEXT).widget());
        EXPECT_TRUE(credits->isReadOnly());
        EXPECT_EQ(credits->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
        EXPECT_FALSE(d.control(IDC_ABOUT_CUSTOM_LINK).isShown());
        EXPECT_FALSE(d.control(IDC_ABOUT_CUSTOM_TEXT).isShown());
    });
}

// The tests are built without a web site or mail address, as a build is unless a distributor
// sets them: the web link leads to the README of the source tree (no README is installed beside
// the test program), and there is no mail link.
TEST_F(AboutBoxTest,
       WithoutABuiltWebSiteTheWebLinkOpensTheReadmeAndWithoutAMailAddressNoMailLinkShows)
{
    run([this](Dialog& d) {
        EXPECT_EQ(d.control(IDC_ABOUT_WEB_LABEL).text(), "For how to use Kroveth, read its:");
        EXPECT_EQ(d.control(IDC_ABOUT_WEB).text(), "README");
        const std::string readme = d.control(IDC_ABOUT_WEB).toolTip();
        EXPECT_TRUE(readme.ends_with("/README.md")) << readme;
        std::string firstLine;
        std::getline(std::ifstream(readme), firstLine);
        EXPECT_EQ(firstLine, "# Kroveth") << readme;
        for (int id : {IDC_ABOUT_WEB_LABEL, IDC_ABOUT_WEB})
            EXPECT_TRUE(d.control(id).isShown()) << id;
        for (int id : {IDC_ABOUT_EMAIL_LABEL, IDC_ABOUT_EMAIL})
            EXPECT_FALSE(d.control(id).isShown()) << id;

        // The web row takes the mail row's place next to the buttons, the credits its room.
        EXPECT_EQ(d.control(IDC_ABOUT_WEB_LABEL).widget()->y(), d.dialogRect(7, 170, 143, 8).y());
        EXPECT_EQ(d.control(IDC_ABOUT_WEB).widget()->y(), d.dialogRect(111, 180, 94, 8).y());
        const int row = d.dialogRect(7, 170, 143, 8).y() - d.dialogRect(7, 145, 122, 8).y();
        EXPECT_EQ(d.control(IDC_TEXT).widget()->height(),
                  d.dialogRect(7, 34, 198, 108).height() + row);

        desktop.expectOpen(readme);
        press(d, IDC_ABOUT_WEB);
        pressKey(d, Qt::Key_Tab);
        EXPECT_FALSE(d.control(IDC_ABOUT_EMAIL).hasFocus()) << "the hidden link is no stop";
    });
    EXPECT_TRUE(about.m_webLink.isVisited());
}

TEST_F(AboutBoxTest, WebAndMailLinksOpenTheirTargets)
{
    about.m_links = AboutLinksFor("https://kroveth.example.org/", "kroveth@example.org", {});
    run([this](Dialog& d) {
        EXPECT_EQ(d.control(IDC_ABOUT_WEB_LABEL).text(), "For the latest news and updates go to:");
        EXPECT_EQ(d.control(IDC_ABOUT_WEB).text(), "kroveth.example.org");
        EXPECT_EQ(d.control(IDC_ABOUT_WEB).toolTip(), "https://kroveth.example.org/");
        EXPECT_EQ(d.control(IDC_ABOUT_EMAIL).text(), "kroveth@example.org");
        EXPECT_EQ(d.control(IDC_ABOUT_EMAIL).toolTip(),
                  "mailto:kroveth@example.org?subject=Kroveth");
        for (int id : {IDC_ABOUT_WEB_LABEL, IDC_ABOUT_WEB, IDC_ABOUT_EMAIL_LABEL, IDC_ABOUT_EMAIL})
            EXPECT_TRUE(d.control(id).isShown()) << id;
        EXPECT_EQ(d.control(IDC_ABOUT_WEB_LABEL).widget()->y(), d.dialogRect(7, 145, 122, 8).y())
            << "where it was designed";
        EXPECT_EQ(d.control(IDC_TEXT).widget()->geometry(), d.dialogRect(7, 34, 198, 108));
        desktop.expectOpen("https://kroveth.example.org/");
        press(d, IDC_ABOUT_WEB);
        desktop.expectOpen("mailto:kroveth@example.org?subject=Kroveth");
        pressKey(d, Qt::Key_Tab);
        ASSERT_TRUE(d.control(IDC_ABOUT_EMAIL).hasFocus()) << "the links follow each other";
        pressKey(d, Qt::Key_Space);
    });
    EXPECT_TRUE(about.m_webLink.isVisited());
    EXPECT_TRUE(about.m_emailLink.isVisited());
}

TEST_F(AboutBoxTest, LongAddressesGrowToTheLeftAndStayInTheBox)
{
    about.m_links = AboutLinksFor("https://games.example.com/quake3/launchers/kroveth/",
                                  "kroveth-bug-reports@games.example.com", {});
    run([](Dialog& d) {
        for (int id : {IDC_ABOUT_WEB, IDC_ABOUT_EMAIL}) {
            QRect link = d.control(id).widget()->geometry();
            EXPECT_TRUE(d.window()->rect().contains(link)) << id;
            EXPECT_EQ(link.right(), d.dialogRect(7, 0, 198, 8).right()) << id;
        }
    });
}

struct LinksCase {
    const char* what;
    const char* webUrl;
    const char* mailAddress;
    std::vector<std::string> readmes; // "%DIR%" is the test's folder, which holds README.md
    AboutLinks links;
};

void PrintTo(const LinksCase& c, std::ostream* os)
{
    *os << c.what;
}

class AboutLinksTest : public ::testing::TestWithParam<LinksCase> {};

TEST_P(AboutLinksTest, ComeFromTheBuildsAddressesOrTheReadme)
{
    TempDir dir;
    dir.write("README.md", "# Kroveth\n");
    auto inFolder = [&dir](std::string text) {
        if (text.starts_with("%DIR%"))
            text.replace(0, 5, dir.path());
        return text;
    };
    std::vector<std::string> readmes;
    for (const std::string& readme : GetParam().readmes)
        readmes.push_back(inFolder(readme));
    AboutLinks links = AboutLinksFor(GetParam().webUrl, GetParam().mailAddress, readmes);
    AboutLinks expected = GetParam().links;
    expected.webTarget = inFolder(expected.webTarget);
    EXPECT_EQ(links.webLabel, expected.webLabel);
    EXPECT_EQ(links.webText, expected.webText);
    EXPECT_EQ(links.webTarget, expected.webTarget);
    EXPECT_EQ(links.mailText, expected.mailText);
    EXPECT_EQ(links.mailTarget, expected.mailTarget);
}

const char* const kNews = "For the latest news and updates go to:";
const char* const kReadme = "For how to use Kroveth, read its:";

INSTANTIATE_TEST_SUITE_P(
    Widgets, AboutLinksTest,
    ::testing::Values(LinksCase{"web site and mail address",
                                "https://q3.example.net/",
                                "team@example.net",
                                {"%DIR%/README.md"},
                                {kNews, "q3.example.net", "https://q3.example.net/",
                                 "team@example.net", "mailto:team@example.net?subject=Kroveth"}},
                      LinksCase{"web site with a path",
                                "http://example.net/games/kroveth/",
                                "",
                                {},
                                {kNews, "example.net/games/kroveth",
                                 "http://example.net/games/kroveth/", "", ""}},
                      LinksCase{"mail url with its own subject",
                                "",
                                "mailto:team@example.net?subject=Help",
                                {"%DIR%/README.md"},
                                {kReadme, "README", "%DIR%/README.md", "team@example.net",
                                 "mailto:team@example.net?subject=Help"}},
                      LinksCase{"the first README there is",
                                "",
                                "",
                                {"%DIR%/missing/README.md", "%DIR%/README.md"},
                                {kReadme, "README", "%DIR%/README.md", "", ""}},
                      LinksCase{
                          "no README", "", "", {"%DIR%/missing/README.md"}, {"", "", "", "", ""}},
                      LinksCase{"a folder is no README", "", "", {"%DIR%"}, {"", "", "", "", ""}}),
    CaseName());

TEST_F(AboutBoxTest, AboutTextPhrasesBecomeLinesBetweenProgrammersAndTesters)
{
    writeCustomisation("AboutText=Maps by Ada;Skins by Bob\r\n");
    run([](Dialog& d) {
        EXPECT_EQ(d.control(IDC_TEXT).text(),
                  kProgrammers + "Maps by Ada\r\nSkins by Bob\r\n\r\n" + kTesters);
    });
}

TEST_F(AboutBoxTest, LinkTextWithoutUrlShowsALinkWhoseActivationFails)
{
    writeCustomisation("LinkText=Our clan\r\n");
    run([this](Dialog& d) {
        Control& link = d.control(IDC_ABOUT_CUSTOM_LINK);
        EXPECT_TRUE(link.isShown());
        EXPECT_EQ(link.text(), "Our clan");
        EXPECT_EQ(about.m_customLink.GetLinkTarget(), "");
        // Fitted to the placeholder, right edge where it was designed.
        QFontMetrics metrics(link.widget()->font());
        EXPECT_EQ(link.widget()->width(),
                  metrics.horizontalAdvance(QStringLiteral("custom link needs to be long")));
        EXPECT_EQ(link.widget()->geometry().right(), d.dialogRect(122, 194, 83, 8).right());
        EXPECT_TRUE(static_cast<QLabel*>(link.widget())->alignment() & Qt::AlignRight);

        desktop.expectMessage("Can't open link:\n\nThe specified file was not found.", IDOK,
                              "Kroveth", MessageIcon::Warning);
        press(d, IDC_ABOUT_CUSTOM_LINK);
        EXPECT_EQ(desktop.beeps, 1);
    });
}

TEST_F(AboutBoxTest, CustomLinkOpensItsUrl)
{
    writeCustomisation("LinkText=Clan site\r\nLinkURL=https://clan.example.org/\r\n");
    run([this](Dialog& d) {
        EXPECT_EQ(d.control(IDC_ABOUT_CUSTOM_LINK).toolTip(), "https://clan.example.org/");
        desktop.expectOpen("https://clan.example.org/");
        press(d, IDC_ABOUT_CUSTOM_LINK);
    });
}

TEST_F(AboutBoxTest, CustomTextShowsItsLabel)
{
    writeCustomisation("CustomText=Served by the LAN party crew\r\n");
    run([](Dialog& d) {
        EXPECT_TRUE(d.control(IDC_ABOUT_CUSTOM_TEXT).isShown());
        EXPECT_EQ(d.control(IDC_ABOUT_CUSTOM_TEXT).text(), "Served by the LAN party crew");
        EXPECT_FALSE(d.control(IDC_ABOUT_CUSTOM_LINK).isShown());
    });
}

TEST_F(AboutBoxTest, PluginInfoListsTheDescriptionsAskedForEachTime)
{
    infos = {"Rocket arena settings", "Bot names"};
    auto expectList = [this](std::string text) {
        desktop.expectModal(IDD_INSTALLED_PLUGINS, [text](Dialog& list) {
            EXPECT_EQ(list.caption(), "Installed Plug-in's");
            EXPECT_EQ(list.control(IDC_TEXT).text(), text);
            press(list, IDOK);
        });
    };
    run([&](Dialog& d) {
        expectList("Rocket arena settings\r\n\r\nBot names\r\n\r\n");
        press(d, IDC_ABOUT_PLUGIN_INFO);
        infos = {"Bot names"};
        expectList("Bot names\r\n\r\n");
        press(d, IDC_ABOUT_PLUGIN_INFO);
        EXPECT_FALSE(d.isEnded()) << "closing the list leaves the about box open";
    });
    EXPECT_EQ(infoRequests, 2);
}

// ---- the installed plug-ins ---------------------------------------------------------------------

struct PluginListCase {
    const char* what;
    std::vector<std::string> infos;
    const char* text;
};

class InstalledPluginsDlgTest : public ::testing::TestWithParam<PluginListCase> {};

TEST_P(InstalledPluginsDlgTest, ShowsEachDescriptionFollowedByAnEmptyLine)
{
    ScriptedDesktop desktop;
    CInstalledPluginsDlg dlg(desktop, GetParam().infos);
    std::string expected = GetParam().text;
    desktop.expectModal(IDD_INSTALLED_PLUGINS, [expected](Dialog& d) {
        auto* edit = static_cast<QPlainTextEdit*>(d.control(IDC_TEXT).widget());
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(d.control(IDC_TEXT).text(), expected);
        pressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.runModal(), IDOK);
    EXPECT_EQ(dlg.m_strText, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, InstalledPluginsDlgTest,
    ::testing::Values(PluginListCase{"none", {}, "No plug-in's found"},
                      PluginListCase{"two without descriptions", {"", ""}, "\r\n\r\n\r\n\r\n"},
                      PluginListCase{
                          "one", {"Rocket arena settings"}, "Rocket arena settings\r\n\r\n"}),
    CaseName());

} // namespace

#include "widgets/hyperlink.h"

#include "platform/dialog.h"

#include "support/case_name.h"
#include "support/scripted_desktop.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using K = ControlKind;

constexpr int kLink = 40;
constexpr int kRightLink = 41;

// A link, a right-aligned link that starts hidden, and buttons around them to take the focus.
const DialogTemplate kLinksTemplate{902,
                                    "Links",
                                    200,
                                    60,
                                    DialogStyle::SystemMenu,
                                    {
                                        {IDOK, K::DefaultPushButton, "OK", 7, 40, 50, 14},
                                        {kLink, K::Label, "the link", 7, 7, 150, 8},
                                        {kRightLink, K::Label, "", 7, 20, 186, 8,
                                         ControlStyle::RightAligned | ControlStyle::Hidden},
                                        {IDCANCEL, K::PushButton, "Cancel", 143, 40, 50, 14},
                                    }};

const std::string kErrorPrefix = "Can't open link:\n\n";

class HyperLinkTest : public ::testing::Test {
protected:
    ScriptedDesktop desktop;
    Dialog dialog{kLinksTemplate, desktop};
    CHyperLink link;

    void SetUp() override
    {
        dialog.create();
        link.attach(dialog, kLink);
        showActive(dialog);
    }

    QLabel* label(int id = kLink) const
    {
        return static_cast<QLabel*>(dialog.control(id).widget());
    }
    QColor shownColour() const { return label()->palette().color(QPalette::WindowText); }
    QPoint outside() const { return QPoint(label()->width() + 20, label()->height() / 2); }
    void click() { QTest::mouseClick(label(), Qt::LeftButton, {}, label()->rect().center()); }
    void expectFailure(const std::string& reason)
    {
        desktop.expectMessage(kErrorPrefix + reason, IDOK, "Kroveth", MessageIcon::Warning);
    }
};

TEST_F(HyperLinkTest, LooksLikeALinkSizedToItsText)
{
    EXPECT_EQ(link.GetLinkTarget(), "the link") << "without a target the text is the target";
    EXPECT_TRUE(label()->font().underline());
    EXPECT_EQ(shownColour(), QColor(0, 0, 255));
    EXPECT_EQ(label()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(label()->toolTip().toStdString(), "the link");

    QRect designed = dialog.dialogRect(7, 7, 150, 8);
    QFontMetrics metrics(label()->font());
    EXPECT_EQ(label()->x(), designed.x()) << "the left edge stays";
    EXPECT_EQ(label()->width(), metrics.horizontalAdvance(QStringLiteral("the link")));
    EXPECT_EQ(label()->height(), metrics.height());
}

TEST_F(HyperLinkTest, EmptyLabelShowsItsTargetAndKeepsItsRightEdge)
{
    CHyperLink right;
    right.SetLinkTarget("https://kroveth.example.org/");
    right.attach(dialog, kRightLink);
    EXPECT_EQ(dialog.control(kRightLink).text(), "https://kroveth.example.org/");
    EXPECT_FALSE(dialog.control(kRightLink).isShown()) << "attaching leaves it as it was";

    dialog.control(kRightLink).setText("site");
    right.SetLinkTarget("https://example.org/");
    EXPECT_TRUE(dialog.control(kRightLink).isShown()) << "a new target shows the link";
    EXPECT_EQ(label(kRightLink)->toolTip().toStdString(), "https://example.org/");
    QRect designed = dialog.dialogRect(7, 20, 186, 8);
    QFontMetrics metrics(label(kRightLink)->font());
    EXPECT_EQ(label(kRightLink)->geometry().right(), designed.right());
    EXPECT_EQ(label(kRightLink)->width(), metrics.horizontalAdvance(QStringLiteral("site")));
}

// ---- opening ------------------------------------------------------------------------------------

// Targets may name files of the test's folder: "%DIR%" stands for it. It holds a document, one
// with a blank in its name, a program, a desktop entry and a folder.
class HyperLinkFileTest : public HyperLinkTest {
protected:
    HyperLinkFileTest()
    {
        files.write("notes.txt", "notes");
        files.write("my notes.txt", "notes");
        std::filesystem::permissions(files.write("run.sh", "#!/bin/sh\n"),
                                     std::filesystem::perms::owner_all);
        files.write("kroveth.desktop", "[Desktop Entry]\nExec=xterm\n");
        files.makeDir("maps");
    }
    std::string inFolder(std::string text) const
    {
        for (size_t at = text.find("%DIR%"); at != std::string::npos; at = text.find("%DIR%"))
            text.replace(at, 5, files.path());
        return text;
    }
    TempDir files;
};

struct OpenCase {
    const char* what;
    const char* target;
    const char* opened; // what the desktop is asked to open; nullptr: the target itself
};

void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.what;
}

class HyperLinkOpenTest : public HyperLinkFileTest,
                          public ::testing::WithParamInterface<OpenCase> {};

TEST_P(HyperLinkOpenTest, ClickOpensThroughTheDesktopAndMarksItVisited)
{
    const std::string target = inFolder(GetParam().target);
    const std::string opened = GetParam().opened ? inFolder(GetParam().opened) : target;
    link.SetLinkTarget(target);
    desktop.expectOpen(opened);
    click();
    EXPECT_EQ(desktop.opened, std::vector<std::string>{opened});
    EXPECT_TRUE(link.isVisited());
    EXPECT_EQ(desktop.beeps, 0);
    EXPECT_TRUE(desktop.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    HyperLink, HyperLinkOpenTest,
    ::testing::Values(
        OpenCase{"web site", "https://kroveth.example.org/", nullptr},
        OpenCase{"plain http", "http://example.org/maps", nullptr},
        OpenCase{"scheme in capitals", "HTTPS://EXAMPLE.ORG/", nullptr},
        OpenCase{"mail address", "mailto:kroveth@example.org?subject=Kroveth", nullptr},
        OpenCase{"web address without scheme", "www.example.com", "https://www.example.com"},
        OpenCase{"host, port and path without scheme", "q3.example.org:8080/maps?page=2",
                 "https://q3.example.org:8080/maps?page=2"},
        OpenCase{"local file", "%DIR%/notes.txt", nullptr},
        OpenCase{"file url", "file://%DIR%/my%20notes.txt", "%DIR%/my notes.txt"},
        OpenCase{"file url of localhost", "file://localhost%DIR%/notes.txt", "%DIR%/notes.txt"}),
    CaseName());

struct FailureCase {
    const char* what;
    const char* target;
    bool desktopAsked; // the desktop was asked and could not open it
    const char* reason;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.what;
}

class HyperLinkFailureTest : public HyperLinkFileTest,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HyperLinkFailureTest, IsReportedWithABeepAndLeavesTheLinkUnvisited)
{
    const FailureCase& c = GetParam();
    const std::string target = inFolder(c.target);
    link.SetLinkTarget(target);
    if (c.desktopAsked)
        desktop.expectOpen(target, false);
    expectFailure(c.reason);
    click();
    EXPECT_EQ(desktop.opened.size(), c.desktopAsked ? 1u : 0u);
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_FALSE(link.isVisited());
    EXPECT_EQ(shownColour(), QColor(0, 128, 128)) << "the link keeps the focus";
}

constexpr const char* kNotFound = "The specified file was not found.";
constexpr const char* kNotOpened = "Links of this kind are not opened.";
constexpr const char* kNoApplication =
    "There is no application associated\nwith the given filename extension.";

INSTANTIATE_TEST_SUITE_P(
    HyperLink, HyperLinkFailureTest,
    ::testing::Values(
        FailureCase{"empty target", "", false, kNotFound},
        FailureCase{"missing local file", "%DIR%/missing.txt", false, kNotFound},
        FailureCase{"missing file url", "file://%DIR%/missing.txt", false, kNotFound},
        FailureCase{"program", "%DIR%/run.sh", false, kNotOpened},
        FailureCase{"program by its file url", "file://%DIR%/run.sh", false, kNotOpened},
        FailureCase{"desktop entry", "%DIR%/kroveth.desktop", false, kNotOpened},
        FailureCase{"folder", "%DIR%/maps", false, kNotOpened},
        FailureCase{"file url of another machine", "file://server/share/notes.txt", false,
                    kNotOpened},
        FailureCase{"relative path", "maps/notes.txt", false, kNotOpened},
        FailureCase{"Windows path", "C:\\Quake3\\quake3.exe", false, kNotOpened},
        FailureCase{"other scheme", "ftp://x", false, kNotOpened},
        FailureCase{"scheme as a prefix", "httpx://example.org/", false, kNotOpened},
        FailureCase{"host name without a dot", "kroveth", false, kNotOpened},
        FailureCase{"blank in a web address", "www.example.com/a b", false, kNotOpened},
        FailureCase{"no application", "https://kroveth.example.org/", true, kNoApplication}),
    CaseName());

// ---- keyboard and mouse -------------------------------------------------------------------------

struct KeyCase {
    const char* what;
    int key;
    bool opens;
};

class HyperLinkKeyTest : public HyperLinkTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(HyperLinkKeyTest, TabReachesTheLinkAndOnlySpaceOpensIt)
{
    link.SetLinkTarget("https://kroveth.example.org/");
    dialog.control(IDOK).setFocus();
    pressKey(dialog, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), label());
    EXPECT_TRUE(link.isFocused());
    if (GetParam().opens)
        desktop.expectOpen("https://kroveth.example.org/");
    pressKey(dialog, GetParam().key);
    EXPECT_EQ(link.isVisited(), GetParam().opens);
    EXPECT_FALSE(dialog.isEnded());
}

INSTANTIATE_TEST_SUITE_P(HyperLink, HyperLinkKeyTest,
                         ::testing::Values(KeyCase{"space", Qt::Key_Space, true},
                                           KeyCase{"letter", Qt::Key_A, false},
                                           KeyCase{"arrow", Qt::Key_Down, false},
                                           KeyCase{"backspace", Qt::Key_Backspace, false}),
                         CaseName());

TEST_F(HyperLinkTest, PressInsideAndReleaseOutsideOpensNothing)
{
    link.SetLinkTarget("https://kroveth.example.org/");
    QPoint inside = label()->rect().center();
    QTest::mousePress(label(), Qt::LeftButton, {}, inside);
    EXPECT_TRUE(link.isFocused()) << "a press takes the focus";
    QTest::mouseMove(label(), outside());
    QTest::mouseRelease(label(), Qt::LeftButton, {}, outside());
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_FALSE(link.isVisited());
}

TEST_F(HyperLinkTest, MouseOverFollowsThePointer)
{
    // Moves through the window, as the pointer moves: the label gets them while the pointer is
    // over it, and is told when it leaves.
    auto movePointer = [this](QPoint inLabel) {
        QTest::mouseMove(dialog.window()->windowHandle(), label()->mapTo(dialog.window(), inLabel));
    };
    QPoint centre = label()->rect().center();
    movePointer(QPoint(-5, -5));
    EXPECT_FALSE(link.isMouseOver());
    movePointer(centre);
    EXPECT_TRUE(link.isMouseOver());
    movePointer(outside());
    EXPECT_FALSE(link.isMouseOver());
    movePointer(centre);
    ASSERT_TRUE(link.isMouseOver());
    label()->setFocus();
    dialog.control(IDCANCEL).setFocus();
    EXPECT_FALSE(link.isMouseOver()) << "losing the focus ends it too";
}

TEST_F(HyperLinkTest, FocusColourWhileFocusedThenVisitedColour)
{
    link.SetLinkTarget("https://kroveth.example.org/");
    EXPECT_EQ(shownColour(), QColor(0, 0, 255));
    desktop.expectOpen("https://kroveth.example.org/");
    click();
    EXPECT_EQ(QApplication::focusWidget(), label());
    EXPECT_EQ(shownColour(), QColor(0, 128, 128));
    pressKey(dialog, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), label());
    EXPECT_FALSE(link.isFocused());
    EXPECT_EQ(shownColour(), QColor(128, 0, 128));
}

TEST_F(HyperLinkTest, AttachingToANewWindowStartsUnvisited)
{
    link.SetLinkTarget("https://kroveth.example.org/");
    desktop.expectOpen("https://kroveth.example.org/");
    click();
    ASSERT_TRUE(link.isVisited());
    dialog.create();
    link.attach(dialog, kLink);
    EXPECT_FALSE(link.isVisited());
    EXPECT_EQ(link.GetLinkTarget(), "https://kroveth.example.org/");
    EXPECT_EQ(shownColour(), QColor(0, 0, 255));
}

// ---- the reasons --------------------------------------------------------------------------------

struct ReasonCase {
    const char* what;
    int code;
    const char* reason;
};

class LinkErrorTest : public HyperLinkTest, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(LinkErrorTest, ShowsTheReasonForItsCode)
{
    expectFailure(GetParam().reason);
    link.ShowLinkError(GetParam().code);
    EXPECT_EQ(desktop.beeps, 0) << "the beep belongs to OpenLink";
}

INSTANTIATE_TEST_SUITE_P(
    HyperLink, LinkErrorTest,
    ::testing::Values(
        ReasonCase{"out of resources", 0, "The operating system is out\nof memory or resources."},
        ReasonCase{"file not found", 2, "The specified file was not found."},
        ReasonCase{"path not found", 3, "The specified path was not found."},
        ReasonCase{"access denied", 5,
                   "The operating system denied\naccess to the specified file."},
        ReasonCase{"out of memory", 8, "There was not enough memory to complete the operation."},
        ReasonCase{"bad program", 11,
                   "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        ReasonCase{"sharing violation", 26, "A sharing violation occurred. "},
        ReasonCase{"incomplete association", 27,
                   "The filename association is\nincomplete or invalid."},
        ReasonCase{"DDE timeout", 28,
                   "The DDE transaction could not\nbe completed because the request timed out."},
        ReasonCase{"DDE failure", 29, "The DDE transaction failed."},
        ReasonCase{"DDE busy", 30,
                   "The DDE transaction could not\nbe completed because other DDE "
                   "transactions\nwere being processed."},
        ReasonCase{"no association", 31,
                   "There is no application associated\nwith the given filename extension."},
        ReasonCase{"library not found", 32, "The specified dynamic-link library was not found."},
        ReasonCase{"kind not opened", CHyperLink::kNotOpened, "Links of this kind are not opened."},
        ReasonCase{"unknown", 1, "Unknown Error (1) occurred."},
        ReasonCase{"unknown above the table", 33, "Unknown Error (33) occurred."},
        ReasonCase{"negative", -7, "Unknown Error (-7) occurred."}),
    CaseName());

} // namespace

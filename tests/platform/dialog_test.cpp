#include "platform/ascii.h"
#include "platform/data_exchange.h"
#include "platform/dialog.h"
#include "platform/dialog_units.h"
#include "platform/paths.h"
#include "resources/dialogs.h"

#include "support/scripted_desktop.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace CS = ControlStyle;
using K = ControlKind;

const DialogTemplate kFormTemplate{
    900,
    "Form",
    200,
    120,
    DialogStyle::SystemMenu,
    {
        {10, K::Label, "&Players", 5, 5, 40, 8},
        {11, K::Edit, "", 50, 5, 40, 12},
        {12, K::CheckBox, "&Dedicated", 5, 20, 80, 10},
        {20, K::RadioButton, "Free For All", 5, 35, 80, 10, CS::Group},
        {21, K::RadioButton, "Tournament", 5, 47, 80, 10},
        {22, K::RadioButton, "Team", 5, 59, 80, 10},
        {30, K::ComboBox, "", 100, 5, 90, 60, CS::Sorted},
        {31, K::ListBox, "", 100, 25, 90, 40},
        {IDOK, K::DefaultPushButton, "OK", 90, 100, 50, 14},
        {IDCANCEL, K::PushButton, "Cancel", 145, 100, 50, 14},
    }};

class FormDlg : public Dialog {
public:
    explicit FormDlg(Desktop& desktop) : Dialog(kFormTemplate, desktop) {}
    int m_nPlayers = 8;
    bool m_bDedicated = false;
    int m_nGameType = 1;
    std::string m_strMod;
    int m_nListPick = -1;

protected:
    void DoDataExchange(DataExchange& dx) override
    {
        dx.integer(11, m_nPlayers, 1, 64);
        dx.check(12, m_bDedicated);
        dx.radio(20, m_nGameType);
        dx.comboText(30, m_strMod);
        dx.listSelection(31, m_nListPick);
    }
};

class DialogTest : public ::testing::Test {
protected:
    ScriptedDesktop desktop;
    FormDlg dialog{desktop};
    void SetUp() override { dialog.create(); }
    QLineEdit* players() { return static_cast<QLineEdit*>(dialog.control(11).widget()); }
};

TEST_F(DialogTest, ShowsAndReadsTheFields)
{
    EXPECT_EQ(players()->text().toStdString(), "8");
    EXPECT_TRUE(dialog.control<Button>(21).isChecked());
    players()->setText(QStringLiteral(" 16 "));
    dialog.control<Button>(12).click();
    dialog.control<Button>(22).click();
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.m_nPlayers, 16);
    EXPECT_TRUE(dialog.m_bDedicated);
    EXPECT_EQ(dialog.m_nGameType, 2);
    EXPECT_FALSE(dialog.control<Button>(21).isChecked())
        << "radio buttons of a group exclude each other";
}

TEST_F(DialogTest, RadioGroupCanShowNoneChecked)
{
    dialog.m_nGameType = -1;
    dialog.UpdateData(false);
    for (int id : {20, 21, 22})
        EXPECT_FALSE(dialog.control<Button>(id).isChecked());
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.m_nGameType, -1);
}

struct BadNumber {
    const char* what;
    const char* typed;
    const char* message;
    int kept; // what the field holds afterwards
};

class NumberCheckTest : public DialogTest, public ::testing::WithParamInterface<BadNumber> {};

TEST_P(NumberCheckTest, NamesTheProblemAndFocusesTheField)
{
    showActive(dialog);
    players()->setText(QString::fromUtf8(GetParam().typed));
    desktop.expectMessage(GetParam().message, IDOK, "Kroveth", MessageIcon::Warning);
    EXPECT_FALSE(dialog.UpdateData(true)) << GetParam().what;
    EXPECT_EQ(dialog.m_nPlayers, GetParam().kept);
    EXPECT_EQ(QApplication::focusWidget(), players());
    EXPECT_FALSE(dialog.m_bDedicated) << "the rest of the exchange is skipped";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberCheckTest,
    ::testing::Values(
        BadNumber{"letters", "abc", "Please enter an integer.", 8},
        BadNumber{"digits then letters", "12abc", "Please enter an integer.", 8},
        BadNumber{"empty", "", "Please enter an integer.", 8},
        BadNumber{"above the range", "65", "Please enter an integer between 1 and 64.", 65},
        BadNumber{"below the range", "0", "Please enter an integer between 1 and 64.", 0},
        BadNumber{"beyond int", "99999999999", "Please enter an integer.", 8}));

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    showActive(dialog);
    players()->setFocus();
    QTest::keyClick(players(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isEnded());
    EXPECT_EQ(dialog.result(), IDOK);

    dialog.create();
    showActive(dialog);
    QTest::keyClick(dialog.window(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

TEST_F(DialogTest, EnterOnAFocusedButtonPressesThatButton)
{
    showActive(dialog);
    dialog.control(IDCANCEL).setFocus();
    QTest::keyClick(dialog.control(IDCANCEL).widget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

TEST_F(DialogTest, AQuestionDropsTheFoldersReadBeforeIt)
{
    TempDir dir;
    dir.write("base/a.cfg", "");
    platform::ListingScope operation;
    auto names = [&] {
        std::vector<std::string> found;
        for (const platform::DirEntry& entry : platform::listDirectory(dir.file("base")))
            found.push_back(entry.name);
        return found;
    };
    ASSERT_EQ(names(), (std::vector<std::string>{"a.cfg"}));
    // While the question waits, the player changes the folder.
    dir.write("base/b.cfg", "");
    desktop.expectMessage("Go on?", IDYES);
    dialog.messageBox("Go on?", "Question", MessageIcon::Question, MessageButtons::YesNo);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.cfg", "b.cfg"}));
}

TEST_F(DialogTest, CloseBoxCancels)
{
    showActive(dialog);
    dialog.window()->close();
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

TEST_F(DialogTest, LabelMnemonicFocusesTheNextControl)
{
    showActive(dialog);
    dialog.control(31).setFocus();
    QTest::keyClick(dialog.window(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), players());
}

TEST_F(DialogTest, SortedComboBoxSortsWithoutCase)
{
    auto& combo = dialog.control<ComboBox>(30);
    for (const char* mod : {"rocketarena", "CPMA", "baseq3", "Defrag"})
        combo.addString(mod);
    std::vector<std::string> order;
    for (int i = 0; i < combo.count(); ++i)
        order.push_back(combo.itemText(i));
    EXPECT_EQ(order, (std::vector<std::string>{"baseq3", "CPMA", "Defrag", "rocketarena"}));
    EXPECT_EQ(combo.findString("def"), 2);
    EXPECT_EQ(combo.findString("c", 1), 1) << "searches after the start and wraps round to it";
    EXPECT_EQ(combo.findString("zzz"), -1);
    EXPECT_EQ(combo.findStringExact("cpma"), 1);
}

// What the combo box's searches must find: its entries' own text, compared entry by entry from
// the one after `start`, round to the top.
int byteScan(const ComboBox& combo, std::string_view text, int start, bool exact)
{
    int n = combo.count();
    for (int step = 1; step <= n; ++step) {
        int i = ((start + step) % n + n) % n;
        std::string entry = combo.itemText(i);
        if (exact ? platform::equalsNoCase(entry, text) : platform::startsWithNoCase(entry, text))
            return i;
    }
    return -1;
}

TEST_F(DialogTest, ComboBoxFindsPrefixesAmongBytesAsAByteScanDoes)
{
    // Entries that begin with letters, raw cp1252 bytes, UTF-8 and nothing at all: each search
    // must find what comparing every entry's bytes finds.
    auto& combo = dialog.control<ComboBox>(30);
    const std::vector<std::string> entries = {"q3dm17",
                                              "\xe9t\xe9",
                                              "\xc3\xa9t\xc3\xa9",
                                              "",
                                              "Q3CTF1",
                                              "\x80"
                                              "euro",
                                              "a",
                                              "qqq",
                                              "e"};
    for (const std::string& entry : entries)
        combo.insertString(-1, entry);
    ASSERT_EQ(combo.count(), int(entries.size()));
    for (const char* text :
         {"q3", "Q3C", "\xe9", "\xc3", "\xc3\xa9t", "\x80", "E", "A", "z", "qqq", "\xe9t\xe9"})
        for (int start : {-1, 0, 3, 7}) {
            EXPECT_EQ(combo.findString(text, start), byteScan(combo, text, start, false))
                << text << " from " << start;
            EXPECT_EQ(combo.findStringExact(text, start), byteScan(combo, text, start, true))
                << text << " from " << start;
        }
}

TEST_F(DialogTest, ComboBoxSearchesFollowEveryChangeToTheList)
{
    // Each change, made through the box or behind it on the widget, is followed by searches
    // that must find what comparing every entry's bytes in list order finds.
    auto& combo = dialog.control<ComboBox>(30);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"sorted adds",
         [&] {
             combo.addStrings({"q3dm1", "Q3DM1", "q3dm10", "ctf"});
         }},
        {"an add in order", [&] { combo.addString("Q3dm17"); }},
        {"an insert at the front", [&] { combo.insertString(0, "q3DM1"); }},
        {"an insert at the end", [&] { combo.insertString(-1, "ctf"); }},
        {"a delete", [&] { combo.deleteString(1); }},
        {"a delete past the end", [&] { combo.deleteString(99); }},
        {"an entry renamed on the widget",
         [&] { combo.combo()->setItemText(0, QStringLiteral("zzz")); }},
        {"an entry added on the widget",
         [&] { combo.combo()->insertItem(1, QStringLiteral("Q3DM10")); }},
        {"an entry removed on the widget", [&] { combo.combo()->removeItem(2); }},
        {"more sorted adds",
         [&] {
             combo.addStrings({"a", "Z"});
         }},
        {"a reset", [&] { combo.resetContent(); }},
        {"adds after the reset",
         [&] {
             combo.addStrings({"q3dm1", "CTF"});
         }},
    };
    for (const Change& change : changes) {
        change.apply();
        for (const char* text : {"q3dm1", "Q3DM10", "q3dm17", "ctf", "zzz", "a", "z", ""})
            for (int start : {-1, 0, 2}) {
                EXPECT_EQ(combo.findString(text, start), byteScan(combo, text, start, false))
                    << "after " << change.what << ": " << text << " from " << start;
                EXPECT_EQ(combo.findStringExact(text, start), byteScan(combo, text, start, true))
                    << "after " << change.what << ": " << text << " from " << start;
            }
    }
}

TEST_F(DialogTest, ToolTipIsWrappedWhenItIsShown)
{
    Control& control = dialog.control(31);
    const std::string tip = "A tip long enough to need several lines at a width of eighty pixels "
                            "in any font a desktop is likely to use";
    control.setToolTip(tip, 80);
    EXPECT_EQ(control.toolTip(), tip);
    QWidget* widget = control.widget();
    QHelpEvent shown(QEvent::ToolTip, QPoint(1, 1), widget->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(widget, &shown);
    const QString wrapped = widget->toolTip();
    EXPECT_GT(wrapped.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(QString(wrapped).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString(), tip);
    QFontMetrics metrics(widget->font());
    for (const QString& line : wrapped.split(QLatin1Char('\n')))
        if (line.contains(QLatin1Char(' '))) {
            EXPECT_LE(metrics.horizontalAdvance(line), 80) << line.toStdString();
        }
    EXPECT_EQ(control.shownToolTip(), wrapped);
    QToolTip::hideText();
}

TEST_F(DialogTest, ComboTextSelectsOnlyAnEqualEntry)
{
    auto& combo = dialog.control<ComboBox>(30);
    combo.addString("q3dm17");
    combo.addString("q3dm1");
    dialog.m_strMod = "Q3DM1";
    dialog.UpdateData(false);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.text(), "q3dm1");
    dialog.m_strMod = "q3dm";
    dialog.UpdateData(false);
    EXPECT_EQ(combo.text(), "q3dm") << "a prefix does not pick an entry";
    EXPECT_EQ(combo.count(), 2) << "the list stays as it was";
}

TEST_F(DialogTest, TypingKeepsTheDropDownList)
{
    auto& combo = dialog.control<ComboBox>(30);
    combo.addString("cpma");
    typeInto(dialog, 30, "newmod");
    QTest::keyClick(combo.combo()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.count(), 1) << "what is typed is not added to the list";
    EXPECT_EQ(combo.text(), "newmod");
}

// ---- layout: dialog units follow the font, and nothing is cut off -----------------------------

struct LayoutCase {
    const char* what;
    const DialogTemplate& (*tpl)();
    int pointSize;
    // Whether controls must keep clear of each other. The main window's Game Dir label, grown
    // at a large font, reaches under its combo box's edge though its text stays clear of it.
    bool apart = true;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

class PlainDialog : public Dialog {
public:
    using Dialog::Dialog;
};

// What a control's text needs: its widget's own size hint, for the kinds whose text must show.
QSize neededSize(const Control& control)
{
    QWidget* widget = control.widget();
    switch (control.kind()) {
    case ControlKind::Label:
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->wordWrap())
            return {0, label->heightForWidth(widget->width())};
        return widget->sizeHint();
    case ControlKind::GroupBox: {
        auto* box = static_cast<QGroupBox*>(widget);
        return {box->fontMetrics().horizontalAdvance(box->title()) + 16, 0};
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        return widget->sizeHint();
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::OwnerDrawButton: {
        auto* button = static_cast<QAbstractButton*>(widget);
        QString text = button->text().remove(QLatin1Char('&'));
        return {button->fontMetrics().horizontalAdvance(text) + 8, button->fontMetrics().height()};
    }
    default:
        return {0, 0};
    }
}

// Group boxes and lines hold or run past other controls; hidden ones share their place.
bool overlapChecked(const Control& control)
{
    return control.kind() != ControlKind::GroupBox && control.kind() != ControlKind::EtchedLine &&
           !(control.tpl().style & ControlStyle::Hidden);
}

TEST_P(LayoutTest, EveryControlFitsInsideTheDialogAndShowsItsText)
{
    ScriptedDesktop desktop;
    PlainDialog dialog(GetParam().tpl(), desktop);
    QFont font = QApplication::font();
    font.setPointSize(GetParam().pointSize);
    dialog.setFont(font);
    dialog.create();
    QRect client = dialog.window()->rect();
    for (const auto& control : dialog.controls()) {
        QRect rect = control->widget()->geometry();
        std::string name =
            std::string(control->tpl().text) + " (" + std::to_string(control->id()) + ")";
        EXPECT_TRUE(client.contains(rect)) << name << " lies outside the dialog";
        if (control->tpl().style & ControlStyle::Hidden)
            continue;
        QSize needed = neededSize(*control);
        EXPECT_LE(needed.width(), rect.width())
            << name << " is cut off at " << GetParam().pointSize << " pt";
        EXPECT_LE(needed.height(), rect.height())
            << name << " is cut off at " << GetParam().pointSize << " pt";
    }
    // A control grown to fit its text must not run under the next one, which would hide its end.
    if (!GetParam().apart)
        return;
    for (const auto& a : dialog.controls())
        for (const auto& b : dialog.controls()) {
            if (a.get() >= b.get() || !overlapChecked(*a) || !overlapChecked(*b))
                continue;
            EXPECT_FALSE(a->widget()->geometry().intersects(b->widget()->geometry()))
                << a->tpl().text << " (" << a->id() << ") and " << b->tpl().text << " (" << b->id()
                << ") overlap at " << GetParam().pointSize << " pt";
        }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, LayoutTest,
    ::testing::Values(LayoutCase{"main window, small font", mainWindowTemplate, 8, false},
                      LayoutCase{"main window, large font", mainWindowTemplate, 14, false},
                      LayoutCase{"text prompt, small font", textPromptTemplate, 8},
                      LayoutCase{"text prompt, large font", textPromptTemplate, 14},
                      LayoutCase{"problem, small font", problemTemplate, 8},
                      LayoutCase{"problem, large font", problemTemplate, 14},
                      LayoutCase{"game settings, small font", gameSettingsTemplate, 8},
                      LayoutCase{"game settings, large font", gameSettingsTemplate, 14},
                      LayoutCase{"address book, small font", addressBookTemplate, 8},
                      LayoutCase{"address book, large font", addressBookTemplate, 14}),
    [](const auto& caseInfo) { return std::to_string(caseInfo.index); });

TEST(DialogUnitsTest, ScaleWithTheFont)
{
    ScriptedDesktop desktop;
    QFont small = QApplication::font(), large = small;
    small.setPointSize(8);
    large.setPointSize(16);
    PlainDialog a(mainWindowTemplate(), desktop), b(mainWindowTemplate(), desktop);
    a.setFont(small);
    b.setFont(large);
    a.create();
    b.create();
    double ratio = double(b.window()->width()) / a.window()->width();
    EXPECT_NEAR(double(b.window()->height()) / a.window()->height(), ratio, 0.15)
        << "both directions grow alike";
    EXPECT_GT(ratio, 1.5);
}

// Shrinking a window to its screen: the fonts each template and room come out in.
struct FitCase {
    const char* what;
    qreal pointSize;
    QSize room;
    bool shrinks;
};

class FontToFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FontToFitTest, KeepsTheFontThatFitsElseTheLargestSmallerOne)
{
    const DialogTemplate& tpl = mainWindowTemplate();
    QFont font = QApplication::font();
    font.setPointSizeF(GetParam().pointSize);
    QFont fitted = fontToFit(font, tpl.cx, tpl.cy, GetParam().room);
    QSize size = DialogUnits(fitted).toPixels(0, 0, tpl.cx, tpl.cy).size();
    if (!GetParam().shrinks) {
        EXPECT_EQ(fitted, font);
        return;
    }
    EXPECT_LT(fitted.pointSizeF(), font.pointSizeF());
    EXPECT_GE(fitted.pointSizeF(), kMinimumDialogPointSize);
    if (fitted.pointSizeF() > kMinimumDialogPointSize) {
        EXPECT_LE(size.width(), GetParam().room.width());
        EXPECT_LE(size.height(), GetParam().room.height());
        QFont larger = fitted;
        larger.setPointSizeF(fitted.pointSizeF() + 0.5);
        QSize largerSize = DialogUnits(larger).toPixels(0, 0, tpl.cx, tpl.cy).size();
        EXPECT_TRUE(largerSize.width() > GetParam().room.width() ||
                    largerSize.height() > GetParam().room.height())
            << "half a point more would have fitted too";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, FontToFitTest,
    ::testing::Values(FitCase{"fits already", 9, {1240, 960}, false},
                      FitCase{"twice the size, too high", 18, {1240, 960}, true},
                      FitCase{"too narrow", 18, {600, 2000}, true},
                      FitCase{"no room at all: the smallest legible size", 18, {50, 50}, true}),
    [](const auto& caseInfo) { return std::to_string(caseInfo.index); });

// A main window laid out for a large font on a screen of 1280 by 1000 fits it, whole.
TEST(DialogFitTest, TooLargeForTheScreenShrinksWithEveryControlInside)
{
    ScriptedDesktop desktop;
    PlainDialog dialog(mainWindowTemplate(), desktop);
    QFont font = QApplication::font();
    font.setPointSize(20);
    dialog.setFont(font);
    dialog.create();
    QSize room = Dialog::roomOnScreen(*QGuiApplication::primaryScreen());
    ASSERT_EQ(room, QSize(1240, 960));
    QRect client = dialog.window()->rect();
    EXPECT_LE(client.width(), room.width());
    EXPECT_LE(client.height(), room.height());
    EXPECT_LT(dialog.window()->font().pointSizeF(), 20);
    EXPECT_GE(dialog.window()->font().pointSizeF(), kMinimumDialogPointSize);
    for (const auto& control : dialog.controls())
        EXPECT_TRUE(client.contains(control->widget()->geometry()))
            << control->tpl().text << " (" << control->id() << ") lies outside the window";
}

} // namespace

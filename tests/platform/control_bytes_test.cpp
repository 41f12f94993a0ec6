#include "platform/controls.h"
#include "platform/dialog.h"

#include "support/byte_strings.h"
#include "support/case_name.h"
#include "support/scripted_desktop.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace CS = ControlStyle;
using K = ControlKind;

enum { kEdit = 40, kLines, kCombo, kList, kView, kLabel, kTabs, kDropDown };

const DialogTemplate kFieldsTemplate{
    902,
    "Fields",
    240,
    170,
    DialogStyle::SystemMenu,
    {
        {kEdit, K::Edit, "", 5, 5, 110, 12},
        {kLines, K::Edit, "", 5, 20, 110, 30, CS::Multiline},
        {kCombo, K::ComboBox, "", 120, 5, 110, 60},
        {kList, K::ListBox, "", 120, 25, 110, 40},
        {kView, K::ListView, "", 5, 55, 110, 40},
        {kLabel, K::Label, "", 5, 100, 110, 8},
        {kTabs, K::TabControl, "", 120, 70, 110, 40},
        {kDropDown, K::ComboBox, "", 120, 120, 110, 60, CS::DropDownList},
    }};

class FieldsDlg : public Dialog {
public:
    explicit FieldsDlg(Desktop& desktop) : Dialog(kFieldsTemplate, desktop) {}
};

class ControlBytesTest : public ::testing::Test {
protected:
    ScriptedDesktop desktop;
    FieldsDlg dialog{desktop};
    void SetUp() override
    {
        dialog.create();
        dialog.control<ListView>(kView).insertColumn(0, "Name", 100);
    }
    template <class C> C& at(int id) { return dialog.control<C>(id); }
};

// What goes into a control comes back out byte for byte, through every kind of control.
TEST_F(ControlBytesTest, EveryByteStringComesBackOutOfEachControl)
{
    std::vector<std::string> texts{"caf\xE9",
                                   "\x93quoted\x94 \x80",
                                   "caf\xC3\xA9",
                                   "\xC3\xA9\xCD\x8F",
                                   "no\xA0"
                                   "break",
                                   "\xFF\xFE"};
    for (std::string& random : randomByteStrings(300, 7))
        texts.push_back(std::move(random));
    for (const std::string& bytes : texts) {
        const std::string expected = hexBytes(bytes);
        at<Edit>(kEdit).setText(bytes);
        ASSERT_EQ(hexBytes(at<Edit>(kEdit).text()), expected) << "edit field";
        // A multi-line field keeps its lines, not the kind of line end.
        std::string line = bytes;
        std::replace(line.begin(), line.end(), '\r', ' ');
        std::replace(line.begin(), line.end(), '\n', ' ');
        at<Edit>(kLines).setText(line);
        ASSERT_EQ(hexBytes(at<Edit>(kLines).text()), hexBytes(line)) << "multi-line field";

        for (int id : {kCombo, kDropDown}) {
            auto& combo = at<ComboBox>(id);
            combo.resetContent();
            combo.addString(bytes);
            ASSERT_EQ(hexBytes(combo.itemText(0)), expected) << "combo box entry " << id;
            combo.setCurrentIndex(0);
            ASSERT_EQ(hexBytes(combo.text()), expected) << "combo box picked entry " << id;
        }
        at<ComboBox>(kCombo).setText(bytes);
        ASSERT_EQ(hexBytes(at<ComboBox>(kCombo).text()), expected) << "combo box edit field";

        at<ListBox>(kList).resetContent();
        at<ListBox>(kList).addString(bytes);
        ASSERT_EQ(hexBytes(at<ListBox>(kList).itemText(0)), expected) << "list box";
        at<ListView>(kView).deleteAllItems();
        at<ListView>(kView).insertItem(0, bytes);
        ASSERT_EQ(hexBytes(at<ListView>(kView).itemText(0, 0)), expected) << "list view";
        at<TabControl>(kTabs).deleteAllItems();
        at<TabControl>(kTabs).insertItem(0, bytes);
        ASSERT_EQ(hexBytes(at<TabControl>(kTabs).itemText(0)), expected) << "tab";
        dialog.control(kLabel).setText(bytes);
        ASSERT_EQ(hexBytes(dialog.control(kLabel).text()), expected) << "label";
        dialog.setCaption(bytes);
        ASSERT_EQ(hexBytes(dialog.caption()), expected) << "caption";
    }
}

// A field showing cp1252 bytes looks exactly as one holding the letters typed in.
TEST_F(ControlBytesTest, Cp1252BytesReadAsTheirLetters)
{
    showActive(dialog);
    const std::string bytes = "caf\xE9 \x93ok\x94";
    const QString letters = QString::fromUtf8("caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D");
    struct Shown {
        const char* what;
        std::function<void(bool asBytes)> put;
        QWidget* widget;
    };
    auto& combo = at<ComboBox>(kCombo);
    auto& dropDown = at<ComboBox>(kDropDown);
    auto& list = at<ListBox>(kList);
    const Shown shown[] = {
        {"edit field",
         [&](bool asBytes) {
             if (asBytes)
                 at<Edit>(kEdit).setText(bytes);
             else
                 static_cast<QLineEdit*>(dialog.control(kEdit).widget())->setText(letters);
         },
         dialog.control(kEdit).widget()},
        {"combo box",
         [&](bool asBytes) {
             if (asBytes)
                 combo.setText(bytes);
             else
                 combo.combo()->lineEdit()->setText(letters);
         },
         combo.widget()},
        {"drop-down list",
         [&](bool asBytes) {
             dropDown.combo()->clear();
             if (asBytes)
                 dropDown.addString(bytes);
             else
                 dropDown.combo()->addItem(letters);
             dropDown.setCurrentIndex(0);
         },
         dropDown.widget()},
        {"list box",
         [&](bool asBytes) {
             list.list()->clear();
             if (asBytes)
                 list.addString(bytes);
             else
                 list.list()->addItem(letters);
         },
         list.widget()},
    };
    for (const Shown& s : shown) {
        s.put(false);
        QImage typed = s.widget->grab().toImage();
        s.put(true);
        QImage fromBytes = s.widget->grab().toImage();
        EXPECT_TRUE(fromBytes == typed) << s.what << " shows the bytes as other letters";
    }
    EXPECT_EQ(hexBytes(combo.text()), hexBytes(bytes)) << "and the bytes are still the bytes";
}

struct EditingCase {
    const char* what;
    int id;
};

class EditingTest : public ControlBytesTest, public ::testing::WithParamInterface<EditingCase> {
protected:
    std::string text() const
    {
        return const_cast<FieldsDlg&>(dialog).control(GetParam().id).text();
    }
};

// Backspace takes a byte that is not UTF-8 away whole, and typed letters are UTF-8 beside it.
TEST_P(EditingTest, BackspaceTakesAByteAndTypingAddsUtf8)
{
    showActive(dialog);
    Control& field = dialog.control(GetParam().id);
    field.setText("caf\xE9\xE9");
    field.setFocus();
    pressKey(dialog, Qt::Key_End);
    pressKey(dialog, Qt::Key_Backspace);
    EXPECT_EQ(hexBytes(text()), hexBytes("caf\xE9")) << GetParam().what;
    pressKey(dialog, Qt::Key_Left);
    for (const char* key : {"\xC3\xA9", "!"})
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                            QString::fromUtf8(key), Qt::NoModifier);
    EXPECT_EQ(hexBytes(text()), hexBytes("caf\xC3\xA9!\xE9"))
        << GetParam().what << ": the cursor steps over a byte whole, typed letters are UTF-8";
    pressKey(dialog, Qt::Key_Delete);
    EXPECT_EQ(hexBytes(text()), hexBytes("caf\xC3\xA9!")) << GetParam().what;
    pressKey(dialog, Qt::Key_Backspace);
    EXPECT_EQ(hexBytes(text()), hexBytes("caf\xC3\xA9")) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Fields, EditingTest,
                         ::testing::Values(EditingCase{"edit field", kEdit},
                                           EditingCase{"multi-line field", kLines},
                                           EditingCase{"combo box", kCombo}),
                         CaseName());

} // namespace

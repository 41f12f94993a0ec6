#include "widgets/menu_button.h"

#include "platform/dialog.h"

#include "support/scripted_desktop.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using K = ControlKind;

const DialogTemplate kButtonsTemplate{901,
                                      "Buttons",
                                      200,
                                      60,
                                      DialogStyle::SystemMenu,
                                      {
                                          {40, K::OwnerDrawButton, ">", 10, 10, 13, 14},
                                          {41, K::OwnerDrawButton, "&Launch", 60, 10, 87, 14},
                                          {IDOK, K::DefaultPushButton, "OK", 145, 40, 50, 14},
                                      }};

// Records what the buttons' owner sees in its click handlers.
class ButtonsDlg : public Dialog {
public:
    explicit ButtonsDlg(Desktop& desktop) : Dialog(kButtonsTemplate, desktop)
    {
        onClick(40, [this] { arrowChoice = arrow.TrackMenu(menu()); });
        onClick(41, [this] {
            if (split.arrowPressed())
                splitChoice = split.TrackMenu(menu(), rightAligned);
            else
                ++mainActions;
        });
    }
    static Menu menu()
    {
        Menu m;
        m.append(7, "Seven");
        m.append(8, "Eight");
        return m;
    }
    CArrowButton arrow;
    CSplitButton split;
    bool rightAligned = false;
    int arrowChoice = -1;
    int splitChoice = -1;
    int mainActions = 0;

protected:
    bool OnInitDialog() override
    {
        arrow.attach(*this, 40);
        split.attach(*this, 41);
        return true;
    }
};

class MenuButtonTest : public ::testing::Test {
protected:
    ScriptedDesktop desktop;
    ButtonsDlg dialog{desktop};
    void SetUp() override
    {
        dialog.create();
        showActive(dialog);
    }
    QWidget* splitWidget() { return dialog.control(41).widget(); }
    void clickSplitAt(int x) { QTest::mouseClick(splitWidget(), Qt::LeftButton, {}, QPoint(x, 5)); }
};

TEST_F(MenuButtonTest, SplitButtonOpensItsMenuOnlyFromTheRightmost18Pixels)
{
    int width = splitWidget()->width();
    desktop.expectMenu(8);
    clickSplitAt(width - CSplitButton::kArrowWidth);
    EXPECT_EQ(dialog.splitChoice, 8);
    EXPECT_EQ(dialog.mainActions, 0);

    clickSplitAt(width - CSplitButton::kArrowWidth - 1);
    EXPECT_EQ(dialog.mainActions, 1) << "one pixel further left is the main action";
}

TEST_F(MenuButtonTest, SplitMenuHangsBelowTheButtonLeftOrRightAligned)
{
    QRect onScreen(splitWidget()->mapToGlobal(QPoint(0, 0)), splitWidget()->size());
    desktop.expectMenu(0).expectMenu(0);
    clickSplitAt(splitWidget()->width() - 2);
    dialog.rightAligned = true;
    clickSplitAt(splitWidget()->width() - 2);
    ASSERT_EQ(desktop.menus.size(), 2u);
    EXPECT_EQ(desktop.menus[0].at, QPoint(onScreen.left(), onScreen.top() + onScreen.height()));
    EXPECT_FALSE(desktop.menus[0].rightAligned);
    EXPECT_EQ(desktop.menus[1].at,
              QPoint(onScreen.left() + onScreen.width(), onScreen.top() + onScreen.height()));
    EXPECT_TRUE(desktop.menus[1].rightAligned);
    EXPECT_EQ(dialog.splitChoice, 0) << "a dismissed menu gives 0";
}

TEST_F(MenuButtonTest, DisabledSplitButtonNeverOpensItsMenu)
{
    dialog.control(41).enable(false);
    clickSplitAt(splitWidget()->width() - 2);
    clickSplitAt(5);
    EXPECT_EQ(dialog.splitChoice, -1);
    EXPECT_EQ(dialog.mainActions, 0);
}

TEST_F(MenuButtonTest, KeyboardReachesBothHalves)
{
    dialog.control(41).setFocus();
    QTest::keyClick(splitWidget(), Qt::Key_Space);
    EXPECT_EQ(dialog.mainActions, 1) << "Space does the main action";
    desktop.expectMenu(7);
    QTest::keyClick(splitWidget(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(dialog.splitChoice, 7) << "Alt+Down opens the menu";
    QTest::keyClick(splitWidget(), Qt::Key_Space);
    EXPECT_EQ(dialog.mainActions, 2) << "a key press forgets the last press on the arrow";
}

TEST_F(MenuButtonTest, EnterOnTheSplitButtonIsItsMainAction)
{
    desktop.expectMenu(0);
    clickSplitAt(splitWidget()->width() - 2);
    dialog.control(41).setFocus();
    QTest::keyClick(splitWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.mainActions, 1);
}

TEST_F(MenuButtonTest, ArrowMenuOpensToTheRightTopEdgesAligned)
{
    QWidget* widget = dialog.control(40).widget();
    desktop.expectMenu(7);
    QTest::mouseClick(widget, Qt::LeftButton);
    EXPECT_EQ(dialog.arrowChoice, 7);
    ASSERT_EQ(desktop.menus.size(), 1u);
    EXPECT_EQ(desktop.menus[0].at, widget->mapToGlobal(QPoint(widget->width(), 0)));
}

TEST_F(MenuButtonTest, DismissedArrowMenuGivesZero)
{
    desktop.expectMenu(0);
    press(dialog, 40);
    EXPECT_EQ(dialog.arrowChoice, 0);
}

} // namespace

#include "widgets/problem_dlg.h"
#include "widgets/text_prompt_dlg.h"

#include "resources/ids.h"

#include "support/scripted_desktop.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

class TextPromptTest : public ::testing::Test {
protected:
    ScriptedDesktop desktop;
    CTextPromptDlg prompt{desktop};
};

TEST_F(TextPromptTest, ShowsTheCallersTextsAndReturnsWhatWasTyped)
{
    prompt.m_strCaption = "Rename Map";
    prompt.m_strLabel = "New name for q3dm17:";
    prompt.m_strText = "q3dm17";
    desktop.expectModal(IDD_TEXT_PROMPT, [](Dialog& d) {
        EXPECT_EQ(d.caption(), "Rename Map");
        EXPECT_EQ(d.control(IDC_PROMPT_LABEL).text(), "New name for q3dm17:");
        EXPECT_EQ(d.control(IDC_TEXT).text(), "q3dm17");
        typeInto(d, IDC_TEXT, "thelongestyard");
        pressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(prompt.runModal(), IDOK);
    EXPECT_EQ(prompt.m_strText, "thelongestyard");
}

TEST_F(TextPromptTest, EmptyTextIsRefusedWithTheCallersMessage)
{
    prompt.m_strEmptyTextMessage = "You need to enter the name of the config to create";
    prompt.m_strEmptyTextTitle = "No Name Entered";
    desktop.expectModal(IDD_TEXT_PROMPT, [this](Dialog& d) {
        desktop.expectMessage("You need to enter the name of the config to create", IDOK,
                              "No Name Entered", MessageIcon::Information);
        press(d, IDOK);
        EXPECT_FALSE(d.isEnded()) << "the dialog stays open";
        EXPECT_EQ(QApplication::focusWidget(), d.control(IDC_TEXT).widget());
        typeInto(d, IDC_TEXT, "duel.cfg");
        press(d, IDOK);
    });
    EXPECT_EQ(prompt.runModal(), IDOK);
    EXPECT_EQ(prompt.m_strText, "duel.cfg");
}

TEST_F(TextPromptTest, DefaultEmptyTextMessage)
{
    desktop.expectModal(IDD_TEXT_PROMPT, [this](Dialog& d) {
        desktop.expectMessage("You need to enter somthing", IDOK, "No Text Entered!",
                              MessageIcon::Information);
        press(d, IDOK);
        press(d, IDCANCEL);
    });
    EXPECT_EQ(prompt.runModal(), IDCANCEL);
}

TEST_F(TextPromptTest, OneBlankIsAText)
{
    desktop.expectModal(IDD_TEXT_PROMPT, [](Dialog& d) {
        typeInto(d, IDC_TEXT, " ");
        press(d, IDOK);
    });
    EXPECT_EQ(prompt.runModal(), IDOK);
    EXPECT_EQ(prompt.m_strText, " ");
}

TEST_F(TextPromptTest, CancelKeepsTheFieldsAndARerunStartsFromThem)
{
    prompt.m_strText = "first";
    desktop.expectModal(IDD_TEXT_PROMPT, [](Dialog& d) {
        typeInto(d, IDC_TEXT, "changed");
        pressKey(d, Qt::Key_Escape);
    });
    EXPECT_EQ(prompt.runModal(), IDCANCEL);
    EXPECT_EQ(prompt.m_strText, "first");
    desktop.expectModal(IDD_TEXT_PROMPT, [](Dialog& d) {
        EXPECT_EQ(d.control(IDC_TEXT).text(), "first");
        press(d, IDOK);
    });
    EXPECT_EQ(prompt.runModal(), IDOK);
}

TEST(ProblemDlgTest, ShowsTheTextReadOnlyAndCloses)
{
    ScriptedDesktop desktop;
    CProblemDlg problem(desktop);
    problem.m_strText = "Can't Start Quake3\r\nline two";
    desktop.expectModal(IDD_PROBLEM, [](Dialog& d) {
        auto* edit = static_cast<QPlainTextEdit*>(d.control(IDC_TEXT).widget());
        EXPECT_EQ(edit->toPlainText().toStdString(), "Can't Start Quake3\nline two");
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(d.control(IDOK).text(), "Close");
        press(d, IDOK);
    });
    EXPECT_EQ(problem.runModal(), IDOK);
}

} // namespace

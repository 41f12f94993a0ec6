#pragma once

#include "platform/desktop.h"
#include "platform/menu.h"

#include <QPoint>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A Desktop for tests: told in advance, in order, what the code under test will ask (a message
// box, a menu, a modal dialog, a file to open) and how the person answers. Anything else, or
// an expectation still waiting when the test ends, fails the test with what was asked.
class ScriptedDesktop : public Desktop {
public:
    struct MessageCall {
        std::string text;
        std::string caption;
        MessageIcon icon;
        MessageButtons buttons;
    };
    struct MenuCall {
        Menu menu;
        QPoint at;
        bool rightAligned;
    };

    ~ScriptedDesktop() override;

    // A message box with this text (and, when given, caption and icon), answered with `answer`.
    ScriptedDesktop& expectMessage(std::string text, int answer,
                                   std::optional<std::string> caption = {},
                                   std::optional<MessageIcon> icon = {});
    // A menu, answered by choosing `command` (0: dismissed).
    ScriptedDesktop& expectMenu(int command);
    // A modal run of dialog template `templateId`; `script` works its real controls and must
    // end it (usually by pressing a button).
    ScriptedDesktop& expectModal(int templateId, std::function<void(Dialog&)> script);
    ScriptedDesktop& expectOpen(std::string target, bool succeeds = true);
    // A folder question, answered with a folder or cancelled (nothing).
    ScriptedDesktop& expectFolder(std::optional<std::string> folder);
    // A file chooser, answered with a path (and the filter in use) or cancelled.
    ScriptedDesktop& expectFile(std::optional<std::string> path, size_t filter = 0);
    // A program start, answered with this result.
    ScriptedDesktop& expectStart(platform::StartResult result = {true, {}});
    // A program start that really starts it, as the launcher's desktop does.
    ScriptedDesktop& expectRealStart();

    // Whether every expectation was met.
    bool done() const { return m_expected.empty(); }

    std::vector<MessageCall> messages;
    std::vector<MenuCall> menus;
    std::vector<std::string> opened;
    std::vector<std::string> folderTitles;
    std::vector<std::string> folderStarts; // the initial folder each folder question was given
    std::vector<FileChoice> fileChoices;
    std::vector<platform::ProcessSpec> started;
    int beeps = 0;

    int messageBox(const Dialog* owner, std::string_view text, std::string_view caption,
                   MessageIcon icon, MessageButtons buttons) override;
    int trackMenu(const Menu& menu, QWidget* owner, const QPoint& at, bool rightAligned) override;
    int runModal(Dialog& dialog) override;
    std::optional<std::string> chooseFolder(const Dialog* owner, std::string_view title,
                                            std::string_view initialFolder) override;
    std::optional<ChosenFile> chooseFile(const Dialog* owner, const FileChoice& choice) override;
    platform::StartResult startProcess(const platform::ProcessSpec& spec) override;
    bool openWithSystem(std::string_view pathOrUrl) override;
    void beep() override;

private:
    enum class Kind { Message, Menu, Modal, Open, Folder, File, Start };
    struct Expectation {
        Kind kind;
        std::string text;
        std::optional<std::string> caption;
        std::optional<MessageIcon> icon;
        int answer = 0;
        std::function<void(Dialog&)> script;
        std::optional<std::string> path{};
        platform::StartResult start{};
        bool realStart = false;
    };
    std::optional<Expectation> take(Kind kind, const std::string& what);

    std::deque<Expectation> m_expected;
};

// Shows a window and makes it the active one, so that focus and shortcuts work headless.
void showActive(Dialog& dialog);

// Working a dialog's real controls as a person would.
void typeInto(Dialog& dialog, int id, std::string_view text); // replaces the text
void press(Dialog& dialog, int id);                           // a mouse click on a button
void pressKey(Dialog& dialog, int key, int modifiers = 0);    // to the focused control
// A click on row `row` of a list box or list view (with Control: adds or removes it), and a
// double-click sent through the window so that it arrives as the toolkit delivers a real one.
void clickRow(Dialog& dialog, int id, int row, int modifiers = 0);
void doubleClickRow(Dialog& dialog, int id, int row);

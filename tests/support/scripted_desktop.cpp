#include "support/scripted_desktop.h"

#include <QAbstractItemView>

#include "platform/dialog.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char* kindName(int kind)
{
    static const char* names[] = {
        "a message box",     "a menu",         "a modal dialog", "an open",
        "a folder question", "a file chooser", "a program start"};
    return names[kind];
}

} // namespace

ScriptedDesktop::~ScriptedDesktop()
{
    for (const Expectation& left : m_expected)
        ADD_FAILURE() << "expected " << kindName(int(left.kind))
                      << " that never came: " << left.text;
}

ScriptedDesktop& ScriptedDesktop::expectMessage(std::string text, int answer,
                                                std::optional<std::string> caption,
                                                std::optional<MessageIcon> icon)
{
    m_expected.push_back({Kind::Message, std::move(text), std::move(caption), icon, answer, {}});
    return *this;
}

ScriptedDesktop& ScriptedDesktop::expectMenu(int command)
{
    m_expected.push_back({Kind::Menu, "choosing " + std::to_string(command), {}, {}, command, {}});
    return *this;
}

ScriptedDesktop& ScriptedDesktop::expectModal(int templateId, std::function<void(Dialog&)> script)
{
    m_expected.push_back({Kind::Modal,
                          "dialog " + std::to_string(templateId),
                          {},
                          {},
                          templateId,
                          std::move(script)});
    return *this;
}

ScriptedDesktop& ScriptedDesktop::expectOpen(std::string target, bool succeeds)
{
    m_expected.push_back({Kind::Open, std::move(target), {}, {}, succeeds ? 1 : 0, {}});
    return *this;
}

ScriptedDesktop& ScriptedDesktop::expectFolder(std::optional<std::string> folder)
{
    Expectation e{Kind::Folder, "answered " + folder.value_or("(cancel)"), {}, {}, 0, {}};
    e.path = std::move(folder);
    m_expected.push_back(std::move(e));
    return *this;
}

ScriptedDesktop& ScriptedDesktop::expectFile(std::optional<std::string> path, size_t filter)
{
    Expectation e{Kind::File, "answered " + path.value_or("(cancel)"), {}, {}, int(filter), {}};
    e.path = std::move(path);
    m_expected.push_back(std::move(e));
    return *this;
}

ScriptedDesktop& ScriptedDesktop::expectStart(platform::StartResult result)
{
    Expectation e{Kind::Start, "a program start", {}, {}, 0, {}};
    e.start = std::move(result);
    m_expected.push_back(std::move(e));
    return *this;
}

ScriptedDesktop& ScriptedDesktop::expectRealStart()
{
    Expectation e{Kind::Start, "a program start", {}, {}, 0, {}};
    e.realStart = true;
    m_expected.push_back(std::move(e));
    return *this;
}

std::optional<std::string> ScriptedDesktop::chooseFolder(const Dialog*, std::string_view title,
                                                         std::string_view initialFolder)
{
    folderTitles.emplace_back(title);
    folderStarts.emplace_back(initialFolder);
    std::optional<Expectation> expected = take(Kind::Folder, std::string(title));
    return expected ? expected->path : std::nullopt;
}

std::optional<ChosenFile> ScriptedDesktop::chooseFile(const Dialog*, const FileChoice& choice)
{
    fileChoices.push_back(choice);
    std::optional<Expectation> expected = take(Kind::File, choice.title);
    if (!expected || !expected->path)
        return std::nullopt;
    return ChosenFile{*expected->path, size_t(expected->answer)};
}

platform::StartResult ScriptedDesktop::startProcess(const platform::ProcessSpec& spec)
{
    started.push_back(spec);
    std::optional<Expectation> expected = take(Kind::Start, spec.program);
    if (expected && expected->realStart)
        return platform::startDetached(spec);
    return expected ? expected->start : platform::StartResult{false, "not expected"};
}

std::optional<ScriptedDesktop::Expectation> ScriptedDesktop::take(Kind kind,
                                                                  const std::string& what)
{
    if (m_expected.empty() || m_expected.front().kind != kind) {
        ADD_FAILURE() << "unexpected " << kindName(int(kind)) << ": " << what
                      << (m_expected.empty()
                              ? std::string(" (nothing more was expected)")
                              : " (expected " +
                                    std::string(kindName(int(m_expected.front().kind))) + ": " +
                                    m_expected.front().text + ")");
        return std::nullopt;
    }
    Expectation next = std::move(m_expected.front());
    m_expected.pop_front();
    return next;
}

int ScriptedDesktop::messageBox(const Dialog*, std::string_view text, std::string_view caption,
                                MessageIcon icon, MessageButtons buttons)
{
    messages.push_back({std::string(text), std::string(caption), icon, buttons});
    std::optional<Expectation> expected = take(Kind::Message, std::string(text));
    if (!expected)
        return IDCANCEL;
    EXPECT_EQ(std::string(text), expected->text);
    if (expected->caption) {
        EXPECT_EQ(std::string(caption), *expected->caption) << "caption of '" << text << "'";
    }
    if (expected->icon) {
        EXPECT_EQ(int(icon), int(*expected->icon)) << "icon of '" << text << "'";
    }
    return expected->answer;
}

int ScriptedDesktop::trackMenu(const Menu& menu, QWidget*, const QPoint& at, bool rightAligned)
{
    menus.push_back({menu, at, rightAligned});
    std::optional<Expectation> expected =
        take(Kind::Menu, "a menu of " + std::to_string(menu.size()) + " items");
    if (!expected)
        return 0;
    if (expected->answer != 0) {
        const Menu::Item* item = menu.find(expected->answer);
        EXPECT_TRUE(item && item->enabled)
            << "command " << expected->answer << " is not on the menu or grayed";
        if (!item || !item->enabled)
            return 0;
    }
    return expected->answer;
}

int ScriptedDesktop::runModal(Dialog& dialog)
{
    std::optional<Expectation> expected =
        take(Kind::Modal, "dialog " + std::to_string(dialog.tpl().id));
    if (!expected) {
        dialog.endDialog(IDCANCEL);
        return IDCANCEL;
    }
    EXPECT_EQ(dialog.tpl().id, expected->answer);
    showActive(dialog);
    if (expected->script)
        expected->script(dialog);
    if (!dialog.isEnded()) {
        ADD_FAILURE() << "dialog " << dialog.tpl().id << " is still open after its script";
        dialog.endDialog(IDCANCEL);
    }
    return dialog.result();
}

bool ScriptedDesktop::openWithSystem(std::string_view pathOrUrl)
{
    opened.emplace_back(pathOrUrl);
    std::optional<Expectation> expected = take(Kind::Open, std::string(pathOrUrl));
    if (!expected)
        return false;
    EXPECT_EQ(std::string(pathOrUrl), expected->text);
    return expected->answer != 0;
}

void ScriptedDesktop::beep()
{
    ++beeps;
}

void showActive(Dialog& dialog)
{
    dialog.window()->show();
    QApplication::setActiveWindow(dialog.window());
    QApplication::processEvents();
}

void typeInto(Dialog& dialog, int id, std::string_view text)
{
    QWidget* widget = dialog.control(id).widget();
    QWidget* target = widget;
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        target = combo->lineEdit();
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->clear();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
        plain->clear();
    target->setFocus();
    QTest::keyClicks(target, toQString(text));
}

void press(Dialog& dialog, int id)
{
    QWidget* widget = dialog.control(id).widget();
    QTest::mouseClick(widget, Qt::LeftButton);
}

void pressKey(Dialog& dialog, int key, int modifiers)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !dialog.window()->isAncestorOf(focus))
        focus = dialog.window();
    QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
}

namespace {

QAbstractItemView* itemView(Dialog& dialog, int id)
{
    auto* view = qobject_cast<QAbstractItemView*>(dialog.control(id).widget());
    if (!view)
        ADD_FAILURE() << "control " << id << " is not a list";
    return view;
}

QPoint rowCentre(QAbstractItemView* view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

} // namespace

void clickRow(Dialog& dialog, int id, int row, int modifiers)
{
    if (QAbstractItemView* view = itemView(dialog, id))
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers),
                          rowCentre(view, row));
}

void doubleClickRow(Dialog& dialog, int id, int row)
{
    if (QAbstractItemView* view = itemView(dialog, id))
        QTest::mouseDClick(dialog.window()->windowHandle(), Qt::LeftButton, {},
                           view->viewport()->mapTo(dialog.window(), rowCentre(view, row)));
}

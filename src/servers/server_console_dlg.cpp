#include "servers/server_console_dlg.h"

#include "platform/data_exchange.h"
#include "resources/dialogs.h"
#include "resources/ids.h"
#include "servers/colour_text.h"
#include "settings/keys.h"
#include "settings/password_vault.h"
#include "settings/settings_store.h"
#include "widgets/text_prompt_dlg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>

namespace {

using namespace servers;

constexpr int kMostOutputLines = 5000;
constexpr int kNameColumn = 3;
constexpr int kRawNameRole = Qt::UserRole + 1;

QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The engine's eight colours; white and the default are the pane's own text colour, so that
// they read on any theme.
QColor colourOf(int code, const QColor& text)
{
    static const QColor kColours[] = {Qt::darkGray,        QColor(220, 30, 30), QColor(20, 160, 20),
                                      QColor(190, 160, 0), QColor(40, 70, 230), QColor(0, 160, 180),
                                      QColor(200, 40, 200)};
    return code >= 0 && code < 7 ? kColours[code] : text;
}

// Draws a player's name in its colours, from the raw name the item keeps; as text, never markup.
class ColouredNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter);
        const QByteArray raw = index.data(kRawNameRole).toByteArray();
        const QColor text = option.palette.color(QPalette::Text);
        QRect area = option.rect.adjusted(4, 0, -2, 0);
        painter->save();
        for (const ColourRun& run : ColourRuns(std::string_view(raw.data(), size_t(raw.size())))) {
            const QString part = qText(run.text);
            painter->setPen(colourOf(run.colour, text));
            painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, part);
            area.setLeft(area.left() + option.fontMetrics.horizontalAdvance(part));
            if (area.width() <= 0)
                break;
        }
        painter->restore();
    }
};

// The command line's keys (it is the parent): Up and Down step through the history, Tab opens
// the list of the commands that start with what is typed. While that list is open it has the
// keys, so Up and Down move in it and Enter or Tab chooses; otherwise completion is only the
// inline suggestion, which leaves Up and Down to the history.
class CommandLineKeys : public QObject {
public:
    CommandLineKeys(QObject* parent, std::function<void(int)> step, std::function<bool()> suggest)
        : QObject(parent), m_step(std::move(step)), m_suggest(std::move(suggest))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            if (watched != parent()) {
                // In the open list Tab chooses, as Enter does, rather than moving on.
                if (plain && key->key() == Qt::Key_Tab) {
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QCoreApplication::sendEvent(watched, &enter);
                    return true;
                }
                return false;
            }
            if (plain && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                m_step(key->key() == Qt::Key_Up ? -1 : 1);
                return true;
            }
            if (plain && key->key() == Qt::Key_Tab && m_suggest())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> m_step;
    std::function<bool()> m_suggest;
};

// What the player typed: the line without the inline suggestion (the selected rest).
QString typedPart(const QLineEdit& line)
{
    const QString text = line.text();
    if (line.hasSelectedText() && line.selectionEnd() == text.size())
        return text.left(line.selectionStart());
    return text;
}

// A map name the command can carry: one word, nothing that would start another command.
bool isMapWord(std::string_view name)
{
    return !name.empty() && name.find_first_of(" \t\";\r\n\\") == std::string_view::npos;
}

} // namespace

std::string KeptRconPassword(const SettingsStore& settings, const PasswordVault& vault,
                             const std::string& address)
{
    return vault.Reveal(settings.Get(Named(kKeptRconPassword, address)));
}

// ---- the password question ------------------------------------------------------------------

CRconPasswordDlg::CRconPasswordDlg(Desktop& desktop) : Dialog(rconPasswordTemplate(), desktop) {}

void CRconPasswordDlg::DoDataExchange(DataExchange& dx)
{
    dx.text(IDC_TEXT, m_strPassword);
    dx.check(IDC_RP_KEEP, m_bKeep);
}

bool CRconPasswordDlg::OnInitDialog()
{
    control(IDC_RP_LABEL).setText(m_strLabel);
    return true;
}

void CRconPasswordDlg::OnOK()
{
    UpdateData(true);
    if (!FitsRconPassword(m_strPassword)) {
        messageBox("An rcon password is one word: no blank, double quote, semicolon or line "
                   "break.",
                   "Rcon Password", MessageIcon::Information);
        control(IDC_TEXT).setFocus();
        return;
    }
    endDialog(IDOK);
}

// ---- the console ----------------------------------------------------------------------------

CServerConsoleDlg::CServerConsoleDlg(Desktop& desktop, SettingsStore& settings,
                                     const PasswordVault& vault, ConsoleTarget target,
                                     const RconTimings& timings)
    : Dialog(serverConsoleTemplate(), desktop), m_settings(settings), m_vault(vault),
      m_target(std::move(target)), m_client(timings)
{
    onClick(IDC_SC_KICK, [this] { onKick(); });
    onClick(IDC_SC_SAY, [this] { onSay(); });
    onClick(IDC_SC_CHANGE_MAP, [this] { onChangeMap(); });
    for (const std::optional<std::string>& line : m_settings.ReadNumberedList(kConsoleHistory))
        if (line && !line->empty() && !HoldsRconPassword(*line))
            m_history.push_back(*line);
    m_historyAt = m_history.size();
}

CServerConsoleDlg::~CServerConsoleDlg()
{
    m_client.setEvents({});
    destroyWindow();
}

bool CServerConsoleDlg::OnInitDialog()
{
    setCaption("Server Console - " + m_target.address);
    auto* output = qobject_cast<QPlainTextEdit*>(control(IDC_SC_OUTPUT).widget());
    output->setMaximumBlockCount(kMostOutputLines);
    output->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The engine lays out its answers (status, serverinfo) in columns of spaces, which line up
    // only in a fixed-pitch font; it keeps the size of the dialog's own font.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (output->font().pointSizeF() > 0)
        fixed.setPointSizeF(output->font().pointSizeF());
    output->setFont(fixed);

    auto& players = control<ListView>(IDC_SC_PLAYERS);
    int width = dialogRect(0, 0, 149, 0).width();
    players.insertColumn(0, "#", width / 10);
    players.insertColumn(1, "Score", width / 7);
    players.insertColumn(2, "Ping", width / 7);
    players.insertColumn(kNameColumn, "Name", width / 3);
    players.insertColumn(4, "Address", width / 3);
    players.view()->setItemDelegateForColumn(kNameColumn, new ColouredNameDelegate(players.view()));

    auto& maps = control<ComboBox>(IDC_SC_MAP);
    maps.addStrings(m_target.maps);

    auto* line = qobject_cast<QLineEdit*>(control(IDC_SC_COMMAND).widget());
    QStringList commands;
    for (const std::string& command : ConsoleCommands())
        commands << qText(command);
    commands.sort(Qt::CaseInsensitive);
    QObject::connect(line, &QLineEdit::textEdited, line,
                     [this](const QString& text) { suggestInline(text); });
    m_choices = new QCompleter(commands, line);
    m_choices->setCaseSensitivity(Qt::CaseInsensitive);
    m_choices->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    m_choices->setCompletionMode(QCompleter::PopupCompletion);
    m_choices->setWidget(line);
    QObject::connect(m_choices, qOverload<const QString&>(&QCompleter::activated), line,
                     [this, line](const QString& command) {
                         m_typed = command + QLatin1Char(' ');
                         line->setText(m_typed);
                     });
    m_keys = new CommandLineKeys(
        line, [this](int delta) { stepHistory(delta); }, [this] { return showChoices(); });
    line->installEventFilter(m_keys);
    m_choices->popup()->installEventFilter(m_keys);
    control(IDC_SC_COMMAND).setFocus();

    RconClient::Events events;
    events.answered = [this](const RconClient::Reply& r) { answered(r); };
    events.refused = [this](const RconClient::Reply& r, RconRefusal why) { refused(r, why); };
    events.unanswered = [this](const RconClient::Reply& r) { unanswered(r); };
    events.resolved = [this](const ServerAddress* a, const std::string& p) { resolved(a, p); };
    m_client.setEvents(std::move(events));
    m_client.setServer(m_target.address);
    m_client.setPassword(m_target.password);
    setState("Asking " + m_target.address + "...");

    m_refresh = new QTimer(window());
    QObject::connect(m_refresh, &QTimer::timeout, window(), [this] {
        if (m_client.pending() == 0 && !m_client.heldByRefusal())
            m_client.send("status", true);
    });
    m_refresh->start(kRefreshMs);
    if (m_target.password.empty()) {
        RconClient::Reply first{0, "status", {}, true};
        QTimer::singleShot(0, window(), [this, first] { refused(first, RconRefusal::None); });
    } else {
        m_client.send("status", true);
    }
    return true;
}

void CServerConsoleDlg::OnOK()
{
    std::string command = control(IDC_SC_COMMAND).text();
    while (!command.empty() && (command.back() == ' ' || command.back() == '\t'))
        command.pop_back();
    if (command.empty())
        return;
    control(IDC_SC_COMMAND).setText("");
    m_typed.clear();
    rememberCommand(command);
    sendCommand(command);
}

void CServerConsoleDlg::OnCancel()
{
    m_client.clear();
    endDialog(IDCANCEL);
}

void CServerConsoleDlg::sendCommand(const std::string& command)
{
    appendOutput("^3] " + command + "\n");
    m_client.send(command);
}

void CServerConsoleDlg::rememberCommand(const std::string& command)
{
    if (!HoldsRconPassword(command)) {
        std::erase(m_history, command);
        m_history.push_back(command);
        if (m_history.size() > kHistoryLimit)
            m_history.erase(m_history.begin());
        std::vector<std::string> kept = m_history;
        m_settings.WriteStringList(kept, kConsoleHistory, int(kHistoryLimit), false);
    }
    m_historyAt = m_history.size();
    m_typing.clear();
}

void CServerConsoleDlg::stepHistory(int delta)
{
    if (m_history.empty())
        return;
    if (m_historyAt == m_history.size())
        m_typing =
            typedPart(*qobject_cast<QLineEdit*>(control(IDC_SC_COMMAND).widget())).toStdString();
    long at = long(m_historyAt) + delta;
    if (at < 0 || at > long(m_history.size()))
        return;
    m_historyAt = size_t(at);
    const std::string& shown = m_historyAt == m_history.size() ? m_typing : m_history[m_historyAt];
    control(IDC_SC_COMMAND).setText(shown);
    m_typed = qText(shown);
}

// As a command's first letters are typed, its rest is suggested, selected, after the cursor:
// typing on replaces it, Enter sends the whole command. Only when the player added to the end,
// so that Backspace takes the suggestion away rather than bringing it back.
void CServerConsoleDlg::suggestInline(const QString& text)
{
    auto* line = qobject_cast<QLineEdit*>(control(IDC_SC_COMMAND).widget());
    const bool added = text.size() > m_typed.size() && text.startsWith(m_typed);
    m_typed = text;
    if (!added || text.contains(QLatin1Char(' ')) || line->cursorPosition() != text.size())
        return;
    std::vector<std::string> found = CompleteCommand(text.toStdString());
    // The shortest first, so that "map" typed whole is not made "map_restart".
    auto best = std::min_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    if (best == found.end())
        return;
    const QString rest = qText(*best).mid(text.size());
    if (rest.isEmpty())
        return;
    line->setText(text + rest);
    line->setSelection(int(text.size()), int(rest.size()));
}

// Tab: the commands that start with the first word typed, in a list that has the keys until
// one is chosen or Escape closes it. Nothing to offer, and Tab moves on as usual.
bool CServerConsoleDlg::showChoices()
{
    auto* line = qobject_cast<QLineEdit*>(control(IDC_SC_COMMAND).widget());
    const QString typed = typedPart(*line);
    if (typed.isEmpty() || typed.contains(QLatin1Char(' ')))
        return false;
    m_choices->setCompletionPrefix(typed);
    if (m_choices->completionCount() == 0)
        return false;
    m_choices->complete();
    return true;
}

bool CServerConsoleDlg::choicesOpen() const
{
    return m_choices && m_choices->popup()->isVisible();
}

void CServerConsoleDlg::answered(const RconClient::Reply& reply)
{
    std::optional<RconStatus> status;
    if (reply.command == "status")
        status = ParseRconStatus(reply.text);
    if (status)
        showStatus(*status);
    if (!reply.background)
        appendOutput(reply.text.empty() ? "^7(done, nothing printed)\n" : reply.text);
    else if (!status)
        setState("The server answered status with something else.");
    // A command that changes who plays or where shows in the table at once.
    if (!reply.background && reply.command != "status")
        m_client.send("status", true);
}

void CServerConsoleDlg::refused(const RconClient::Reply& reply, RconRefusal why)
{
    std::string label;
    if (why == RconRefusal::BadPassword) {
        appendOutput("^1The server refused the rcon password (Bad rconpassword.).\n");
        label = "The server refused the rcon password (\"Bad rconpassword.\").\nEnter the "
                "password again:";
    } else if (why == RconRefusal::NoPasswordSet) {
        appendOutput("^1The server has no rcon password set: its remote console is off.\n");
        setState("The server's remote console is off (no rconpassword set).");
        m_client.clear();
        return;
    } else {
        label = "The rcon password of " + m_target.address + ":";
    }
    setState("Waiting for the rcon password.");
    CRconPasswordDlg ask(desktop());
    ask.m_strLabel = label;
    if (reply.background && why == RconRefusal::None)
        ask.m_strPassword = KeptRconPassword(m_settings, m_vault, m_target.address);
    if (ask.runModal(this) != IDOK) {
        m_client.clear();
        setState("No password: nothing is sent.");
        return;
    }
    if (ask.m_bKeep)
        keepPassword(ask.m_strPassword);
    m_target.password = ask.m_strPassword;
    m_client.setPassword(ask.m_strPassword);
    if (why == RconRefusal::None)
        m_client.send("status", true);
    setState("Asking " + m_target.address + "...");
}

void CServerConsoleDlg::keepPassword(const std::string& password)
{
    std::optional<std::string> kept = m_vault.Protect(password);
    if (kept)
        m_settings.Set(Named(kKeptRconPassword, m_target.address), *kept);
}

void CServerConsoleDlg::unanswered(const RconClient::Reply& reply)
{
    std::string text = "No answer from " + m_target.address + " to \"" + reply.command + "\".";
    setState("The server does not answer.");
    if (!reply.background)
        appendOutput("^1" + text + "\n");
}

void CServerConsoleDlg::resolved(const ServerAddress* address, const std::string& problem)
{
    if (!address) {
        setState(problem);
        appendOutput("^1" + m_target.address + ": " + problem + "\n");
        return;
    }
    if (!IsLocalNetworkAddress(*address) && !m_toldInClear) {
        m_toldInClear = true;
        appendOutput("^3" + AddressText(*address) +
                     " is not on your local network: the rcon password travels to it in clear, "
                     "readable on every network on the way.\n");
    }
}

void CServerConsoleDlg::showStatus(const RconStatus& status)
{
    m_status = status;
    auto& table = control<ListView>(IDC_SC_PLAYERS);
    std::vector<int> selected = table.selectedRows();
    std::string selectedNumber =
        selected.empty() ? std::string() : table.itemText(selected.front(), 0);
    table.deleteAllItems();
    for (const RconPlayer& player : status.players) {
        int row = table.insertItem(-1, std::to_string(player.number));
        table.setItemText(row, 1, std::to_string(player.score));
        table.setItemText(row, 2,
                          player.state == RconPlayer::State::Connecting ? "CNCT"
                          : player.state == RconPlayer::State::Zombie
                              ? "ZMBI"
                              : std::to_string(player.ping));
        table.setItemText(row, kNameColumn, StripColours(player.name));
        table.setItemText(row, 4, player.address);
        if (QTreeWidgetItem* item = table.view()->topLevelItem(row))
            item->setData(kNameColumn, kRawNameRole,
                          QByteArray(player.name.data(), qsizetype(player.name.size())));
        if (!selectedNumber.empty() && std::to_string(player.number) == selectedNumber)
            table.setSelected(row, true);
    }
    setState("Map " + status.map + ", " + std::to_string(status.players.size()) +
             (status.players.size() == 1 ? " player" : " players"));
}

void CServerConsoleDlg::appendOutput(const std::string& text)
{
    auto* output = qobject_cast<QPlainTextEdit*>(control(IDC_SC_OUTPUT).widget());
    QTextCursor cursor(output->document());
    cursor.movePosition(QTextCursor::End);
    const QColor plain = output->palette().color(QPalette::Text);
    // Each line starts in the default colour, as the engine's console draws it.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line(text.data() + start,
                              (end == std::string::npos ? text.size() : end) - start);
        for (const ColourRun& run : ColourRuns(line)) {
            QTextCharFormat format;
            format.setForeground(colourOf(run.colour, plain));
            cursor.insertText(qText(run.text), format);
        }
        if (end == std::string::npos)
            break;
        cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
        start = end + 1;
    }
    output->setTextCursor(cursor);
    output->ensureCursorVisible();
}

void CServerConsoleDlg::setState(const std::string& text)
{
    control(IDC_SC_STATE).setText(text);
}

void CServerConsoleDlg::onKick()
{
    std::vector<int> rows = control<ListView>(IDC_SC_PLAYERS).selectedRows();
    if (rows.empty()) {
        messageBox("Select the player to kick in the table.", "Kick", MessageIcon::Information);
        return;
    }
    sendCommand("clientkick " + control<ListView>(IDC_SC_PLAYERS).itemText(rows.front(), 0));
}

void CServerConsoleDlg::onSay()
{
    CTextPromptDlg prompt(desktop());
    prompt.m_strCaption = "Say";
    prompt.m_strLabel = "Say to every player:";
    if (prompt.runModal(this) != IDOK)
        return;
    std::string text;
    for (char c : prompt.m_strText)
        text += c == '\r' || c == '\n' ? ' ' : c;
    sendCommand("say " + text);
}

void CServerConsoleDlg::onChangeMap()
{
    std::string map = control<ComboBox>(IDC_SC_MAP).text();
    if (!isMapWord(map)) {
        messageBox("Choose a map: one word, without quotes or semicolons.", "Change Map",
                   MessageIcon::Information);
        control(IDC_SC_MAP).setFocus();
        return;
    }
    sendCommand((m_target.singlePlayer ? "spmap " : "map ") + map);
}

// The game the window started, while it runs and after: its output in a log file of the
// launcher's state folder, its state in the window's title, and stopping it.

#include "app/launcher_dlg.h"

#include "platform/file_io.h"
#include "platform/paths.h"
#include "resources/ids.h"
#include "resources/version.h"

#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace {

constexpr size_t kLogsKept = 5;
constexpr int kPollMs = 500;
constexpr int kStopGraceMs = 3000;
// A game that ends this soon with an error shows what it said.
constexpr std::chrono::seconds kEarlyExit{8};
constexpr size_t kLogLinesShown = 15;

std::string fileName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// The last lines of a text, at most `count` of them.
std::string lastLines(const std::string& text, size_t count)
{
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    size_t start = end;
    for (size_t lines = 0; start > 0 && lines < count; --start)
        if (text[start - 1] == '\n' && ++lines == count)
            break;
    return text.substr(start, end - start);
}

} // namespace

std::string CLauncherDlg::GameLogFolder()
{
    const char* home = std::getenv("HOME");
    std::string state = platform::xdgBaseFolder(
        std::getenv("XDG_STATE_HOME"), home && home[0] == '/' ? home : nullptr, ".local/state");
    return state.empty() ? std::string() : state + "/Kroveth";
}

// A fresh log for a launch: a name of its own in the log folder, which is made when missing.
std::string CLauncherDlg::newGameLog()
{
    std::string folder = GameLogFolder();
    if (folder.empty() || !platform::makeDirectories(folder))
        return {};
    std::time_t now = std::time(nullptr);
    char stamp[32];
    // localtime_r reads the time zone once per process; localtime would look at it every time.
    std::tm local{};
    if (!::localtime_r(&now, &local))
        return {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The launcher spells its logs' names itself: a name is taken only as it stands.
    auto taken = [](const std::string& name) {
        struct stat st;
        return ::lstat(name.c_str(), &st) == 0;
    };
    std::string path = folder + "/game-" + stamp + ".log";
    for (int n = 2; taken(path); ++n)
        path = folder + "/game-" + stamp + "-" + std::to_string(n) + ".log";
    return path;
}

namespace {

// The order logs were made in: by their time stamp, then by the number a later log of the same
// second has ("game-20260101-120000-2.log" after "game-20260101-120000.log").
std::pair<std::string, unsigned long> logOrder(const std::string& name)
{
    std::string_view core = std::string_view(name).substr(5, name.size() - 9);
    unsigned long number = 1;
    size_t dash = core.find('-', 9);
    if (dash != std::string_view::npos && core.size() - dash - 1 <= 9 && core.size() > dash + 1 &&
        std::all_of(core.begin() + long(dash) + 1, core.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        number = std::stoul(std::string(core.substr(dash + 1)));
        core = core.substr(0, dash);
    }
    return {std::string(core), number};
}

// Only the last few launches' logs stay.
void pruneGameLogs(const std::string& folder)
{
    std::vector<std::string> logs;
    for (const platform::DirEntry& entry : platform::listDirectory(folder))
        if (!entry.isDirectory && entry.name.starts_with("game-") && entry.name.ends_with(".log"))
            logs.push_back(entry.name);
    if (logs.size() <= kLogsKept)
        return;
    std::sort(logs.begin(), logs.end(),
              [](const std::string& a, const std::string& b) { return logOrder(a) < logOrder(b); });
    for (size_t i = 0; i + kLogsKept < logs.size(); ++i)
        std::remove((folder + "/" + logs[i]).c_str());
    platform::forgetListings();
}

} // namespace

// The old logs go on a thread of their own once a launch has made its log: deleting files can
// be slow, and neither the game nor the window waits for it.
void CLauncherDlg::pruneGameLogsSoon(const std::string& log)
{
    if (log.empty())
        return;
    std::string folder = log.substr(0, log.rfind('/'));
    try {
        std::thread([folder] { pruneGameLogs(folder); }).detach();
    } catch (const std::system_error&) {
        pruneGameLogs(folder);
    }
}

void CLauncherDlg::trackGame(int processId, const std::string& program, const std::string& log)
{
    m_game = {processId, fileName(program), log, std::chrono::steady_clock::now(),
              false,     std::nullopt};
    if (!m_gameTimer) {
        m_gameTimer = new QTimer(window());
        QObject::connect(m_gameTimer, &QTimer::timeout, window(), [this] { pollGame(); });
    }
    m_gameTimer->start(kPollMs);
    showGameState("is running");
}

void CLauncherDlg::showGameState(const std::string& state)
{
    setCaption(m_strTitle + " - " + m_game.name + " " + state);
}

void CLauncherDlg::pollGame()
{
    if (m_game.processId <= 0)
        return;
    std::optional<int> ended = platform::reapIfEnded(m_game.processId);
    if (!ended)
        return;
    m_gameTimer->stop();
    m_game.processId = 0;
    showGameState("ended (exit code " + std::to_string(*ended) + ")");
    auto ranFor = std::chrono::steady_clock::now() - m_game.started;
    if (*ended != 0 && !m_game.stopped && ranFor < kEarlyExit) {
        std::string said = lastLines(platform::readFile(m_game.log).value_or(""), kLogLinesShown);
        messageBox(m_game.name + " ended with exit code " + std::to_string(*ended) +
                       " right after it started." +
                       (said.empty() ? std::string() : " The last lines it printed:\n\n" + said) +
                       "\n\nIts whole output is in " + m_game.log,
                   "Game Ended", MessageIcon::Warning);
    }
}

bool CLauncherDlg::GameRunning() const
{
    return m_game.processId > 0;
}

void CLauncherDlg::StopGame()
{
    if (!GameRunning())
        return;
    m_game.stopped = true;
    // The game runs in a session of its own; its whole group gets the signal.
    int group = m_game.processId;
    ::kill(-group, SIGTERM);
    QTimer::singleShot(kStopGraceMs, window(), [this, group] {
        if (m_game.processId == group)
            ::kill(-group, SIGKILL);
    });
}

void CLauncherDlg::ShowGameLog()
{
    if (!m_game.log.empty())
        desktop().openWithSystem(m_game.log);
}

void CLauncherDlg::OpenServerConsole()
{
    if (!GameRunning() || !m_game.console)
        return;
    runServerConsole(*this, *m_game.console);
}

void CLauncherDlg::OpenServerConsole(Dialog& over, const std::string& address, int gameType)
{
    // The engine's g_gametype 2 is single player, whose maps change with spmap.
    constexpr int kEngineSinglePlayer = 2;
    runServerConsole(over, ConsoleTarget{address, {}, {}, gameType == kEngineSinglePlayer});
}

// "Change Map" offers the map box's list.
void CLauncherDlg::runServerConsole(Dialog& over, ConsoleTarget target)
{
    auto& maps = control<ComboBox>(IDC_MAP);
    for (int i = 0; i < maps.count(); ++i)
        target.maps.push_back(maps.itemText(i));
    CServerConsoleDlg console(desktop(), m_settings, m_vault, std::move(target));
    console.runModal(&over);
}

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

// A fresh log for a launch; the oldest go so that only the last few launches are kept.
std::string CLauncherDlg::newGameLog()
{
    std::string folder = GameLogFolder();
    if (folder.empty() || !platform::makeDirectories(folder))
        return {};
    std::vector<std::string> logs;
    for (const platform::DirEntry& entry : platform::listDirectory(folder))
        if (!entry.isDirectory && entry.name.starts_with("game-") && entry.name.ends_with(".log"))
            logs.push_back(entry.name);
    std::sort(logs.begin(), logs.end());
    if (logs.size() >= kLogsKept) {
        for (size_t i = 0; i + kLogsKept <= logs.size(); ++i)
            std::remove((folder + "/" + logs[i]).c_str());
        platform::forgetListings();
    }
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string path = folder + "/game-" + stamp + ".log";
    for (int n = 2; platform::pathExists(path); ++n)
        path = folder + "/game-" + stamp + "-" + std::to_string(n) + ".log";
    return path;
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
    SetTitle();
    setCaption(caption() + " - " + m_game.name + " " + state);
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

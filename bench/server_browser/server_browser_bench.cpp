// The server browser's benchmark: one round of finding servers (the master's list, then getinfo
// and getstatus to every listed server) over 1,000 stand-in servers on 127.0.0.1, all answered
// by one helper process (kroveth_fake_servers), measured against two references in the same run:
//   - a bare client that sends every question at once from one socket and only counts the
//     answers: the least work the round needs;
//   - quakestat (Debian's qstat), the usual command-line tool for the same protocol, at its
//     fastest settings for loopback and, once, at its defaults.
// The launcher's round is the finder the Find Servers dialog uses (MakeUdpServerFinder, its
// default settings: the same code path distant servers get), on this process's event loop; the
// dialog's round is the same through the Find Servers dialog itself (CFindServersDlg with that
// finder, its window shown offscreen), from its opening until every server is a row of its
// table.
// While it runs a timer ticks every 2 ms; the longest gap between two ticks is the longest the
// event loop was held. How many servers have a question out at once is counted from the
// datagrams themselves (datagram_count.h). Medians over the rounds; the goals end in PASS or
// FAIL.

#include "bare_client.h"
#include "datagram_count.h"

#include "platform/controls.h"
#include "platform/qt_desktop.h"
#include "resources/ids.h"
#include "servers/find_servers_dlg.h"
#include "servers/server_finder.h"
#include "servers/udp_server_finder.h"
#include "settings/settings_store.h"
#include "support/fake_servers_process.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kServers = 1000;
constexpr int kProtocol = 68;
constexpr int kRounds = 7;
constexpr double kRoundGoal = 3.0;   // launcher round / bare client round
constexpr double kStallGoalMs = 50;  // longest gap of the event loop's ticks
constexpr int kTickMs = 2;           // the ticking timer's interval
constexpr int kRoundLimitMs = 60000; // a round that does not finish by then is a failure
constexpr int kBareTimeoutMs = 2000; // the bare client's wait after the last datagram
constexpr int kQuakestatLimitSeconds = 60;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Datagrams the whole machine dropped because a socket's receive buffer was full, from the
// kernel's UDP counters: a lost answer shows up here.
long udpReceiveBufferDrops()
{
    std::ifstream file("/proc/net/snmp");
    std::string line, names;
    while (std::getline(file, line)) {
        if (line.rfind("Udp: ", 0) != 0)
            continue;
        if (names.empty()) {
            names = line;
            continue;
        }
        std::istringstream nameWords(names), valueWords(line);
        std::string name, value;
        while (nameWords >> name && valueWords >> value) {
            if (name == "RcvbufErrors")
                return std::stol(value);
        }
    }
    return -1;
}

int g_goalsMet = 0;
int g_goalsTotal = 0;

const char* verdict(bool pass)
{
    ++g_goalsTotal;
    g_goalsMet += pass;
    return pass ? "PASS" : "FAIL";
}

// ---- the launcher's finder ----

struct LauncherRound {
    double seconds = 0;           // findServers() to the finished event
    double lastAnswerSeconds = 0; // findServers() to the last server's answer
    bool finished = false;
    size_t listed = 0;
    std::set<std::string> answered;
    double longestGapMs = 0;
    size_t peakInFlight = 0;
    size_t questions = 0;
    std::vector<std::string> problems;
};

LauncherRound runLauncherRound(const std::string& master, const servers::QuerySettings& settings)
{
    LauncherRound round;
    std::unique_ptr<servers::ServerFinder> finder = MakeUdpServerFinder(settings);
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 lastAnswer = 0;
    auto tick = [&] {
        qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(kTickMs);
    QObject::connect(&ticker, &QTimer::timeout, tick);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

    servers::ServerFinder::Events events;
    events.changed = [&](size_t index) {
        const auto& records = finder->servers();
        if (index < records.size() &&
            records[index].state == servers::ServerRecord::State::Answered)
            lastAnswer = clock.nsecsElapsed();
    };
    events.problem = [&](const std::string& from, const std::string& text) {
        round.problems.push_back(from + ": " + text);
    };
    events.finished = [&] {
        round.finished = true;
        loop.quit();
    };
    finder->setEvents(events);

    datagram_count::Start();
    clock.start();
    ticker.start();
    limit.start(kRoundLimitMs);
    finder->findServers({master}, kProtocol);
    if (!round.finished)
        loop.exec();
    qint64 end = clock.nsecsElapsed();
    tick(); // the time since the last tick counts as well
    ticker.stop();
    datagram_count::Stop();

    round.seconds = double(end) / 1e9;
    round.lastAnswerSeconds = double(lastAnswer) / 1e9;
    round.longestGapMs = double(longestGap) / 1e6;
    round.peakInFlight = datagram_count::PeakServersInFlight();
    round.questions = datagram_count::QuestionsSent();
    round.listed = finder->servers().size();
    for (const servers::ServerRecord& record : finder->servers()) {
        if (record.state == servers::ServerRecord::State::Answered)
            round.answered.insert(record.address);
    }
    return round;
}

// ---- the Find Servers dialog ----

struct DialogRound {
    double seconds = 0;     // the dialog's creation to every server a row of its table
    double openSeconds = 0; // the creation of its window, round started
    bool complete = false;
    std::set<std::string> listed;
    double longestGapMs = 0; // after the window is up
};

DialogRound runDialogRound(Desktop& desktop, SettingsStore& settings, const std::string& master)
{
    DialogRound round;
    CFindServersDlg dialog(desktop, settings, MakeUdpServerFinder());
    dialog.m_masters = {master};
    dialog.m_nProtocol = kProtocol;
    dialog.m_strBaseDir = "BASEQ3";
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0, allShown = 0;
    ListView* list = nullptr;
    // One timer both looks at the table and measures the event loop's gaps.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        if (list && list->count() >= kServers) {
            allShown = now;
            round.complete = true;
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

    clock.start();
    dialog.create(); // its first round starts here
    dialog.window()->show();
    list = &dialog.control<ListView>(IDC_FS_LIST);
    round.openSeconds = double(clock.nsecsElapsed()) / 1e9;
    lastTick = clock.nsecsElapsed();
    ticker.start();
    limit.start(kRoundLimitMs);
    loop.exec();
    ticker.stop();
    round.seconds = double(round.complete ? allShown : clock.nsecsElapsed()) / 1e9;
    round.longestGapMs = double(longestGap) / 1e6;
    for (const servers::ServerRecord& record : dialog.listedServers())
        round.listed.insert(record.address);
    return round;
}

// ---- quakestat ----

struct QuakestatRound {
    double seconds = 0;
    bool ran = false;
    std::set<std::string> answered;
};

// Runs quakestat with its output in a pipe; the time is the program's whole run, start included.
QuakestatRound runQuakestat(const std::vector<std::string>& arguments)
{
    QuakestatRound round;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return round;
    // Made before the fork: the child of a process with threads may only exec.
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copy)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execvp(argv[0], argv.data());
        _exit(127);
    }
    ::close(out[1]);
    std::string output;
    char buffer[65536];
    const Clock::time_point deadline = start + std::chrono::seconds(kQuakestatLimitSeconds);
    while (Clock::now() < deadline) {
        pollfd ready{out[0], POLLIN, 0};
        if (::poll(&ready, 1, 500) <= 0)
            continue;
        ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        output.append(buffer, size_t(got));
    }
    ::close(out[0]);
    ::kill(child, SIGKILL); // ends it only when it is still running past the limit
    int status = 0;
    ::waitpid(child, &status, 0);
    round.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    round.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // "Q3S,<address>,<name>,<map>,..." for a server that answered; "...,DOWN" or "...,TIMEOUT"
    // for one that did not.
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        std::string line = output.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? output.size() : end + 1;
        if (line.rfind("Q3S,", 0) != 0)
            continue;
        size_t comma = line.find(',', 4);
        std::string rest = comma == std::string::npos ? "" : line.substr(comma + 1);
        if (comma == std::string::npos || rest == "DOWN" || rest == "TIMEOUT" ||
            rest.rfind("ERROR", 0) == 0)
            continue;
        round.answered.insert(line.substr(4, comma - 4));
    }
    return round;
}

std::vector<std::string> quakestatFastest(const std::string& master)
{
    return {"quakestat",     "-q3m", master, "-mi", "0.1",  "-maxsim", "1000",
            "-sendinterval", "0",    "-R",   "-P",  "-raw", ",",       "-nh"};
}

std::vector<std::string> quakestatDefaults(const std::string& master)
{
    return {"quakestat", "-q3m", master, "-R", "-P", "-raw", ",", "-nh"};
}

bool haveQuakestat()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= folders.size()) {
        size_t end = folders.find(':', at);
        std::string folder = folders.substr(at, end == std::string::npos ? end : end - at);
        if (!folder.empty() && ::access((folder + "/quakestat").c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + (word == "," ? "','" : word);
    return text;
}

// What one set has that the other lacks, for a failure's message.
std::string difference(const std::set<std::string>& a, const std::set<std::string>& b)
{
    std::vector<std::string> onlyA;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
    std::string text;
    for (size_t i = 0; i < onlyA.size() && i < 5; ++i)
        text += " " + onlyA[i];
    if (onlyA.size() > 5)
        text += " ... (" + std::to_string(onlyA.size()) + ")";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    try {
        TempDir runtime;
        if (!std::getenv("XDG_RUNTIME_DIR")) {
            ::chmod(runtime.path().c_str(), 0700);
            ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        }
        QApplication application(argc, argv);
        std::printf("Kroveth server browser benchmark: %d stand-in servers on 127.0.0.1, one "
                    "master listing them, %d rounds\n",
                    kServers, kRounds);
        std::printf("load average at the start: %s (%ld cores)\n", loadAverage().c_str(),
                    ::sysconf(_SC_NPROCESSORS_ONLN));
        std::fflush(stdout);

        FakeServersProcess::Setup setup;
        setup.servers = kServers;
        FakeServersProcess fake(KROVETH_FAKE_SERVERS_PROGRAM, setup);
        const std::string master = fake.masterAddress();
        const std::set<std::string> expected = [&] {
            std::vector<std::string> all = fake.serverAddresses();
            return std::set<std::string>(all.begin(), all.end());
        }();
        const servers::QuerySettings settings; // as the dialog uses it
        QtDesktop desktop;
        TempDir settingsFolder;
        SettingsStore store(settingsFolder.path(), "kroveth.ini");
        const bool quakestat = haveQuakestat();
        std::printf("master %s, servers on ports %d-%d; finder settings: %d servers asked at "
                    "once, %d ms a try, %d retry\n",
                    master.c_str(), fake.firstPort(), fake.firstPort() + kServers - 1,
                    settings.maxInFlight, settings.serverTimeoutMs, settings.retries);
        if (!quakestat)
            std::printf("quakestat is not installed (Debian package qstat): its rows are "
                        "missing\n");
        std::fflush(stdout);

        std::vector<double> bareTimes, launcherTimes, launcherLastAnswer, quakestatTimes;
        std::vector<double> dialogTimes, dialogOpenTimes;
        double dialogLongestGapMs = 0;
        long bareDrops = 0, launcherDrops = 0;
        double longestGapMs = 0;
        size_t peakInFlight = 0;
        size_t questions = 0;
        bool sameServers = true;
        bool allFinished = true;
        std::vector<std::string> mismatches;
        std::vector<std::string> problems;
        auto check = [&](const char* who, int round, const std::set<std::string>& found) {
            if (found == expected)
                return;
            sameServers = false;
            mismatches.push_back(std::string(who) + " round " + std::to_string(round) + ": found " +
                                 std::to_string(found.size()) + ", missing" +
                                 difference(expected, found) + "; extra" +
                                 difference(found, expected));
        };

        // Round 0 warms up every side (page cache, first sockets) and is not counted.
        for (int round = 0; round <= kRounds; ++round) {
            // The order turns from round to round, so a slow drift of the machine falls on all.
            for (int turn = 0; turn < 4; ++turn) {
                int who = (turn + round) % 4;
                const long dropsBefore = udpReceiveBufferDrops();
                if (who == 0) {
                    BareRound bare = RunBareRound(fake.masterPort(), kProtocol, kBareTimeoutMs);
                    bareDrops += udpReceiveBufferDrops() - dropsBefore;
                    check("bare client", round, bare.answered);
                    if (round > 0)
                        bareTimes.push_back(bare.seconds);
                } else if (who == 1) {
                    LauncherRound launcher = runLauncherRound(master, settings);
                    launcherDrops += udpReceiveBufferDrops() - dropsBefore;
                    check("launcher", round, launcher.answered);
                    allFinished = allFinished && launcher.finished;
                    problems.insert(problems.end(), launcher.problems.begin(),
                                    launcher.problems.end());
                    if (round > 0) {
                        launcherTimes.push_back(launcher.seconds);
                        launcherLastAnswer.push_back(launcher.lastAnswerSeconds);
                        longestGapMs = std::max(longestGapMs, launcher.longestGapMs);
                        peakInFlight = std::max(peakInFlight, launcher.peakInFlight);
                        questions = launcher.questions;
                    }
                } else if (who == 2) {
                    DialogRound shown = runDialogRound(desktop, store, master);
                    check("dialog", round, shown.listed);
                    allFinished = allFinished && shown.complete;
                    if (round > 0) {
                        dialogTimes.push_back(shown.seconds);
                        dialogOpenTimes.push_back(shown.openSeconds);
                        dialogLongestGapMs = std::max(dialogLongestGapMs, shown.longestGapMs);
                    }
                } else if (quakestat) {
                    QuakestatRound fastest = runQuakestat(quakestatFastest(master));
                    check("quakestat", round, fastest.answered);
                    if (round > 0)
                        quakestatTimes.push_back(fastest.seconds);
                }
            }
        }
        QuakestatRound defaults;
        if (quakestat) {
            defaults = runQuakestat(quakestatDefaults(master));
            check("quakestat (defaults)", 1, defaults.answered);
        }

        const double bare = median(bareTimes);
        const double launcher = median(launcherTimes);
        const double dialog = median(dialogTimes);
        std::printf("\nOne round: the master's list of %d, then getinfo and getstatus to every "
                    "server; median of %d rounds\n",
                    kServers, kRounds);
        std::printf("  %-44s %9.1f ms\n", "bare client (one socket, all at once)", bare * 1e3);
        std::printf("  %-44s %9.1f ms  %5.1fx bare  (last answer at %.1f ms)\n",
                    "launcher (MakeUdpServerFinder)", launcher * 1e3, launcher / bare,
                    median(launcherLastAnswer) * 1e3);
        std::printf("  %-44s %9.1f ms  %5.1fx bare  (its window up at %.1f ms)\n",
                    "dialog (Find Servers, every row in its table)", dialog * 1e3, dialog / bare,
                    median(dialogOpenTimes) * 1e3);
        if (quakestat) {
            const double fastest = median(quakestatTimes);
            std::printf("  %-44s %9.1f ms  %5.1fx bare  %5.1fx the launcher's time\n",
                        "quakestat, fastest", fastest * 1e3, fastest / bare, fastest / launcher);
            std::printf("  %-44s %9.1f ms  (one run, for information)\n", "quakestat, defaults",
                        defaults.seconds * 1e3);
            std::printf("  quakestat fastest: %s\n  quakestat defaults: %s\n",
                        joined(quakestatFastest(master)).c_str(),
                        joined(quakestatDefaults(master)).c_str());
        }
        std::printf(
            "  the launcher sent %zu questions to the servers in its last round (%d without "
            "a retry)\n",
            questions, 2 * kServers);
        std::printf("  datagrams dropped by full receive buffers (the whole machine's count) "
                    "during the %d rounds of each: bare client %ld, launcher %ld\n",
                    kRounds + 1, bareDrops, launcherDrops);

        std::printf("\nGoals\n");
        std::printf("  %s  launcher round %.1f ms <= %.0fx the bare client's %.1f ms\n",
                    verdict(launcher <= kRoundGoal * bare), launcher * 1e3, kRoundGoal, bare * 1e3);
        std::printf("  %s  dialog round %.1f ms <= %.0fx the bare client's %.1f ms\n",
                    verdict(dialog <= kRoundGoal * bare), dialog * 1e3, kRoundGoal, bare * 1e3);
        std::printf("  %s  the same %d servers found by the launcher, listed by the dialog, found "
                    "by the bare client%s in every round, and each launcher and dialog round "
                    "finished\n",
                    verdict(sameServers && allFinished), kServers,
                    quakestat ? " and quakestat" : " (quakestat missing)");
        for (const std::string& line : mismatches)
            std::printf("        %s\n", line.c_str());
        for (size_t i = 0; i < problems.size() && i < 5; ++i)
            std::printf("        problem reported: %s\n", problems[i].c_str());
        std::printf("  %s  longest event-loop stall while the answers came in: %.1f ms (goal "
                    "<= %.0f ms, a %d ms timer ticking)\n",
                    verdict(longestGapMs <= kStallGoalMs), longestGapMs, kStallGoalMs, kTickMs);
        std::printf("  %s  longest event-loop stall in the dialog, its window up, while the "
                    "answers came in and its table filled: %.1f ms (goal <= %.0f ms)\n",
                    verdict(dialogLongestGapMs <= kStallGoalMs), dialogLongestGapMs, kStallGoalMs);
        if (peakInFlight == 0) {
            std::printf("  FAIL  servers with a question in flight: not measured (no datagram "
                        "was seen)\n");
            ++g_goalsTotal;
        } else {
            std::printf("  %s  servers with a question in flight at once: at most %zu (bound: "
                        "QuerySettings::maxInFlight = %d)\n",
                        verdict(peakInFlight <= size_t(settings.maxInFlight)), peakInFlight,
                        settings.maxInFlight);
        }
        std::printf("\ngoals met: %d of %d; load average at the end: %s\n", g_goalsMet,
                    g_goalsTotal, loadAverage().c_str());
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "kroveth_server_browser_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}

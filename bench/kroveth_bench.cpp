// Kroveth's benchmark: how close the map catalogue's archive scanner comes to the least work
// its job needs, how it compares with minizip, what a scan costs in memory, what one settings
// read or write costs against reading the file's bytes, how long the launcher takes to paint its
// window against a plain Qt program of as many controls (3 to 5,000 archives), what a start with
// /go adds, what its launch step costs against a bare posix_spawn, how often one start lists each
// folder, what the map box's refresh adds to the walk it makes, and what filling a combo box with
// a few thousand maps costs done two ways.
//
// Each measurement is a Google Benchmark run of its own. The contenders of one job are
// registered round by round (scanner, floor, minizip, scanner, floor, ...), so slow drifts of the
// machine fall on all of them alike; the tables at the end take medians over the rounds.
//
// The window parts run under an offscreen QApplication made for them; nothing needs a display.

#include "catalogue_walk.h"
#include "fixtures.h"
#include "gui_bench.h"
#include "maps_dialog_bench.h"
#include "peak_memory.h"
#include "program_start.h"
#include "settings_fixture.h"

#include "settings/settings_store.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kRounds = 7;
constexpr double kMinSecondsPerRun = 0.2;
constexpr double kSmallSetGoal = 1.5;     // scanner/floor, 1,000 small archives
constexpr double kLargeSetGoal = 1.5;     // scanner/floor, 20,000-entry archives
constexpr double kPerEntryGoal = 2.0;     // scanner/floor per entry, every sweep size
constexpr long kPeakMarginKiB = 2 * 1024; // scanner peak over the floor's, 100,000 entries
constexpr int kPeakSamples = 5;
constexpr int kStartupRounds = 15;            // the start-ups and the launch step
constexpr double kStartupMinSeconds = 0.25;   // each start-up run: this long of starts in a row
constexpr double kLaunchMinSeconds = 0.1;     // each launch-step run
constexpr double kStartupTimeoutSeconds = 60; // the checked first starts
constexpr double kRefreshGoal = 1.3;          // refresh/walk, 1,000 archives
constexpr size_t kComboNames = 2000;

using Clock = std::chrono::steady_clock;
using Names = std::vector<std::string>;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

long medianLong(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// Thrown up to main, so the temporary folders are removed on the way out.
[[noreturn]] void fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// ---- what is timed ----------------------------------------------------------------------------

// One fixture set: the same job for every reader.
struct WalkSet {
    std::string key;   // benchmark name prefix
    std::string label; // as printed
    size_t entries = 0;
    size_t expectedMaps = 0;
    bool sweep = false;
    std::function<void(ArchiveReader, Names&)> walk;
};

std::vector<WalkSet> walkSets(const BenchFixtures& fixtures)
{
    std::vector<WalkSet> sets;
    for (const CatalogueFolder* folder : {&fixtures.smallArchives, &fixtures.largeArchives}) {
        WalkSet set;
        set.key = folder == &fixtures.smallArchives ? "walk/small" : "walk/large";
        set.label = folder->label;
        set.entries = folder->entries;
        set.expectedMaps = folder->expectedMaps;
        set.walk = [folder](ArchiveReader reader, Names& out) {
            walkCatalogue(folder->folder, folder->looseMapsFolder, reader, out);
        };
        sets.push_back(std::move(set));
    }
    for (const SweepArchive& archive : fixtures.sweep) {
        WalkSet set;
        set.key = "sweep/" + std::to_string(archive.entries);
        set.label = std::to_string(archive.entries);
        set.entries = archive.entries;
        set.expectedMaps = archive.expectedMaps;
        set.sweep = true;
        std::string path = archive.path;
        set.walk = [path](ArchiveReader reader, Names& out) { walkArchive(path, reader, out); };
        sets.push_back(std::move(set));
    }
    return sets;
}

// All three readers must list the same maps, in the same order, and as many as were written.
// This run also brings every archive into the page cache before anything is timed.
void verifyReaders(const std::vector<WalkSet>& sets)
{
    for (const WalkSet& set : sets) {
        std::vector<Names> outputs(kReaderCount);
        for (size_t r = 0; r < kReaderCount; ++r)
            set.walk(kReaders[r].scan, outputs[r]);
        for (size_t r = 1; r < kReaderCount; ++r) {
            const Names& a = outputs[0];
            const Names& b = outputs[r];
            if (a == b)
                continue;
            size_t at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at])
                ++at;
            fail("readers disagree on fixture set '" + set.label + "': " + kReaders[0].name +
                 " lists " + std::to_string(a.size()) + " names, " + kReaders[r].name + " " +
                 std::to_string(b.size()) + "; first difference at #" + std::to_string(at) + ": '" +
                 (at < a.size() ? a[at] : "<end>") + "' vs '" + (at < b.size() ? b[at] : "<end>") +
                 "'");
        }
        if (outputs[0].size() != set.expectedMaps)
            fail("fixture set '" + set.label + "': the readers agree on " +
                 std::to_string(outputs[0].size()) + " maps, but " +
                 std::to_string(set.expectedMaps) + " were written");
    }
}

// ---- collecting the runs ----------------------------------------------------------------------

// Keeps each run's wall time per iteration by benchmark name and prints one progress line per
// fixture set instead of one per run.
class CollectingReporter : public benchmark::BenchmarkReporter {
public:
    std::map<std::string, std::vector<double>> microseconds;
    std::vector<std::string> errors;
    std::map<std::string, std::string> progressLabels; // name prefix -> line to print

    bool ReportContext(const Context& context) override
    {
        std::printf("host: %d CPUs at %.0f MHz; each run lasts at least %.1f s\n",
                    context.cpu_info.num_cpus, context.cpu_info.cycles_per_second / 1e6,
                    kMinSecondsPerRun);
        std::fflush(stdout);
        return true;
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred) {
                errors.push_back(name + ": " + run.error_message);
                continue;
            }
            if (run.iterations > 0)
                microseconds[name].push_back(run.real_accumulated_time * 1e6 /
                                             double(run.iterations));
            std::string prefix = name.substr(0, name.find("/round:"));
            if (prefix != m_lastPrefix) {
                m_lastPrefix = prefix;
                auto label = progressLabels.find(prefix.substr(0, prefix.rfind('/')));
                if (label != progressLabels.end() && label->second != m_lastLabel) {
                    m_lastLabel = label->second;
                    std::printf("  timing %s\n", m_lastLabel.c_str());
                    std::fflush(stdout);
                }
            }
        }
    }

    // The median over repetitions of one benchmark, if it ran.
    std::optional<double> time(const std::string& name) const
    {
        auto found = microseconds.find(name);
        if (found == microseconds.end() || found->second.empty())
            return std::nullopt;
        return median(found->second);
    }

private:
    std::string m_lastPrefix;
    std::string m_lastLabel;
};

std::string roundName(const std::string& prefix, const std::string& what, int round)
{
    return prefix + "/" + what + "/round:" + std::to_string(round);
}

void registerWalks(const std::vector<WalkSet>& sets, CollectingReporter& reporter)
{
    for (const WalkSet& set : sets) {
        reporter.progressLabels[set.key] =
            set.sweep ? "sweep, " + set.label + " entries" : set.label;
        for (int round = 0; round < kRounds; ++round)
            for (const Reader& reader : kReaders) {
                ArchiveReader scan = reader.scan;
                const WalkSet* walkSet = &set;
                benchmark::RegisterBenchmark(roundName(set.key, reader.name, round).c_str(),
                                             [walkSet, scan](benchmark::State& state) {
                                                 Names out;
                                                 for (auto _ : state) {
                                                     out.clear();
                                                     walkSet->walk(scan, out);
                                                     benchmark::DoNotOptimize(out.data());
                                                     benchmark::ClobberMemory();
                                                 }
                                             })
                    ->UseRealTime()
                    ->MinTime(kMinSecondsPerRun)
                    ->Unit(benchmark::kMicrosecond);
            }
    }
}

// ---- settings ---------------------------------------------------------------------------------

struct SettingsBench {
    SettingsFixture fixture;
    SettingsStore* store = nullptr;
};

// The floor for a settings read: the file's bytes into a buffer that is already there.
size_t readFileBytes(const std::string& path, std::string& buffer)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t total = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data() + total, buffer.size() - total)) > 0;)
        total += size_t(got);
    ::close(fd);
    return total;
}

const char* const kSettingsParts[] = {"read", "write", "bytes"};

void registerSettings(SettingsBench& bench, CollectingReporter& reporter)
{
    reporter.progressLabels["settings"] =
        "settings, " + std::to_string(bench.fixture.lines) + "-line file";
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark(roundName("settings", "read", round).c_str(),
                                     [&bench](benchmark::State& state) {
                                         const SettingsFixture& f = bench.fixture;
                                         for (auto _ : state) {
                                             std::string value = bench.store->ReadSetting(
                                                 f.readKey, "", f.readSection, f.fileName);
                                             benchmark::DoNotOptimize(value.data());
                                         }
                                     })
            ->UseRealTime()
            ->MinTime(kMinSecondsPerRun);
        benchmark::RegisterBenchmark(roundName("settings", "write", round).c_str(),
                                     [&bench](benchmark::State& state) {
                                         const SettingsFixture& f = bench.fixture;
                                         unsigned turn = 0;
                                         for (auto _ : state) {
                                             // A value of the same length each time, so the file
                                             // keeps its size.
                                             bench.store->WriteSetting(
                                                 f.writeKey, ++turn % 2 ? "q3dm13" : "q3dm17",
                                                 f.writeSection, f.fileName);
                                         }
                                         if (bench.store->anyWriteFailed())
                                             state.SkipWithError("WriteSetting failed");
                                     })
            ->UseRealTime()
            ->MinTime(kMinSecondsPerRun);
        benchmark::RegisterBenchmark(roundName("settings", "bytes", round).c_str(),
                                     [&bench](benchmark::State& state) {
                                         std::string buffer(bench.fixture.bytes + 4096, '\0');
                                         for (auto _ : state) {
                                             size_t length =
                                                 readFileBytes(bench.fixture.path, buffer);
                                             benchmark::DoNotOptimize(length);
                                             benchmark::ClobberMemory();
                                         }
                                     })
            ->UseRealTime()
            ->MinTime(kMinSecondsPerRun);
    }
}

// ---- the table --------------------------------------------------------------------------------

struct Figures {
    bool complete = false;
    double time[kReaderCount] = {}; // median over rounds, µs
    double scannerOverFloor = 0;    // median over rounds of the per-round ratio
    double minizipOverFloor = 0;
};

Figures figuresOf(const CollectingReporter& reporter, const std::string& prefix,
                  const char* const* parts, size_t partCount)
{
    Figures figures;
    std::vector<std::vector<double>> times(partCount);
    std::vector<double> ratio1, ratio2;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::optional<double>> t(partCount);
        for (size_t p = 0; p < partCount; ++p) {
            t[p] = reporter.time(roundName(prefix, parts[p], round));
            if (t[p])
                times[p].push_back(*t[p]);
        }
        if (partCount == 3 && t[0] && t[1] && t[2] && *t[1] > 0) {
            ratio1.push_back(*t[0] / *t[1]);
            ratio2.push_back(*t[2] / *t[1]);
        }
    }
    figures.complete = !ratio1.empty();
    for (size_t p = 0; p < partCount && p < kReaderCount; ++p)
        figures.time[p] = median(times[p]);
    figures.scannerOverFloor = median(ratio1);
    figures.minizipOverFloor = median(ratio2);
    return figures;
}

const char* endRecordNote(const SweepArchive& archive)
{
    return archive.zip64            ? " (zip64)"
           : archive.countSaturated ? " (count field 0xffff, no zip64 records)"
                                    : "";
}

int g_goalsMet = 0;
int g_goalsTotal = 0;

const char* verdict(bool pass)
{
    ++g_goalsTotal;
    g_goalsMet += pass;
    return pass ? "PASS" : "FAIL";
}

void printCatalogueTables(const std::vector<WalkSet>& sets, const CollectingReporter& reporter)
{
    const char* readerNames[kReaderCount];
    for (size_t r = 0; r < kReaderCount; ++r)
        readerNames[r] = kReaders[r].name;

    std::printf("\nCatalogue walk: list the .pk3 files, scan each for .bsp (extension stripped, "
                "folder dropped), list the loose maps.\n");
    std::printf("Median wall time over %d rounds, readers in alternation, page cache warm "
                "(every reader ran once over every set before timing).\n",
                kRounds);
    std::printf("%-38s %11s %11s %11s %10s %10s   %s\n", "fixture set", "scanner us", "floor us",
                "minizip us", "scan/floor", "mini/floor", "goal");
    for (const WalkSet& set : sets) {
        if (set.sweep)
            continue;
        Figures f = figuresOf(reporter, set.key, readerNames, kReaderCount);
        if (!f.complete) {
            std::printf("%-38s (not run)\n", set.label.c_str());
            continue;
        }
        double goal = set.key == "walk/small" ? kSmallSetGoal : kLargeSetGoal;
        std::printf("%-38s %11.1f %11.1f %11.1f %10.2f %10.2f   scan/floor <= %.1f  %s\n",
                    set.label.c_str(), f.time[0], f.time[1], f.time[2], f.scannerOverFloor,
                    f.minizipOverFloor, goal, verdict(f.scannerOverFloor <= goal));
    }

    std::printf("\nEntry-count sweep: one archive scanned by path, no folder listing (a listing "
                "shared by all three readers would only water the ratios down).\n");
    std::printf("%-9s %11s %11s %11s %10s %10s %11s %11s   %s\n", "entries", "scanner us",
                "floor us", "minizip us", "scan/floor", "mini/floor", "scan ns/en", "floor ns/en",
                "goal: scanner ns/entry <= 2 x floor");
    for (const WalkSet& set : sets) {
        if (!set.sweep)
            continue;
        Figures f = figuresOf(reporter, set.key, readerNames, kReaderCount);
        if (!f.complete) {
            std::printf("%-9s (not run)\n", set.label.c_str());
            continue;
        }
        // Same entries on both sides, so the per-entry ratio is the time ratio.
        double perEntry = 1000.0 / double(set.entries);
        std::printf("%-9s %11.1f %11.1f %11.1f %10.2f %10.2f %11.1f %11.1f   ratio %.2f  %s\n",
                    set.label.c_str(), f.time[0], f.time[1], f.time[2], f.scannerOverFloor,
                    f.minizipOverFloor, f.time[0] * perEntry, f.time[1] * perEntry,
                    f.scannerOverFloor, verdict(f.scannerOverFloor <= kPerEntryGoal));
    }
}

void printPeakMemory(const SweepArchive& archive)
{
    std::vector<long> baseline, scanner, floor, baselineRss, scannerRss, floorRss;
    for (int i = 0; i < kPeakSamples; ++i) {
        for (const char* reader : {"none", "scanner", "floor"}) {
            PeakSample sample = measurePeak(reader, archive.path);
            if (sample.highWaterKiB < 0)
                fail(std::string("the peak-memory child for '") + reader + "' failed");
            if (std::string(reader) != "none" && sample.names != archive.expectedMaps)
                fail(std::string("the peak-memory child for '") + reader + "' listed " +
                     std::to_string(sample.names) + " maps instead of " +
                     std::to_string(archive.expectedMaps));
            std::string which = reader;
            (which == "none"      ? baseline
             : which == "scanner" ? scanner
                                  : floor)
                .push_back(sample.highWaterKiB);
            (which == "none"      ? baselineRss
             : which == "scanner" ? scannerRss
                                  : floorRss)
                .push_back(sample.maxRssKiB);
        }
    }
    long base = medianLong(baseline);
    long scannerPeak = medianLong(scanner) - base;
    long floorPeak = medianLong(floor) - base;
    std::printf("\nPeak resident memory of one scan of the %zu-entry archive%s: a fresh child "
                "process per scan, its VmHWM minus that of a child that scans nothing "
                "(median of %d; baseline %ld KiB).\n",
                archive.entries, endRecordNote(archive), kPeakSamples, base);
    std::printf("  scanner %+ld KiB   floor %+ld KiB   scanner - floor %+ld KiB   "
                "goal: scanner <= floor + %ld KiB  %s\n",
                scannerPeak, floorPeak, scannerPeak - floorPeak, kPeakMarginKiB,
                verdict(scannerPeak <= floorPeak + kPeakMarginKiB));
    std::printf("  (wait4 ru_maxrss of the same children: baseline %ld, scanner %ld, floor %ld "
                "KiB)\n",
                medianLong(baselineRss), medianLong(scannerRss), medianLong(floorRss));
}

void printSettings(const SettingsBench& bench, const CollectingReporter& reporter)
{
    Figures f = figuresOf(reporter, "settings", kSettingsParts, 3);
    std::printf("\nSettings file of %zu lines (%zu bytes, CR LF), median over %d rounds in "
                "alternation:\n",
                bench.fixture.lines, bench.fixture.bytes, kRounds);
    if (!f.complete) {
        std::printf("  (not run)\n");
        return;
    }
    // figuresOf's ratios are part 0 / part 1 and part 2 / part 1; here the bytes are part 2.
    std::vector<double> readRatio, writeRatio;
    for (int round = 0; round < kRounds; ++round) {
        auto read = reporter.time(roundName("settings", "read", round));
        auto write = reporter.time(roundName("settings", "write", round));
        auto bytes = reporter.time(roundName("settings", "bytes", round));
        if (read && write && bytes && *bytes > 0) {
            readRatio.push_back(*read / *bytes);
            writeRatio.push_back(*write / *bytes);
        }
    }
    std::printf("  ReadSetting (key on line %4zu)              %9.1f us   read/bytes  %7.1f\n",
                bench.fixture.readLine, f.time[0], median(readRatio));
    std::printf("  WriteSetting (temp file, fsync, rename)     %9.1f us   write/bytes %7.1f\n",
                f.time[1], median(writeRatio));
    std::printf("  file bytes only (open, read, close)         %9.1f us\n", f.time[2]);
}

// ---- the launcher's start-up -----------------------------------------------------------------

// The parts of one start-up round, in the order they run: the floor program, then the launcher
// over 3, 100, 1,000 and 5,000 archives.
const char* const kStartupParts[] = {"floor", "a3", "a100", "a1000", "a5000"};
constexpr size_t kStartupPartCount = std::size(kStartupParts);
// launcher/floor goals per part; 0: reported without a goal.
constexpr double kStartupGoals[kStartupPartCount] = {0, 1.15, 0, 1.30, 1.60};
// The same round goes on with the start with /go and the same start without it.
const char* const kGoParts[] = {"plain", "go"};
constexpr double kGoGoal = 1.05; // go/plain
const char* const kLaunchParts[] = {"launcher", "spawn"};
constexpr double kLaunchGoal = 2.0; // launcher/spawn

using Environment = std::vector<std::pair<std::string, std::string>>;

// A start as on a fresh account: its home, its settings, data, state and cache folders all
// inside the fixtures, so that nothing of the person running the benchmark is read.
Environment sandboxEnvironment(const GameFolder& game, const std::string& home)
{
    return {{"HOME", home},
            {"XDG_CONFIG_HOME", game.configHome},
            {"XDG_DATA_HOME", game.configHome + "/data"},
            {"XDG_STATE_HOME", game.configHome + "/state"},
            {"XDG_CACHE_HOME", home + "/.cache"},
            {"QT_QPA_PLATFORM", "offscreen"}};
}

struct StartupBench {
    std::unique_ptr<ProgramStart> programs[kStartupPartCount]; // as kStartupParts
    std::string labels[kStartupPartCount];
    size_t archives[kStartupPartCount] = {};
    int floorControls = 64; // as startup_floor.cpp builds them

    std::unique_ptr<ProgramStart> goPrograms[2]; // as kGoParts
    std::unique_ptr<ProgramStart> goChecked;     // the /go start, its game marking each start
    std::string standInMark;
    const GameFolder* goGame = nullptr;

    Environment listingEnvironment; // the 1,000-archive start's, for the folder listings
    std::string baseFolder;
    std::string root, home, logFolder;
};

StartupBench makeStartupBench(const BenchFixtures& fixtures, const GameFolder& launchGame,
                              const std::string& home, const std::string& logFolder)
{
    StartupBench bench;
    bench.root = fixtures.root;
    bench.home = home;
    bench.logFolder = logFolder;
    const GameFolder* games[kStartupPartCount] = {
        &fixtures.fewArchivesGame, &fixtures.fewArchivesGame, &fixtures.scaleGames.at(0),
        &fixtures.manyArchivesGame, &fixtures.scaleGames.at(1)};
    for (size_t p = 0; p < kStartupPartCount; ++p) {
        bool floor = p == 0;
        // The floor gets the same environment: Qt and fontconfig look in these folders too.
        std::vector<std::string> arguments;
        if (!floor)
            arguments.push_back("--quit-when-shown");
        bench.programs[p] = std::make_unique<ProgramStart>(
            floor ? KROVETH_STARTUP_FLOOR_PROGRAM : KROVETH_LAUNCHER_PROGRAM, arguments,
            sandboxEnvironment(*games[p], home),
            logFolder + "/startup-" + kStartupParts[p] + ".log");
        bench.archives[p] = games[p]->base.archives;
        bench.labels[p] = floor ? "floor: a QDialog of " + std::to_string(bench.floorControls) +
                                      " plain Qt controls"
                                : "launcher, " + games[p]->base.label;
    }
    bench.listingEnvironment = sandboxEnvironment(fixtures.manyArchivesGame, home);
    bench.baseFolder = fixtures.manyArchivesGame.base.folder;

    bench.goGame = &launchGame;
    Environment environment = sandboxEnvironment(launchGame, home);
    bench.goPrograms[0] = std::make_unique<ProgramStart>(
        KROVETH_LAUNCHER_PROGRAM, std::vector<std::string>{"--quit-when-shown"}, environment,
        logFolder + "/startup-plain.log");
    // --quit-when-shown too: a question that stops the launch ends the start with its text.
    std::vector<std::string> goArguments = {"/go", "--quit-when-shown"};
    bench.goPrograms[1] = std::make_unique<ProgramStart>(
        KROVETH_LAUNCHER_PROGRAM, goArguments, environment, logFolder + "/startup-go.log");
    bench.standInMark = logFolder + "/stand-in-starts";
    environment.emplace_back("KROVETH_BENCH_STAND_IN_MARK", bench.standInMark);
    bench.goChecked = std::make_unique<ProgramStart>(
        KROVETH_LAUNCHER_PROGRAM, goArguments, environment, logFolder + "/startup-go-check.log");
    return bench;
}

// How many times the stand-in game has marked its start.
size_t standInStarts(const std::string& mark)
{
    std::ifstream in(mark);
    size_t starts = 0;
    for (std::string line; std::getline(in, line);)
        starts += line == "started";
    return starts;
}

// Waits up to a few seconds for the stand-in's mark to reach `starts` (a game started detached
// may run after the launcher has gone).
bool waitForStandInStarts(const std::string& mark, size_t starts)
{
    Clock::time_point start = Clock::now();
    while (standInStarts(mark) < starts && secondsSince(start) < 5)
        ::usleep(2000);
    return standInStarts(mark) == starts;
}

// Every program starts and ends by itself with exit status 0; the first starts also fill the
// font caches that a start-up on a person's machine finds filled. The start with /go must have
// started its game exactly once.
void checkStartups(const StartupBench& bench)
{
    for (int turn = 0; turn < 2; ++turn) {
        for (const auto& program : bench.programs) {
            std::string error;
            if (!program->runChecked(kStartupTimeoutSeconds, error))
                fail("start-up check: " + error);
        }
        std::string error;
        if (!bench.goPrograms[0]->runChecked(kStartupTimeoutSeconds, error))
            fail("start-up check: " + error);
        size_t before = standInStarts(bench.standInMark);
        if (!bench.goChecked->runChecked(kStartupTimeoutSeconds, error))
            fail("start-up check of /go: " + error);
        if (!waitForStandInStarts(bench.standInMark, before + 1))
            fail("start-up check of /go: the launcher ended with 0, but its game program was "
                 "started " +
                 std::to_string(standInStarts(bench.standInMark) - before) +
                 " times instead of once");
    }
}

void registerProgramRuns(const std::string& name, const ProgramStart* start)
{
    benchmark::RegisterBenchmark(
        name.c_str(),
        [start](benchmark::State& state) {
            for (auto _ : state) {
                int status = start->run();
                if (status != 0) {
                    state.SkipWithError(
                        (start->program() + " ended with status " + std::to_string(status))
                            .c_str());
                    break;
                }
            }
        })
        ->UseRealTime()
        ->MinTime(kStartupMinSeconds)
        ->Unit(benchmark::kMillisecond);
}

void registerStartups(StartupBench& bench, CollectingReporter& reporter)
{
    reporter.progressLabels["startup"] = "start-up: floor program and launcher, offscreen";
    reporter.progressLabels["go"] = "start with /go against the same start without it";
    for (int round = 0; round < kStartupRounds; ++round) {
        for (size_t p = 0; p < kStartupPartCount; ++p)
            registerProgramRuns(roundName("startup", kStartupParts[p], round),
                                bench.programs[p].get());
        for (size_t p = 0; p < 2; ++p)
            registerProgramRuns(roundName("go", kGoParts[p], round), bench.goPrograms[p].get());
    }
}

// The median over `rounds` rounds of one part's time, µs; 0 when it did not run.
double medianTime(const CollectingReporter& reporter, const std::string& prefix, const char* part,
                  int rounds)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round)
        if (auto t = reporter.time(roundName(prefix, part, round)))
            times.push_back(*t);
    return median(times);
}

// Median over rounds of part a / part b.
double medianRatio(const CollectingReporter& reporter, const std::string& prefix, const char* a,
                   const char* b, int rounds = kRounds)
{
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        auto ta = reporter.time(roundName(prefix, a, round));
        auto tb = reporter.time(roundName(prefix, b, round));
        if (ta && tb && *tb > 0)
            ratios.push_back(*ta / *tb);
    }
    return median(ratios);
}

void printStartups(const StartupBench& bench, const CollectingReporter& reporter)
{
    std::printf("\nStart-up: `kroveth --quit-when-shown`, offscreen, from exec to the end of its "
                "main window's first paint (settings read, game folder found, maps listed, tabs "
                "built, the window shown and painted), against a floor program that shows a "
                "QDialog of %d plain Qt controls and ends after its first paint the same way. "
                "HOME and the XDG folders are the fixtures' own.\n",
                bench.floorControls);
    std::printf("Median wall time over %d rounds, programs in alternation, each run at least "
                "%.2f s of starts one after the other; ratios are medians of the per-round "
                "ratios.\n",
                kStartupRounds, kStartupMinSeconds);
    std::printf("%-52s %10s %14s   %s\n", "program", "ms/start", "launcher/floor", "goal");
    double times[kStartupPartCount];
    for (size_t p = 0; p < kStartupPartCount; ++p)
        times[p] = medianTime(reporter, "startup", kStartupParts[p], kStartupRounds);
    if (times[0] <= 0) {
        std::printf("  (not run)\n");
        return;
    }
    // Times come in µs.
    std::printf("%-52s %10.1f\n", bench.labels[0].c_str(), times[0] / 1000);
    for (size_t p = 1; p < kStartupPartCount; ++p) {
        double ratio =
            medianRatio(reporter, "startup", kStartupParts[p], kStartupParts[0], kStartupRounds);
        std::printf("%-52s %10.1f %14.2f   ", bench.labels[p].c_str(), times[p] / 1000, ratio);
        if (kStartupGoals[p] > 0)
            std::printf("launcher/floor <= %.2f  %s\n", kStartupGoals[p],
                        verdict(ratio > 0 && ratio <= kStartupGoals[p]));
        else
            std::printf("(no goal)\n");
    }
    // The least-squares line through the launcher's medians against the archive count.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t p = 1; p < kStartupPartCount; ++p) {
        double x = double(bench.archives[p]), y = times[p];
        n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    size_t first = bench.archives[1], last = bench.archives[kStartupPartCount - 1];
    std::printf("  growth per archive: %.2f us (least squares over the four launcher starts); "
                "%.2f us from %zu to %zu archives\n",
                slope, (times[kStartupPartCount - 1] - times[1]) / double(last - first), first,
                last);
}

void printGoStart(const StartupBench& bench, const CollectingReporter& reporter)
{
    std::printf("\nStart with /go: `kroveth /go --quit-when-shown` over %s, its game program a "
                "stand-in that exits at once (%s), Close On Launch on, so the launcher starts it "
                "and exits; against `kroveth --quit-when-shown` with the same settings, which "
                "ends after its first paint. Median over %d rounds, in the rounds above.\n",
                bench.goGame->base.label.c_str(), KROVETH_GAME_STAND_IN_PROGRAM, kStartupRounds);
    double plain = medianTime(reporter, "go", "plain", kStartupRounds);
    double go = medianTime(reporter, "go", "go", kStartupRounds);
    if (plain <= 0 || go <= 0) {
        std::printf("  (not run)\n");
        return;
    }
    double ratio = medianRatio(reporter, "go", "go", "plain", kStartupRounds);
    std::printf("%-52s %10.1f\n", "start without /go (to the first paint)", plain / 1000);
    std::printf("%-52s %10.1f %14.2f   go/plain <= %.2f  %s\n", "start with /go (to the launch)",
                go / 1000, ratio, kGoGoal, verdict(ratio <= kGoGoal));
}

// ---- the launch step --------------------------------------------------------------------------

struct LaunchBench {
    gui_bench::LauncherWindow* window = nullptr;
    std::string label;
    // The bare start: the program and arguments the launch started.
    std::vector<std::string> argumentText;
    std::vector<char*> argv;
};

void reap(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// One launch from the window must start the stand-in (it marks its start); its program and
// arguments are then those of the bare start.
void checkLaunch(LaunchBench& bench, const std::string& mark)
{
    size_t before = standInStarts(mark);
    ::setenv("KROVETH_BENCH_STAND_IN_MARK", mark.c_str(), 1);
    bench.window->enterGameFolder();
    int child = bench.window->launch();
    bench.window->leaveGameFolder();
    ::unsetenv("KROVETH_BENCH_STAND_IN_MARK");
    if (child <= 0)
        fail("a click on Launch in the main window over " + bench.label + " started no program");
    reap(child);
    if (standInStarts(mark) != before + 1)
        fail("a click on Launch started " + bench.window->lastLaunch().program +
             ", but not the stand-in game");
    const platform::ProcessSpec& spec = bench.window->lastLaunch();
    bench.argumentText.push_back(spec.program);
    for (const std::string& argument : spec.arguments)
        bench.argumentText.push_back(argument);
    for (std::string& text : bench.argumentText)
        bench.argv.push_back(text.data());
    bench.argv.push_back(nullptr);
}

void registerLaunch(LaunchBench& bench, CollectingReporter& reporter)
{
    reporter.progressLabels["launch"] = "launch step, in-process, against a bare posix_spawn";
    for (int round = 0; round < kStartupRounds; ++round) {
        gui_bench::LauncherWindow* window = bench.window;
        benchmark::RegisterBenchmark(roundName("launch", "launcher", round).c_str(),
                                     [window](benchmark::State& state) {
                                         window->enterGameFolder();
                                         for (auto _ : state) {
                                             int child = window->launch();
                                             state.PauseTiming();
                                             if (child <= 0) {
                                                 state.SkipWithError("Launch started nothing");
                                                 break;
                                             }
                                             reap(child);
                                             state.ResumeTiming();
                                         }
                                         window->leaveGameFolder();
                                     })
            ->UseRealTime()
            ->MinTime(kLaunchMinSeconds)
            ->Unit(benchmark::kMicrosecond);
        const LaunchBench* spawn = &bench;
        benchmark::RegisterBenchmark(roundName("launch", "spawn", round).c_str(),
                                     [spawn](benchmark::State& state) {
                                         for (auto _ : state) {
                                             pid_t child = -1;
                                             int failed =
                                                 posix_spawn(&child, spawn->argv[0], nullptr,
                                                             nullptr, spawn->argv.data(), environ);
                                             state.PauseTiming();
                                             if (failed) {
                                                 state.SkipWithError("posix_spawn failed");
                                                 break;
                                             }
                                             reap(child);
                                             state.ResumeTiming();
                                         }
                                     })
            ->UseRealTime()
            ->MinTime(kLaunchMinSeconds)
            ->Unit(benchmark::kMicrosecond);
    }
}

void printLaunch(const LaunchBench& bench, const CollectingReporter& reporter)
{
    std::printf("\nLaunch step: a click on Launch in the main window over %s (in-process, "
                "offscreen; command line, scripts, log, the start; Exit On Launch off, so the "
                "game stays the window's child) with the stand-in game, against a bare "
                "posix_spawn of the same program with the same %zu arguments; each started "
                "program is waited for untimed. Median over %d rounds in alternation.\n",
                bench.label.c_str(), bench.argv.size() - 2, kStartupRounds);
    double launch = medianTime(reporter, "launch", "launcher", kStartupRounds);
    double spawn = medianTime(reporter, "launch", "spawn", kStartupRounds);
    if (launch <= 0 || spawn <= 0) {
        std::printf("  (not run)\n");
        return;
    }
    double ratio = medianRatio(reporter, "launch", "launcher", "spawn", kStartupRounds);
    std::printf("%-52s %10s %14s   %s\n", "", "us", "launch/spawn", "goal");
    std::printf("%-52s %10.1f\n", "posix_spawn of the stand-in", spawn);
    std::printf("%-52s %10.1f %14.2f   launch/spawn <= %.1f  %s\n", "the launcher's launch step",
                launch, ratio, kLaunchGoal, verdict(ratio <= kLaunchGoal));
}

// ---- folder listings ----------------------------------------------------------------------------

// How many times each folder is listed in one run under strace: a listing is the first
// getdents64 on a descriptor since it was opened (closed before, or never seen).
std::map<std::string, int> countListings(const std::string& trace)
{
    std::map<std::string, int> listings;
    std::map<std::string, bool> reading; // descriptor number -> read since its last close
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        // "<pid> getdents64(5</path>, ..." or "<pid> close(5</path>) = 0"; strace pads a
        // short process id with blanks.
        size_t call = line.find(' ');
        if (call == std::string::npos)
            continue;
        call = line.find_first_not_of(' ', call);
        if (call == std::string::npos)
            continue;
        std::string_view rest = std::string_view(line).substr(call);
        bool list = rest.starts_with("getdents64(");
        bool close = rest.starts_with("close(");
        if (!list && !close)
            continue;
        rest.remove_prefix(rest.find('(') + 1);
        size_t open = rest.find('<');
        size_t end = rest.find(">,");
        if (close)
            end = rest.find(">)");
        if (open == std::string_view::npos || end == std::string_view::npos || end < open)
            continue;
        std::string fd(rest.substr(0, open));
        if (close) {
            reading.erase(fd);
            continue;
        }
        if (!reading[fd]) {
            reading[fd] = true;
            ++listings[std::string(rest.substr(open + 1, end - open - 1))];
        }
    }
    return listings;
}

struct FolderListings {
    bool counted = false;
    std::string base; // the base folder, as strace names it
    std::map<std::string, int> launcher;
};

// Taken before the timed runs, right after the checked starts.
FolderListings traceFolderListings(const StartupBench& bench)
{
    FolderListings listings;
    const char* strace = "/usr/bin/strace";
    if (::access(strace, X_OK) != 0)
        return listings;
    auto traced = [&](const char* program, const std::string& name) {
        std::string trace = bench.logFolder + "/listings-" + name + ".strace";
        std::vector<std::string> arguments = {"-f", "-qq", "-y",   "-e", "trace=getdents64,close",
                                              "-o", trace, program};
        if (program == std::string(KROVETH_LAUNCHER_PROGRAM))
            arguments.push_back("--quit-when-shown");
        ProgramStart start(strace, arguments, bench.listingEnvironment,
                           bench.logFolder + "/listings-" + name + ".log");
        std::string error;
        if (!start.runChecked(kStartupTimeoutSeconds * 2, error))
            fail("folder listings: " + error);
        return countListings(trace);
    };
    // The launcher lists its base folder at least once; a trace without that listing is a
    // trace that went wrong, and is taken again.
    std::error_code error;
    listings.base = std::filesystem::canonical(bench.baseFolder, error).string();
    for (int attempt = 0; attempt < 3 && !listings.launcher.count(listings.base); ++attempt)
        listings.launcher = traced(KROVETH_LAUNCHER_PROGRAM, "launcher");
    if (!listings.launcher.count(listings.base))
        fail("folder listings: strace saw the launcher not list its base folder " + listings.base);
    listings.counted = true;
    return listings;
}

void printFolderListings(const FolderListings& listings, const BenchFixtures& fixtures)
{
    std::printf("\nFolder listings of one start (`kroveth --quit-when-shown` over %s, counted "
                "with strace: each run of getdents64 over a freshly opened folder is one "
                "listing); the goals are for the folders of the game, the settings and the "
                "home (Qt's plug-in and font folders do not count).\n",
                fixtures.manyArchivesGame.base.label.c_str());
    if (!listings.counted) {
        std::printf("  strace is not installed: not counted  %s %s\n", verdict(false),
                    verdict(false));
        return;
    }
    std::map<std::string, int> launcher = listings.launcher;
    std::error_code error;
    std::string root = std::filesystem::canonical(fixtures.root, error).string();
    const std::string& base = listings.base;
    auto shown = [&](const std::string& folder) {
        return folder.starts_with(root) ? "<fixtures>" + folder.substr(root.size()) : folder;
    };
    int baseCount = launcher.count(base) ? launcher[base] : 0;
    std::vector<std::pair<int, std::string>> others;
    int total = 0;
    for (const auto& [folder, count] : launcher) {
        total += count;
        if (folder != base && folder.starts_with(root + "/"))
            others.emplace_back(count, folder);
    }
    std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::printf("  %d listings of %zu folders in all\n", total, launcher.size());
    std::printf("  %-60s %5d   goal: once  %s\n", ("base folder " + shown(base)).c_str(), baseCount,
                verdict(baseCount == 1));
    int highest = others.empty() ? 0 : others.front().first;
    std::printf(
        "  %-60s %5d   goal: at most once  %s\n",
        ("most listed other folder " + (others.empty() ? "-" : shown(others.front().second)))
            .c_str(),
        highest, verdict(highest <= 1));
    for (size_t i = 1; i < others.size() && i < 6 && others[i].first > 1; ++i)
        std::printf("    then %-55s %5d\n", shown(others[i].second).c_str(), others[i].first);
}

// ---- the map box ------------------------------------------------------------------------------

const char* const kRefreshParts[] = {"refresh", "walk"};
const char* const kComboParts[] = {"naive", "framework"};

struct MapBoxBench {
    const CatalogueFolder* folder = nullptr;
    gui_bench::LauncherWindow* window = nullptr;
    gui_bench::PlainComboFill* plain = nullptr;
    gui_bench::FrameworkComboFill* framework = nullptr;
    Names names; // what the combo boxes are filled with
};

// The window lists what the walk lists, and both ways of filling a box end with the same list.
void checkMapBox(MapBoxBench& bench)
{
    Names walked;
    walkCatalogue(bench.folder->folder, bench.folder->looseMapsFolder, scanWithPakScanner, walked);
    size_t shown = size_t(bench.window->mapCount());
    bench.window->enterGameFolder();
    bench.window->refreshMaps();
    size_t refreshed = size_t(bench.window->mapCount());
    bench.window->leaveGameFolder();
    if (shown != bench.folder->expectedMaps || refreshed != shown ||
        walked.size() != bench.folder->expectedMaps)
        fail("the main window's map box holds " + std::to_string(shown) + " maps (" +
             std::to_string(refreshed) + " after a refresh), the walk finds " +
             std::to_string(walked.size()) + ", " + std::to_string(bench.folder->expectedMaps) +
             " were written");
    if (walked.size() < kComboNames)
        fail("the walk finds only " + std::to_string(walked.size()) + " maps, fewer than " +
             std::to_string(kComboNames));
    bench.names.assign(walked.begin(), walked.begin() + kComboNames);

    bench.plain->prepare();
    bench.plain->fill(bench.names);
    bench.framework->prepare();
    bench.framework->fill(bench.names);
    Names a = bench.plain->items(), b = bench.framework->items();
    if (a != b || a.size() != kComboNames)
        fail("the two ways of filling a combo box disagree: " + std::to_string(a.size()) + " and " +
             std::to_string(b.size()) + " entries");
}

template <class Fill>
void registerComboFill(const char* part, int round, Fill* fill, const Names* names)
{
    benchmark::RegisterBenchmark(roundName("combo", part, round).c_str(),
                                 [fill, names](benchmark::State& state) {
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         fill->prepare();
                                         state.ResumeTiming();
                                         int width = fill->fill(*names);
                                         benchmark::DoNotOptimize(width);
                                     }
                                 })
        ->UseRealTime()
        ->MinTime(kMinSecondsPerRun)
        ->Unit(benchmark::kMicrosecond);
}

void registerMapBox(MapBoxBench& bench, CollectingReporter& reporter)
{
    reporter.progressLabels["refresh"] = "map box refresh, " + bench.folder->label;
    reporter.progressLabels["combo"] =
        "combo box filled with " + std::to_string(kComboNames) + " names";
    for (int round = 0; round < kRounds; ++round) {
        gui_bench::LauncherWindow* window = bench.window;
        benchmark::RegisterBenchmark(roundName("refresh", "refresh", round).c_str(),
                                     [window](benchmark::State& state) {
                                         window->enterGameFolder();
                                         for (auto _ : state) {
                                             window->refreshMaps();
                                             // What the event loop does after the click (layouts, a
                                             // paint) is not the refresh's.
                                             state.PauseTiming();
                                             gui_bench::OffscreenApplication::settle();
                                             state.ResumeTiming();
                                         }
                                         window->leaveGameFolder();
                                     })
            ->UseRealTime()
            ->MinTime(kMinSecondsPerRun)
            ->Unit(benchmark::kMicrosecond);
        const CatalogueFolder* folder = bench.folder;
        benchmark::RegisterBenchmark(roundName("refresh", "walk", round).c_str(),
                                     [folder](benchmark::State& state) {
                                         Names out;
                                         for (auto _ : state) {
                                             out.clear();
                                             walkCatalogue(folder->folder, folder->looseMapsFolder,
                                                           scanWithPakScanner, out);
                                             benchmark::DoNotOptimize(out.data());
                                             benchmark::ClobberMemory();
                                         }
                                     })
            ->UseRealTime()
            ->MinTime(kMinSecondsPerRun)
            ->Unit(benchmark::kMicrosecond);
    }
    for (int round = 0; round < kRounds; ++round) {
        registerComboFill("naive", round, bench.plain, &bench.names);
        registerComboFill("framework", round, bench.framework, &bench.names);
    }
}

void printMapBox(const MapBoxBench& bench, const CollectingReporter& reporter)
{
    Figures refresh = figuresOf(reporter, "refresh", kRefreshParts, 2);
    Figures combo = figuresOf(reporter, "combo", kComboParts, 2);
    std::printf("\nMap box refresh: RefreshMapsList() of the main window (in-process, offscreen, "
                "shown; the events it queues are handled untimed after each), against the "
                "catalogue walk with the scanner over the same base folder.\n");
    std::printf("Median wall time over %d rounds in alternation.\n", kRounds);
    std::printf("%-38s %11s %11s %12s   %s\n", "game folder", "refresh us", "walk us",
                "refresh/walk", "goal");
    double walkTime = refresh.time[1];
    if (refresh.time[0] > 0 && walkTime > 0) {
        double ratio = medianRatio(reporter, "refresh", "refresh", "walk");
        std::printf("%-38s %11.1f %11.1f %12.2f   refresh/walk <= %.1f  %s\n",
                    bench.folder->label.c_str(), refresh.time[0], walkTime, ratio, kRefreshGoal,
                    verdict(ratio <= kRefreshGoal));
    } else {
        std::printf("%-38s (not run)\n", bench.folder->label.c_str());
    }

    std::printf("\nFilling a map box with %zu names (the first the walk above finds, in its "
                "order), then sizeHint() as a layout asks; a fresh box for each fill, made "
                "untimed; median over %d rounds in alternation, no goal.\n"
                "naive: editable, default size policy (AdjustToContentsOnFirstShow), each "
                "position found as ComboBox::addString finds it (case-blind, from the top); "
                "framework: the map box's template (AdjustToMinimumContentsLengthWithIcon).\n",
                kComboNames, kRounds);
    std::printf("%-56s %11s %11s\n", "way", "fill us", "ns/name");
    if (combo.time[0] <= 0 || combo.time[1] <= 0) {
        std::printf("  (not run)\n");
        return;
    }
    double perName = 1000.0 / double(kComboNames);
    std::printf("%-56s %11.1f %11.1f\n", "naive: plain QComboBox, one sorted insertion per name",
                combo.time[0], combo.time[0] * perName);
    std::printf("%-56s %11.1f %11.1f\n", "framework: template-built ComboBox, one addStrings()",
                combo.time[1], combo.time[1] * perName);
    std::printf("  naive/framework %.1f", medianRatio(reporter, "combo", "naive", "framework"));
    if (walkTime > 0)
        std::printf("; against the walk over the 1,000 archives (%.1f us): naive %.2f x, "
                    "framework %.2f x",
                    walkTime, combo.time[0] / walkTime, combo.time[1] / walkTime);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    int childExit = 0;
    if (runPeakChild(argc, argv, childExit))
        return childExit;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Clock::time_point runStart = Clock::now();

    try {
        TempDir gameDir;
        std::printf("Kroveth benchmark: map catalogue scan, settings store, start-up and map "
                    "box\n");
        std::printf("writing fixtures in %s ...\n", gameDir.path().c_str());
        std::fflush(stdout);
        Clock::time_point start = Clock::now();
        BenchFixtures fixtures = generateFixtures(gameDir.path());
        double generated = secondsSince(start);
        // Written-back pages would otherwise be flushed in the middle of the timing.
        start = Clock::now();
        ::sync();
        double synced = secondsSince(start);
        const CatalogueFolder& small = fixtures.smallArchives;
        const CatalogueFolder& large = fixtures.largeArchives;
        std::printf("fixtures: %zu archives, %zu entries, %.1f MiB, %zu maps (%.1f%% of entries "
                    "in the archives) + 200 loose; %zu archives of %zu entries; sweep",
                    small.archives, small.entries, double(small.bytes) / (1 << 20),
                    small.expectedMaps - 200,
                    100.0 * double(small.expectedMaps - 200) / double(small.entries),
                    large.archives, large.entries / large.archives);
        for (const SweepArchive& archive : fixtures.sweep)
            std::printf(" %zu%s", archive.entries, endRecordNote(archive));
        const CatalogueFolder& few = fixtures.fewArchivesGame.base;
        std::printf("; a game of %zu archives (%zu entries, %zu maps in all) and one whose "
                    "baseq3 is the 1,000 archives",
                    few.archives, few.entries, few.expectedMaps);
        for (const GameFolder& game : fixtures.scaleGames)
            std::printf("; a game of %zu archives of %zu entries in all (%.1f MiB)",
                        game.base.archives, game.base.entries, double(game.base.bytes) / (1 << 20));
        std::printf("; written in %.1f s, synced in %.1f s\n", generated, synced);

        std::vector<WalkSet> sets = walkSets(fixtures);
        start = Clock::now();
        verifyReaders(sets);
        std::printf("check: scanner, floor and minizip list the same maps on every set "
                    "(%.1f s; this also warmed the page cache)\n",
                    secondsSince(start));

        TempDir settingsDir;
        SettingsBench settings;
        settings.fixture = writeSettingsFixture(settingsDir.path());
        SettingsStore store(settingsDir.path(), "Kroveth.ini");
        settings.store = &store;
        std::string value =
            store.ReadSetting(settings.fixture.readKey, "<missing>", settings.fixture.readSection,
                              settings.fixture.fileName);
        if (value != settings.fixture.readValue)
            fail("ReadSetting gave '" + value + "' instead of '" + settings.fixture.readValue +
                 "'");
        std::fflush(stdout);

        // Qt wants a private runtime folder; a session without one gets one here, for the
        // programs started below and for this process alike.
        if (!std::getenv("XDG_RUNTIME_DIR")) {
            std::string runtime = gameDir.path() + "/runtime";
            if (::mkdir(runtime.c_str(), 0700) != 0)
                fail("cannot make " + runtime);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
        // The main windows made in this process register their file types and write their
        // game logs: into the fixture. Their home is the fixture's too.
        std::string home = gameDir.path() + "/home";
        if (::mkdir(home.c_str(), 0700) != 0)
            fail("cannot make " + home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (gameDir.path() + "/xdg-data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (gameDir.path() + "/xdg-state").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (gameDir.path() + "/xdg-config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        GameFolder launchGame =
            makeLaunchSettings(fixtures.manyArchivesGame, KROVETH_GAME_STAND_IN_PROGRAM);
        StartupBench startup = makeStartupBench(fixtures, launchGame, home, gameDir.path());
        start = Clock::now();
        checkStartups(startup);
        std::printf("check: the floor program and the launcher over every game folder start, "
                    "paint their window and exit 0; `kroveth /go` starts its game once and "
                    "exits 0 (%.1f s for two starts of each)\n",
                    secondsSince(start));
        start = Clock::now();
        FolderListings listings = traceFolderListings(startup);
        std::printf("counted the folder listings of one start under strace (%.1f s)\n",
                    secondsSince(start));
        std::fflush(stdout);

        // The window parts, in this process. The window goes before the application.
        gui_bench::OffscreenApplication application;
        gui_bench::LauncherWindow window(fixtures.manyArchivesGame);
        gui_bench::PlainComboFill plainFill;
        gui_bench::FrameworkComboFill frameworkFill;
        MapBoxBench mapBox;
        mapBox.folder = &fixtures.manyArchivesGame.base;
        mapBox.window = &window;
        mapBox.plain = &plainFill;
        mapBox.framework = &frameworkFill;
        checkMapBox(mapBox);
        gui_bench::LauncherWindow launchWindow(launchGame, true);
        LaunchBench launch;
        launch.window = &launchWindow;
        launch.label = launchGame.base.label;
        checkLaunch(launch, startup.standInMark);
        std::printf("check: the main window over the 1,000 archives lists the %zu maps the walk "
                    "finds, before and after a refresh; both ways of filling a combo box give "
                    "the same %zu entries\n",
                    mapBox.folder->expectedMaps, kComboNames);
        std::printf("check: a click on Launch in a second window starts the stand-in game with "
                    "%zu arguments\n",
                    launch.argv.size() - 2);
        std::fflush(stdout);

        CollectingReporter reporter;
        registerWalks(sets, reporter);
        registerSettings(settings, reporter);
        registerStartups(startup, reporter);
        registerLaunch(launch, reporter);
        registerMapBox(mapBox, reporter);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const std::string& error : reporter.errors)
            std::printf("error: %s\n", error.c_str());

        printCatalogueTables(sets, reporter);
        printPeakMemory(fixtures.sweep.back());
        printSettings(settings, reporter);
        printStartups(startup, reporter);
        printGoStart(startup, reporter);
        printLaunch(launch, reporter);
        printFolderListings(listings, fixtures);
        printMapBox(mapBox, reporter);
        verdict(RunMapsDialogBench(gameDir.path() + "/maps-dialog"));
        std::printf("\ngoals met: %d of %d; total run time %.0f s\n", g_goalsMet, g_goalsTotal,
                    secondsSince(runStart));
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "kroveth_bench: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

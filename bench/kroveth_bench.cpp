// Kroveth's benchmark: how close the map catalogue's archive scanner comes to the least work
// its job needs, how it compares with minizip, what a scan costs in memory, what one settings
// read or write costs against reading the file's bytes, how long the launcher takes to show its
// window against a plain Qt program of as many controls, what the map box's refresh adds to the
// walk it makes, and what filling a combo box with a few thousand maps costs done two ways.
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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 7;
constexpr double kMinSecondsPerRun = 0.2;
constexpr double kSmallSetGoal = 1.5;     // scanner/floor, 1,000 small archives
constexpr double kLargeSetGoal = 1.5;     // scanner/floor, 20,000-entry archives
constexpr double kPerEntryGoal = 2.0;     // scanner/floor per entry, every sweep size
constexpr long kPeakMarginKiB = 2 * 1024; // scanner peak over the floor's, 100,000 entries
constexpr int kPeakSamples = 5;
constexpr double kStartupMinSeconds = 0.5;     // each start-up run: this long of starts in a row
constexpr double kStartupTimeoutSeconds = 60;  // the checked first starts
constexpr double kFewArchivesStartGoal = 1.3;  // launcher/floor, 3 archives
constexpr double kManyArchivesStartGoal = 1.6; // launcher/floor, 1,000 archives
constexpr double kRefreshGoal = 1.3;           // refresh/walk, 1,000 archives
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

// The parts of one start-up round, in the order they run; figuresOf divides parts 0 and 2 by 1.
const char* const kStartupParts[] = {"few", "floor", "many"};

struct StartupBench {
    std::unique_ptr<ProgramStart> programs[3]; // as kStartupParts
    std::string labels[3];
    int floorControls = 64; // as startup_floor.cpp builds them
};

StartupBench makeStartupBench(const BenchFixtures& fixtures, const std::string& logFolder)
{
    StartupBench bench;
    const GameFolder* games[3] = {&fixtures.fewArchivesGame, &fixtures.fewArchivesGame,
                                  &fixtures.manyArchivesGame};
    for (size_t p = 0; p < 3; ++p) {
        bool floor = std::string(kStartupParts[p]) == "floor";
        // The floor gets the same environment: Qt and fontconfig look in XDG_CONFIG_HOME too.
        std::vector<std::pair<std::string, std::string>> environment = {
            {"XDG_CONFIG_HOME", games[p]->configHome},
            {"XDG_DATA_HOME", games[p]->configHome + "/data"},
            {"XDG_STATE_HOME", games[p]->configHome + "/state"},
            {"QT_QPA_PLATFORM", "offscreen"}};
        std::vector<std::string> arguments;
        if (!floor)
            arguments.push_back("--quit-when-shown");
        bench.programs[p] = std::make_unique<ProgramStart>(
            floor ? KROVETH_STARTUP_FLOOR_PROGRAM : KROVETH_LAUNCHER_PROGRAM, arguments,
            environment, logFolder + "/startup-" + kStartupParts[p] + ".log");
        bench.labels[p] = floor ? "floor: a QDialog of " + std::to_string(bench.floorControls) +
                                      " plain Qt controls"
                                : "launcher, " + games[p]->base.label;
    }
    return bench;
}

// Every program starts and ends by itself with exit status 0; the first starts also fill the
// font caches that a start-up on a person's machine finds filled.
void checkStartups(const StartupBench& bench)
{
    for (int turn = 0; turn < 2; ++turn)
        for (const auto& program : bench.programs) {
            std::string error;
            if (!program->runChecked(kStartupTimeoutSeconds, error))
                fail("start-up check: " + error);
        }
}

void registerStartups(StartupBench& bench, CollectingReporter& reporter)
{
    reporter.progressLabels["startup"] = "start-up: floor program and launcher, offscreen";
    for (int round = 0; round < kRounds; ++round)
        for (size_t p = 0; p < 3; ++p) {
            const ProgramStart* start = bench.programs[p].get();
            benchmark::RegisterBenchmark(
                roundName("startup", kStartupParts[p], round).c_str(),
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
}

void printStartups(const StartupBench& bench, const CollectingReporter& reporter)
{
    Figures f = figuresOf(reporter, "startup", kStartupParts, 3);
    std::printf("\nStart-up: `kroveth --quit-when-shown`, offscreen, from exec to its main window "
                "painted once and closed (settings read, game folder found, maps listed, tabs "
                "built), against a floor program that shows a QDialog of %d plain Qt controls, "
                "paints it once and exits.\n",
                bench.floorControls);
    std::printf("Median wall time over %d rounds, programs in alternation, each run at least "
                "%.1f s of starts one after the other; ratios are medians of the per-round "
                "ratios.\n",
                kRounds, kStartupMinSeconds);
    std::printf("%-52s %10s %14s   %s\n", "program", "ms/start", "launcher/floor", "goal");
    if (!f.complete) {
        std::printf("  (not run)\n");
        return;
    }
    // Times come in µs.
    std::printf("%-52s %10.1f\n", bench.labels[1].c_str(), f.time[1] / 1000);
    std::printf("%-52s %10.1f %14.2f   launcher/floor <= %.1f  %s\n", bench.labels[0].c_str(),
                f.time[0] / 1000, f.scannerOverFloor, kFewArchivesStartGoal,
                verdict(f.scannerOverFloor <= kFewArchivesStartGoal));
    std::printf("%-52s %10.1f %14.2f   launcher/floor <= %.1f  %s\n", bench.labels[2].c_str(),
                f.time[2] / 1000, f.minizipOverFloor, kManyArchivesStartGoal,
                verdict(f.minizipOverFloor <= kManyArchivesStartGoal));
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

// Median over rounds of part a / part b.
double medianRatio(const CollectingReporter& reporter, const std::string& prefix, const char* a,
                   const char* b)
{
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        auto ta = reporter.time(roundName(prefix, a, round));
        auto tb = reporter.time(roundName(prefix, b, round));
        if (ta && tb && *tb > 0)
            ratios.push_back(*ta / *tb);
    }
    return median(ratios);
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
                    "baseq3 is the 1,000 archives; written in %.1f s, synced in %.1f s\n",
                    few.archives, few.entries, few.expectedMaps, generated, synced);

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
        // The main window made in this process registers its file types: into the fixture.
        ::setenv("XDG_DATA_HOME", (gameDir.path() + "/xdg-data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (gameDir.path() + "/xdg-state").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (gameDir.path() + "/xdg-config").c_str(), 1);
        StartupBench startup = makeStartupBench(fixtures, gameDir.path());
        start = Clock::now();
        checkStartups(startup);
        std::printf("check: the floor program and the launcher over both game folders start, "
                    "show their window and exit 0 (%.1f s for two starts of each)\n",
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
        std::printf("check: the main window over the 1,000 archives lists the %zu maps the walk "
                    "finds, before and after a refresh; both ways of filling a combo box give "
                    "the same %zu entries\n",
                    mapBox.folder->expectedMaps, kComboNames);
        std::fflush(stdout);

        CollectingReporter reporter;
        registerWalks(sets, reporter);
        registerSettings(settings, reporter);
        registerStartups(startup, reporter);
        registerMapBox(mapBox, reporter);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const std::string& error : reporter.errors)
            std::printf("error: %s\n", error.c_str());

        printCatalogueTables(sets, reporter);
        printPeakMemory(fixtures.sweep.back());
        printSettings(settings, reporter);
        printStartups(startup, reporter);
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

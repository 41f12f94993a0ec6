#include "maps_dialog_bench.h"

#include "quiet_desktop.h"

#include "content/maps_dlg.h"
#include "resources/ids.h"

#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QImage>
#include <QListView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace {

constexpr size_t kMaps = 1000;
constexpr int kRounds = 7;
constexpr int kOpensPerRound = 3;
constexpr double kGoal = 1.5; // 1,000 maps / empty grid

using Clock = std::chrono::steady_clock;

// Notes the first paint of the widget it watches.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

std::vector<MapIndexEntry> writeMaps(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0)
        throw std::runtime_error("cannot make " + folder);
    static const char* const kTypes[] = {"ffa", "tourney", "team", "ctf"};
    std::vector<MapIndexEntry> maps;
    for (size_t i = 0; i < kMaps; ++i) {
        // Each picture of its own, as a game's are: no decode is shared through a cache.
        QImage picture(256, 256, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(int(i % 360), 160, 60 + int(i % 190)));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 85);
        char name[32];
        std::snprintf(name, sizeof name, "bench%04zu", i);
        std::string path = folder + "/" + name + ".jpg";
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());

        MapIndexEntry map;
        map.name = name;
        map.copies.push_back(
            {folder + "/pak" + std::to_string(i % 10) + ".pk3", "maps/" + map.name + ".bsp", ""});
        map.levelshot = GameFileSource{"", "", path};
        ArenaRecord arena;
        arena.map = map.name;
        arena.longName = "Benchmark Arena " + std::to_string(i);
        arena.types = {"ffa", kTypes[i % 4]};
        arena.bots = {"sarge", "grunt"};
        arena.fragLimit = 20;
        map.arena = std::move(arena);
        maps.push_back(std::move(map));
    }
    return maps;
}

// Seconds from making the dialog to its grid's first paint. Taking it down (which waits for the
// pictures being decoded) is not counted.
double firstPaint(Desktop& desktop, const std::shared_ptr<const std::vector<MapIndexEntry>>& maps,
                  size_t& tiles)
{
    Clock::time_point start = Clock::now();
    auto dialog = std::make_unique<CMapsDlg>(desktop, maps, "ffa");
    dialog->create();
    PaintWatch watch;
    auto& grid = dialog->control<PictureGrid>(IDC_MAPS_GRID);
    grid.view()->viewport()->installEventFilter(&watch);
    dialog->window()->show();
    while (!watch.painted)
        QApplication::processEvents(QEventLoop::AllEvents);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    tiles = size_t(grid.count());
    grid.view()->viewport()->removeEventFilter(&watch);
    dialog.reset();
    QApplication::processEvents();
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace

bool RunMapsDialogBench(const std::string& folder)
{
    // Shared with each dialog, as the main window shares its index.
    auto maps = std::make_shared<const std::vector<MapIndexEntry>>(writeMaps(folder));
    auto none = std::make_shared<const std::vector<MapIndexEntry>>();
    // Answers nothing: the dialog is only made, shown and taken down.
    bench_support::QuietDesktop desktop(IDCANCEL);
    size_t tiles = 0, emptyTiles = 0;
    // A first open of each, untimed: fonts, styles and the image reader load once.
    firstPaint(desktop, maps, tiles);
    firstPaint(desktop, none, emptyTiles);
    if (tiles != kMaps || emptyTiles != 0)
        throw std::runtime_error("the Maps dialog shows " + std::to_string(tiles) +
                                 " tiles instead of " + std::to_string(kMaps));
    std::vector<double> full, empty, ratios;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<double> a, b;
        for (int i = 0; i < kOpensPerRound; ++i) {
            a.push_back(firstPaint(desktop, maps, tiles));
            b.push_back(firstPaint(desktop, none, emptyTiles));
        }
        full.push_back(median(a));
        empty.push_back(median(b));
        ratios.push_back(full.back() / empty.back());
    }
    double ratio = median(ratios);
    bool pass = ratio <= kGoal;
    std::printf("\nMaps dialog: from making it to the grid's first paint (in-process, offscreen), "
                "over %zu maps with a JPEG levelshot and an arena record each, against the same "
                "dialog with an empty grid; the pictures are decoded by its workers meanwhile.\n"
                "Median over %d rounds of %d opens of each in alternation.\n",
                kMaps, kRounds, kOpensPerRound);
    std::printf("%-28s %11s %11s %12s   %s\n", "dialog", "1,000 ms", "empty ms", "1,000/empty",
                "goal");
    std::printf("%-28s %11.2f %11.2f %12.2f   1,000/empty <= %.1f  %s\n", "Maps, first paint",
                median(full) * 1000, median(empty) * 1000, ratio, kGoal, pass ? "PASS" : "FAIL");
    std::fflush(stdout);
    return pass;
}

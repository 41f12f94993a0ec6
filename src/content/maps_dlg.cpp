#include "content/maps_dlg.h"

#include "content/map_listing.h"
#include "platform/ascii.h"
#include "platform/data_exchange.h"
#include "resources/dialogs.h"
#include "resources/ids.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>

#include <functional>
#include <utility>

namespace {

std::string joined(const std::vector<std::string>& words, std::string_view between)
{
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty())
            text += between;
        text += word;
    }
    return text;
}

std::string copyPath(const GameFileSource& copy)
{
    return copy.inArchive() ? copy.archivePath : copy.path;
}

// Calls back, from the event loop, once the widget it watches has had its first paint.
class FirstPaint : public QObject {
public:
    FirstPaint(std::function<void()> painted, QObject* parent)
        : QObject(parent), m_painted(std::move(painted))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_painted) {
            QMetaObject::invokeMethod(this, std::exchange(m_painted, {}), Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_painted;
};

// Up, Down and the page keys typed in the search field move through the tiles, so the player
// filters and picks without leaving the keyboard's home row; Left and Right stay with the text.
class KeysToGrid : public QObject {
public:
    KeysToGrid(QWidget* grid, QObject* parent) : QObject(parent), m_grid(grid) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(m_grid, event);
            return true;
        default:
            return false;
        }
    }

private:
    QWidget* m_grid;
};

} // namespace

QSize CMapsDlg::ThumbnailSize()
{
    // The game shows its levelshots at four by three, whatever their own shape.
    return {128, 96};
}

CMapsDlg::CMapsDlg(Desktop& desktop, std::vector<MapIndexEntry> maps, std::string gameType,
                   std::string current)
    : CMapsDlg(desktop, std::make_shared<const std::vector<MapIndexEntry>>(std::move(maps)),
               std::move(gameType), std::move(current))
{
}

CMapsDlg::CMapsDlg(Desktop& desktop, std::shared_ptr<const std::vector<MapIndexEntry>> maps,
                   std::string gameType, std::string current)
    : Dialog(mapsTemplate(), desktop), m_strMap(std::move(current)),
      m_index(maps ? std::move(maps) : std::make_shared<const std::vector<MapIndexEntry>>()),
      m_maps(*m_index), m_strWantedType(platform::lowerCopy(gameType))
{
    on(IDC_MAPS_FILTER, Notification::EditChange, [this] {
        UpdateData(true);
        ApplyFilter();
    });
    on(IDC_MAPS_TYPE, Notification::SelChange, [this] {
        UpdateData(true);
        ApplyFilter();
    });
    on(IDC_MAPS_GRID, Notification::SelChange, [this] { ShowDetails(); });
    on(IDC_MAPS_GRID, Notification::DoubleClick, [this] { OnOK(); });
}

// The pictures' workers end before the tiles they would fill go.
CMapsDlg::~CMapsDlg()
{
    m_thumbnails.reset();
    m_details.reset();
    destroyWindow();
}

void CMapsDlg::DoDataExchange(DataExchange& dx)
{
    dx.text(IDC_MAPS_FILTER, m_strFilter);
    dx.listSelection(IDC_MAPS_TYPE, m_nGameType);
}

bool CMapsDlg::OnInitDialog()
{
    m_types = FilterGameTypes(m_maps, m_strWantedType);
    auto& types = control<ComboBox>(IDC_MAPS_TYPE);
    types.addString("All");
    for (const std::string& type : m_types)
        types.addString(type);
    auto wanted = std::find(m_types.begin(), m_types.end(), m_strWantedType);
    m_nGameType = wanted == m_types.end() ? 0 : int(wanted - m_types.begin()) + 1;

    QLabel* title = static_cast<QLabel*>(control(IDC_MAPS_TITLE).widget());
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto& grid = control<PictureGrid>(IDC_MAPS_GRID);
    QWidget* search = control(IDC_MAPS_FILTER).widget();
    search->installEventFilter(new KeysToGrid(grid.widget(), search));
    grid.setPictureSize(ThumbnailSize(), 3);
    m_placeholder = PlaceholderPicture(ThumbnailSize());
    grid.setPlaceholder(m_placeholder);
    // The captions are made when the view draws their tiles.
    auto caption = [this](int row) { return TileCaption(m_maps[size_t(row)]); };
    grid.setTiles(int(m_maps.size()), caption, caption);

    UpdateData(false);
    ApplyFilter();
    int first = -1;
    for (size_t row = 0; row < m_maps.size() && first < 0; ++row)
        if (platform::equalsNoCase(m_maps[row].name, m_strMap) && grid.isRowShown(int(row)))
            first = int(row);
    for (size_t row = 0; row < m_maps.size() && first < 0; ++row)
        if (grid.isRowShown(int(row)))
            first = int(row);
    grid.setCurrentIndex(first);
    ShowDetails();

    // Nothing is decoded before the grid has been painted with its placeholders: pictures that
    // came in before would only hold the first paint up. Then the tiles in view are asked for
    // first, the rest after them in the grid's order; the ones on screen move to the front
    // whenever the view changes.
    const QSize large = control(IDC_MAPS_PICTURE).widget()->size();
    auto source = [this](size_t row) { return levelshot(row); };
    m_thumbnails = std::make_unique<LevelshotLoader>(
        ThumbnailSize(), source,
        [this](size_t row, const QImage& picture) { thumbnailArrived(row, picture); });
    m_details = std::make_unique<LevelshotLoader>(
        large, source, [this](size_t row, const QImage& picture) { largeArrived(row, picture); },
        1);
    m_thumbnails->pause();
    m_details->pause();
    if (first >= 0)
        m_details->add(size_t(first));
    auto& view = *grid.view()->viewport();
    view.installEventFilter(new FirstPaint([this] { startPictures(); }, &view));
    grid.setViewChangedHook([this] { putVisibleFirst(); });
    control(IDC_MAPS_FILTER).setFocus();
    return true;
}

std::string CMapsDlg::filterType() const
{
    if (m_nGameType <= 0 || size_t(m_nGameType) > m_types.size())
        return {};
    return m_types[size_t(m_nGameType) - 1];
}

void CMapsDlg::ApplyFilter()
{
    auto& grid = control<PictureGrid>(IDC_MAPS_GRID);
    std::string type = filterType();
    int shown = 0;
    for (size_t row = 0; row < m_maps.size(); ++row) {
        bool matches = MapMatches(m_maps[row], m_strFilter, type);
        grid.showRow(int(row), matches);
        shown += matches ? 1 : 0;
    }
    std::string count = std::to_string(shown) + " of " + std::to_string(m_maps.size()) +
                        (m_maps.size() == 1 ? " map" : " maps");
    control(IDC_MAPS_COUNT).setText(count);
    // The current tile stays current while it is shown; else the first shown one takes over.
    int current = grid.currentIndex();
    if (current < 0 || !grid.isRowShown(current)) {
        int first = -1;
        for (int row = 0; row < grid.count() && first < 0; ++row)
            if (grid.isRowShown(row))
                first = row;
        grid.setCurrentIndex(first);
        ShowDetails();
    }
    putVisibleFirst();
}

void CMapsDlg::ShowDetails()
{
    auto& grid = control<PictureGrid>(IDC_MAPS_GRID);
    int row = grid.currentIndex();
    if (row >= 0 && !grid.isRowShown(row))
        row = -1;
    m_nShownRow = row;
    auto& picture = control<Picture>(IDC_MAPS_PICTURE);
    if (row < 0) {
        picture.setPicture(QPixmap());
        for (int id : {IDC_MAPS_TITLE, IDC_MAPS_FILE, IDC_MAPS_TYPES, IDC_MAPS_BOTS, IDC_MAPS_FRAGS,
                       IDC_MAPS_PLAYS, IDC_MAPS_COPIES})
            control(id).setText("");
        return;
    }
    const MapIndexEntry& map = m_maps[size_t(row)];
    control(IDC_MAPS_TITLE).setText(MapTitle(map));
    control(IDC_MAPS_FILE).setText(map.name);
    const std::optional<ArenaRecord>& arena = map.arena;
    control(IDC_MAPS_TYPES)
        .setText(arena && !arena->types.empty() ? joined(arena->types, " ") : "-");
    control(IDC_MAPS_BOTS).setText(arena && !arena->bots.empty() ? joined(arena->bots, ", ") : "-");
    control(IDC_MAPS_FRAGS)
        .setText(arena && arena->fragLimit >= 0 ? std::to_string(arena->fragLimit)
                                                : std::string("-"));
    control(IDC_MAPS_PLAYS).setText(PlayedCopyPlace(map));
    // The archives' names here, their whole paths in the tooltips.
    std::vector<std::string> places, paths;
    for (const GameFileSource& copy : map.copies) {
        places.push_back(CopyPlace(copy));
        paths.push_back(copyPath(copy));
    }
    control(IDC_MAPS_COPIES)
        .setText(map.copies.size() < 2 ? "only this one" : joined(places, "\n"));
    control(IDC_MAPS_PLAYS)
        .setToolTip(map.playedCopy < map.copies.size() ? copyPath(map.copies[map.playedCopy])
                                                       : std::string(),
                    600);
    control(IDC_MAPS_COPIES).setToolTip(joined(paths, "\n"), 600);

    // The big picture when it is there; until then the tile's, enlarged.
    if (auto large = m_large.find(size_t(row)); large != m_large.end() && !large->second.isNull())
        picture.setPicture(large->second);
    else if (grid.hasPicture(row))
        picture.setPicture(
            grid.view()->model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>());
    else
        picture.setPicture(PlaceholderPicture(picture.widget()->size()));
    if (m_details && map.levelshot)
        m_details->putFirst({size_t(row)});
}

void CMapsDlg::startPictures()
{
    if (m_bPainted || !m_thumbnails)
        return;
    m_bPainted = true;
    putVisibleFirst();
    for (size_t row = 0; row < m_maps.size(); ++row)
        m_thumbnails->add(row);
    m_thumbnails->resume();
    m_details->resume();
}

const GameFileSource* CMapsDlg::levelshot(size_t row) const
{
    if (row >= m_maps.size() || !m_maps[row].levelshot)
        return nullptr;
    return &*m_maps[row].levelshot;
}

void CMapsDlg::putVisibleFirst()
{
    // Before the first paint nothing is decoded yet: the order is settled then.
    if (!m_thumbnails || !m_bPainted)
        return;
    std::vector<size_t> rows;
    for (int row : control<PictureGrid>(IDC_MAPS_GRID).rowsInView())
        rows.push_back(size_t(row));
    m_thumbnails->putFirst(rows);
}

void CMapsDlg::thumbnailArrived(size_t row, const QImage& picture)
{
    if (picture.isNull())
        return; // the placeholder stays
    control<PictureGrid>(IDC_MAPS_GRID).setPicture(int(row), QPixmap::fromImage(picture));
    if (int(row) == m_nShownRow && m_large.find(row) == m_large.end())
        ShowDetails();
}

void CMapsDlg::largeArrived(size_t row, const QImage& picture)
{
    m_large[row] = picture.isNull() ? QPixmap() : QPixmap::fromImage(picture);
    if (int(row) == m_nShownRow && !picture.isNull())
        control<Picture>(IDC_MAPS_PICTURE).setPicture(m_large[row]);
}

std::vector<std::string> CMapsDlg::ShownMaps() const
{
    std::vector<std::string> shown;
    auto& grid = control<PictureGrid>(IDC_MAPS_GRID);
    for (size_t row = 0; row < m_maps.size(); ++row)
        if (grid.isRowShown(int(row)))
            shown.push_back(m_maps[row].name);
    return shown;
}

std::vector<std::string> CMapsDlg::GameTypeChoices() const
{
    std::vector<std::string> choices{"All"};
    choices.insert(choices.end(), m_types.begin(), m_types.end());
    return choices;
}

void CMapsDlg::FinishPictures()
{
    // Asked for before the grid's first paint came through the event loop: start now.
    startPictures();
    if (m_thumbnails)
        m_thumbnails->finish();
    if (m_details)
        m_details->finish();
}

void CMapsDlg::OnOK()
{
    UpdateData(true);
    auto& grid = control<PictureGrid>(IDC_MAPS_GRID);
    int row = grid.currentIndex();
    if (row < 0 || !grid.isRowShown(row)) {
        desktop().beep();
        return;
    }
    m_strMap = m_maps[size_t(row)].name;
    endDialog(IDOK);
}

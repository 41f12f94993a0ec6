#include "mapcycle/map_cycle_dlg.h"

#include "platform/data_exchange.h"

#include "resources/dialogs.h"
#include "resources/ids.h"
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>

namespace {

constexpr int kMinLimit = -1;
constexpr int kMaxLimit = 1024;
// What a moved row carries, as the list-view buffers of the original held it.
constexpr size_t kMaxMapName = 127;
constexpr size_t kMaxLimitText = 7;

int parseLimit(const std::string& text)
{
    try {
        return std::stoi(text);
    } catch (...) {
        return -1;
    }
}

} // namespace

CMapCycleDlg::CMapCycleDlg(Desktop& desktop, std::vector<std::string> maps, MapCycle& cycle)
    : Dialog(mapCycleTemplate(), desktop), m_maps(std::move(maps)), m_cycle(cycle)
{
    onClick(IDC_MC_ADD, [this] {
        UpdateData(true);
        addMaps(control<ListBox>(IDC_MC_MAPS).selectedIndexes());
    });
    on(IDC_MC_MAPS, Notification::DoubleClick, [this] {
        UpdateData(true);
        int index = control<ListBox>(IDC_MC_MAPS).list()->currentRow();
        if (index >= 0)
            addMaps({index});
    });
    on(IDC_MC_MAPS, Notification::SelChange, [this] { updateButtons(); });
    on(IDC_MC_CYCLE, Notification::SelChange, [this] { updateButtons(); });
    on(IDC_MC_CYCLE, Notification::DoubleClick, [this] { OnRemove(); });
    onClick(IDC_MC_REMOVE, [this] { OnRemove(); });
    onClick(IDC_MC_APPLY, [this] { OnApplyLimits(); });
    onClick(IDC_MC_UP, [this] { OnMoveUp(); });
    onClick(IDC_MC_DOWN, [this] { OnMoveDown(); });
    onClick(IDC_MC_BROWSE, [this] { OnBrowseMaps(); });
    onClick(IDC_MC_OK, [this] { OnOK(); });
    onClick(IDC_MC_CANCEL, [this] { endDialog(IDCANCEL); });
}

void CMapCycleDlg::DoDataExchange(DataExchange& dx)
{
    dx.integer(IDC_MC_LIMIT, m_nLimit, kMinLimit, kMaxLimit);
    dx.integer(IDC_MC_TIME, m_nTimeLimit, kMinLimit, kMaxLimit);
}

bool CMapCycleDlg::OnInitDialog()
{
    // Digits only, as in any number field, and the minus of -1: the dialog asks for -1 to take
    // the "&General" tab's limits, so it must be possible to type it.
    for (int id : {IDC_MC_TIME, IDC_MC_LIMIT}) {
        QWidget* edit = control(id).widget();
        static_cast<QLineEdit*>(edit)->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), edit));
    }
    auto& maps = control<ListBox>(IDC_MC_MAPS);
    for (const std::string& map : m_maps)
        maps.addString(map);
    auto& view = control<ListView>(IDC_MC_CYCLE);
    view.insertColumn(0, "Map", 105);
    view.insertColumn(1, "Timelimit", 55);
    view.insertColumn(2, "Frag/Capture limit", 97);
    for (const MapCycleEntry& entry : m_cycle)
        appendRow(entry.mapName, entry.timeLimit, entry.limit);
    control(IDC_MC_BROWSE).show(bool(m_browseMaps));
    updateButtons();
    return true;
}

void CMapCycleDlg::updateButtons()
{
    UpdateData(true);
    control(IDC_MC_ADD).enable(!control<ListBox>(IDC_MC_MAPS).selectedIndexes().empty());
    bool rows = !control<ListView>(IDC_MC_CYCLE).selectedRows().empty();
    for (int id : {IDC_MC_REMOVE, IDC_MC_UP, IDC_MC_DOWN, IDC_MC_APPLY})
        control(id).enable(rows);
}

void CMapCycleDlg::appendRow(const std::string& map, int timeLimit, int limit)
{
    auto& view = control<ListView>(IDC_MC_CYCLE);
    int row = view.insertItem(-1, map);
    view.setItemText(row, 1, std::to_string(timeLimit));
    view.setItemText(row, 2, std::to_string(limit));
}

void CMapCycleDlg::addMaps(const std::vector<int>& indexes)
{
    auto& maps = control<ListBox>(IDC_MC_MAPS);
    std::vector<std::string> names;
    for (int index : indexes)
        names.push_back(maps.itemText(index));
    addMapNames(names);
}

void CMapCycleDlg::OnBrowseMaps()
{
    if (!UpdateData(true))
        return;
    if (std::optional<std::string> map = m_browseMaps(*this))
        addMapNames({*map});
}

void CMapCycleDlg::addMapNames(const std::vector<std::string>& names)
{
    std::string refused;
    for (const std::string& map : names) {
        if (IsCycleMapName(map))
            appendRow(map, m_nTimeLimit, m_nLimit);
        else
            refused += "\n" + map;
    }
    if (!refused.empty())
        messageBox("These maps cannot be part of a map cycle: a name in the cycle may not hold a "
                   "blank, a semicolon, a double quote or a line break." +
                       refused,
                   "Map Not Added", MessageIcon::Warning);
    updateButtons();
}

void CMapCycleDlg::OnRemove()
{
    if (messageBox("Delete selected maps from cycle?", "Confirm deletion...", MessageIcon::Question,
                   MessageButtons::YesNo) != IDYES)
        return;
    auto& view = control<ListView>(IDC_MC_CYCLE);
    std::vector<int> rows = view.selectedRows();
    if (rows.empty()) {
        desktop().beep();
        return;
    }
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        view.deleteItem(*row);
    updateButtons();
}

void CMapCycleDlg::OnApplyLimits()
{
    UpdateData(true);
    auto& view = control<ListView>(IDC_MC_CYCLE);
    for (int row : view.selectedRows()) {
        view.setItemText(row, 1, std::to_string(m_nTimeLimit));
        view.setItemText(row, 2, std::to_string(m_nLimit));
    }
}

// Exchanges two neighbouring rows' texts and selection, as removing the one and inserting it on
// the other side of its neighbour does.
void CMapCycleDlg::swapRows(int upper, int lower)
{
    auto& view = control<ListView>(IDC_MC_CYCLE);
    auto carried = [&view](int row, int column) {
        std::string text = view.itemText(row, column);
        return text.substr(0, column == 0 ? kMaxMapName : kMaxLimitText);
    };
    for (int column = 0; column < 3; ++column) {
        std::string a = carried(upper, column), b = carried(lower, column);
        view.setItemText(upper, column, b);
        view.setItemText(lower, column, a);
    }
    bool upperSelected = view.isSelected(upper);
    view.setSelected(upper, view.isSelected(lower));
    view.setSelected(lower, upperSelected);
}

void CMapCycleDlg::OnMoveUp()
{
    UpdateData(true);
    for (int row : control<ListView>(IDC_MC_CYCLE).selectedRows()) {
        if (row == 0)
            return;
        swapRows(row - 1, row);
    }
}

void CMapCycleDlg::OnMoveDown()
{
    UpdateData(true);
    auto& view = control<ListView>(IDC_MC_CYCLE);
    std::vector<int> rows = view.selectedRows();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (*row == view.count() - 1)
            return;
        swapRows(*row, *row + 1);
    }
}

void CMapCycleDlg::OnOK()
{
    // The limits are checked first: a refused value followed by Cancel leaves the cycle alone.
    if (!UpdateData(true))
        return;
    auto& view = control<ListView>(IDC_MC_CYCLE);
    m_cycle.clear();
    if (view.count() == 0) {
        endDialog(IDCANCEL);
        return;
    }
    for (int row = 0; row < view.count(); ++row) {
        MapCycleEntry entry;
        entry.mapName = view.itemText(row, 0).substr(0, kMaxMapName);
        entry.timeLimit = parseLimit(view.itemText(row, 1));
        entry.limit = parseLimit(view.itemText(row, 2));
        m_cycle.push_back(std::move(entry));
    }
    if (m_tab)
        if (std::optional<size_t> endless = FirstEndlessEntry(m_cycle, *m_tab))
            messageBox(EndlessEntryMessage(m_cycle[*endless]), kEndlessEntryCaption,
                       MessageIcon::Warning);
    endDialog(IDOK);
}

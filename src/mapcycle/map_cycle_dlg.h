#pragma once

#include "mapcycle/map_cycle.h"
#include "platform/dialog.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Builds the map cycle: maps picked from those the launcher knows, each with its limits (-1 for
// the "&General" tab's), put in order. The cycle changes only when the dialog ends with OK.
class CMapCycleDlg : public Dialog {
public:
    // `maps`: the entries of the main window's map box; `cycle`: the cycle it edits.
    CMapCycleDlg(Desktop& desktop, std::vector<std::string> maps, MapCycle& cycle);

    int m_nLimit = -1;
    int m_nTimeLimit = -1;
    // The "&General" tab's values, which entries of -1 take: OK warns about a map that would
    // never end. Not set: no warning.
    const GameSettings* m_tab = nullptr;
    // Asks for one map in the Maps dialog, which `owner` owns; nothing when cancelled. When set,
    // "Browse Maps..." adds the map chosen there to the cycle.
    std::function<std::optional<std::string>(Dialog& owner)> m_browseMaps;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void updateButtons();
    void addMaps(const std::vector<int>& indexes);
    void addMapNames(const std::vector<std::string>& names);
    void OnBrowseMaps();
    void appendRow(const std::string& map, int timeLimit, int limit);
    void OnRemove();
    void OnApplyLimits();
    void OnMoveUp();
    void OnMoveDown();
    void swapRows(int upper, int lower);

    std::vector<std::string> m_maps;
    MapCycle& m_cycle;
};

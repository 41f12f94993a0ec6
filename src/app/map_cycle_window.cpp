// The main window's map cycle: the "Use Map Cycle" check box, the editor and the cycle script.

#include "app/launcher_dlg.h"

#include "mapcycle/map_cycle_dlg.h"
#include "platform/file_io.h"
#include "resources/ids.h"
#include "settings/settings_store.h"

namespace {

std::vector<std::string> comboEntries(const ComboBox& box)
{
    std::vector<std::string> entries;
    entries.reserve(size_t(box.count()));
    for (int i = 0; i < box.count(); ++i)
        entries.push_back(box.itemText(i));
    return entries;
}

} // namespace

// The cycle is in use exactly when the editor ended with OK.
bool CLauncherDlg::runMapCycleEditor()
{
    CMapCycleDlg editor(desktop(), comboEntries(control<ComboBox>(IDC_MAP)), m_mapCycle);
    m_gameTab.UpdateData(true);
    editor.m_tab = &m_gameTab.m_values;
    editor.m_browseMaps = [this](Dialog& owner) { return BrowseMaps(owner, {}); };
    // Owned by the main window so that it stays above it; it has no other tie to it.
    return editor.runModal(this) == IDOK;
}

void CLauncherDlg::OnUseMapCycle()
{
    UpdateData(true);
    if (m_bUseMapCycle && m_settings.Get(kAutoPromptCycle) != 0) {
        m_bUseMapCycle = runMapCycleEditor();
        UpdateData(false);
    }
    m_gameTab.UpdateControlStates(true);
}

void CLauncherDlg::OnEditMapCycle()
{
    UpdateData(true);
    m_bUseMapCycle = runMapCycleEditor();
    // Shown before the states are updated: that reads the controls back.
    UpdateData(false);
    m_gameTab.UpdateControlStates(m_gameTab.m_values.serverMode == ServerChoice);
}

CLauncherDlg::CycleScript CLauncherDlg::WriteMapCycleScript()
{
    UpdateData(true);
    // A name from a settings or profile file goes into console commands: one that would add
    // its own commands, or cannot work, stops the cycle rather than reaching the game.
    if (std::optional<size_t> unsafe = FirstUnsafeEntry(m_mapCycle)) {
        messageBox("Map " + std::to_string(*unsafe + 1) + " of the map cycle, \"" +
                       m_mapCycle[*unsafe].mapName +
                       "\", cannot be played in a cycle: a map name there may not be empty or "
                       "hold a blank, a semicolon, a double quote or a line break.\n"
                       "Defaulting to regular map mode.",
                   "ERROR", MessageIcon::Error);
        return CycleScript::NotWritten;
    }
    std::optional<std::string> path = ScriptPath(kMapCycleScriptName, true);
    if (!path)
        return CycleScript::Stopped;
    // Written aside and renamed into place: a full disk never leaves half a cycle to run. It is
    // written anew for every launch and read by the game at once: it need not reach the disk.
    if (path->empty() ||
        !platform::replaceFile(*path, MapCycleScript(m_mapCycle, m_gameTab.m_values), -1,
                               platform::Flush::CacheOnly)) {
        messageBox("Error creating map cycle file!\nDefaulting to regular map mode.", "ERROR",
                   MessageIcon::Error);
        return CycleScript::NotWritten;
    }
    if (std::optional<size_t> endless = FirstEndlessEntry(m_mapCycle, m_gameTab.m_values))
        messageBox(EndlessEntryMessage(m_mapCycle[*endless]), kEndlessEntryCaption,
                   MessageIcon::Warning);
    return CycleScript::Written;
}

#include "settings/launcher_settings.h"

#include "settings/settings_store.h"

namespace {
constexpr std::string_view kMap = "Map";
constexpr std::string_view kExtraArgs = "AddCom";
constexpr std::string_view kExitOnLaunch = "Close On Launch";
constexpr std::string_view kSaveOnExit = "Save On Exit";
constexpr std::string_view kMod = "Mod";
constexpr std::string_view kUseMapCycle = "Cycle";
} // namespace

LauncherSettings ReadLauncherSettings(const SettingsStore& store, std::string_view file)
{
    LauncherSettings s;
    s.map = store.ReadSetting(kMap, "", kSettingsSection, file);
    s.extraArgs = store.ReadSetting(kExtraArgs, "", kSettingsSection, file);
    s.exitOnLaunch = store.ReadSettingInt(kExitOnLaunch, 1, kSettingsSection, file) != 0;
    s.saveOnExit = store.ReadSettingInt(kSaveOnExit, 1, kSettingsSection, file) != 0;
    s.mod = store.ReadSetting(kMod, "", kSettingsSection, file);
    s.useMapCycle = store.ReadSettingInt(kUseMapCycle, 0, kSettingsSection, file) != 0;
    return s;
}

void WriteLauncherSettings(SettingsStore& store, std::string_view file,
                           const LauncherSettings& s, bool full)
{
    store.WriteSettingInt(kSaveOnExit, s.saveOnExit, kSettingsSection, file);
    if (!full)
        return;
    store.WriteSetting(kExtraArgs, s.extraArgs, kSettingsSection, file);
    store.WriteSetting(kMap, s.map, kSettingsSection, file);
    store.WriteSettingInt(kExitOnLaunch, s.exitOnLaunch, kSettingsSection, file);
    store.WriteSetting(kMod, s.mod, kSettingsSection, file);
    store.WriteSettingInt(kUseMapCycle, s.useMapCycle, kSettingsSection, file);
}

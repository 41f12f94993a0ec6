#include "settings/launcher_settings.h"

#include "settings/settings_store.h"

LauncherSettings ReadLauncherSettings(const SettingsStore& store, std::string_view file)
{
    LauncherSettings s;
    s.map = store.Get(InFile(kMap, file));
    s.extraArgs = store.Get(InFile(kExtraArgs, file));
    s.exitOnLaunch = store.Get(InFile(kExitOnLaunch, file)) != 0;
    s.saveOnExit = store.Get(InFile(kSaveOnExit, file)) != 0;
    s.mod = store.Get(InFile(kMod, file));
    s.useMapCycle = store.Get(InFile(kUseMapCycle, file)) != 0;
    return s;
}

void WriteLauncherSettings(SettingsStore& store, std::string_view file, const LauncherSettings& s,
                           bool full)
{
    store.Set(InFile(kSaveOnExit, file), s.saveOnExit);
    if (!full)
        return;
    store.Set(InFile(kExtraArgs, file), s.extraArgs);
    store.Set(InFile(kMap, file), s.map);
    store.Set(InFile(kExitOnLaunch, file), s.exitOnLaunch);
    store.Set(InFile(kMod, file), s.mod);
    store.Set(InFile(kUseMapCycle, file), s.useMapCycle);
}

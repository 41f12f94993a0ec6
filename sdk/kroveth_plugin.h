/*
 * Kroveth plug-in interface.
 *
 * A Kroveth plug-in is a Linux shared object (.so) that adds one page to the launcher's tabs,
 * learns the installed mods, keeps its own data in the launcher's settings files, adds text to
 * the game's command line and may stop a launch. It exports the ten functions below as plain C
 * functions (no C++ name mangling), built for the same architecture as the launcher.
 *
 * Where plug-ins are found (paths relative to the game folder):
 *   - in every mod folder listed in the launcher's Game Dir box: files "*.so" whose path
 *     contains "Kro" (case-sensitive; a mod folder named with "Kro" makes all its files count);
 *   - every "*.so" file in the folder "KroPlugin" of the game folder;
 *   - in the base folder (baseq3 or demoq3): files "*.so" whose name contains "Kro".
 * Names are matched without regard to case. Before a file is loaded the first time, and again
 * whenever its content changes, the player is asked whether to load it: plug-ins run with the
 * player's rights. Only a regular file is considered, and it is loaded from the very file that
 * was hashed for that question, through its open descriptor: dladdr() therefore names the
 * plug-in "/proc/self/fd/<n>"; realpath() of that name gives the file's own path.
 *
 * Order of calls over a run:
 *   MakeDlg (once, right after loading) -> GetPluginCaption (tabs, sorting) -> ModListAdd (each
 *   mod) -> DataLoad (start-up settings) -> then, as the player acts: ShowDlg, DataLoad and
 *   DataSave (settings and profiles), GetCommandLineBeforeMap / GetCommandLineAfterMap (every
 *   command-line build: launch, view, export), StartGame (every launch), GetPluginInfo (the
 *   "Installed Plug-in's" window) -> DataSave at exit when "Save On Exit" is set. The page goes
 *   away with the main window; then the module is unloaded.
 *
 * All calls come on the launcher's user-interface thread. A plug-in must leave the process's
 * current directory (the game folder) as it found it.
 *
 * A missing export is reported to the player when it is first needed and the launcher then
 * closes without saving; only GetPluginInfo may be left out.
 *
 * Buffers: the sizes below include the terminating NUL. Text longer than the size is cut.
 * Strings are UTF-8.
 */
#ifndef KROVETH_PLUGIN_H
#define KROVETH_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define KROVETH_EXPORT __attribute__((visibility("default")))
#else
#define KROVETH_EXPORT
#endif

#define KROVETH_CAPTION_SIZE 21       /* GetPluginCaption: at most 20 characters */
#define KROVETH_INFO_SIZE 128         /* GetPluginInfo: at most 127 characters */
#define KROVETH_COMMAND_LINE_SIZE 260 /* GetCommandLine...: at most 259 characters */

/* A rectangle in pixels of the main window's client area; right and bottom are exclusive. */
typedef struct KrovethRect {
    int left;
    int top;
    int right;
    int bottom;
} KrovethRect;

/* Server modes passed to the command-line exports. */
#define KROVETH_CLIENT 0
#define KROVETH_SERVER 1
#define KROVETH_DEDICATED_SERVER 2

/* Called once, right after loading. Create the page as a child of `parent` (a QWidget*, the
 * main window, passed as void*) covering `pageArea`, hidden: ShowDlg(1) shows it when the
 * plug-in's tab is chosen. The plug-in must be built against the same Qt 6 as the launcher. */
KROVETH_EXPORT void MakeDlg(KrovethRect* pageArea, void* parent);

/* Writes the tab's caption into `buffer` (KROVETH_CAPTION_SIZE bytes). May be called several
 * times (tab sorting by caption). "&" marks the tab's keyboard mnemonic. */
KROVETH_EXPORT void GetPluginCaption(char* buffer);

/* 1: show the page; 0: hide it. */
KROVETH_EXPORT void ShowDlg(int show);

/* One installed mod: a folder name below the game folder. Called once per mod at start-up. */
KROVETH_EXPORT void ModListAdd(const char* modName);

/* The launcher loads or saves its settings: `settingsFile` is the absolute path of an INI file
 * ("Kroveth.ini" in the settings folder, or a profile). Keep your data in a section of your own
 * name and leave the rest of the file as it is: write a new file and rename it into place.
 * DataSave is called after the launcher has written its own sections. */
KROVETH_EXPORT void DataLoad(const char* settingsFile);
KROVETH_EXPORT void DataSave(const char* settingsFile);

/* Text for the game's command line before and after the map argument, written into `buffer`
 * (KROVETH_COMMAND_LINE_SIZE bytes, empty on entry), for example "+set g_gametype 4". It is
 * joined into the command line as given. `gameDir` is the Game Dir box's text (may be empty);
 * `serverMode` one of the modes above. Return 0 to abandon the command line (nothing is
 * launched, shown or written, and later plug-ins are not asked), nonzero to go on. */
KROVETH_EXPORT int GetCommandLineBeforeMap(char* buffer, const char* gameDir, int serverMode);
KROVETH_EXPORT int GetCommandLineAfterMap(char* buffer, const char* gameDir, int serverMode);

/* Just before the game is started (never for a batch-file export). Return 0 to cancel the
 * launch; later plug-ins are not called. */
KROVETH_EXPORT int StartGame(void);

/* Optional: a description for the "Installed Plug-in's" window, into `buffer`
 * (KROVETH_INFO_SIZE bytes). */
KROVETH_EXPORT void GetPluginInfo(char* buffer);

#ifdef __cplusplus
}
#endif

#endif /* KROVETH_PLUGIN_H */

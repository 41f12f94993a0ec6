#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class SettingsStore;

// The launcher as the desktop's handler of profile (".kvp") and map (".bsp") files. Linux
// desktops learn file types from shared-mime-info packages and their handlers from desktop
// entries, both per user below $XDG_DATA_HOME; the default handler of a type is named in
// $XDG_CONFIG_HOME/mimeapps.list. Opening a file from a file manager then starts the launcher
// with the verb's arguments and the file's path, which it reads as its start-up switches.

// One verb of one file type.
struct CFileAssociation {
    std::string m_strAppPath;      // the launcher's executable
    std::string m_strDescription;  // the type's display name
    std::string m_strExtension;    // with its dot
    std::string m_strVerb;         // the verb's name ("Open")
    std::string m_strVerbArgs;     // what follows the program on the verb's command; "%1": the file
    std::string m_strIconLocation; // the executable and an icon index, as Windows names icons
    std::string m_strClassKey;     // the type's class name, as Windows names types
    std::string m_strMimeType;     // the type's MIME name ("application/x-quake3-map")
    std::string m_strIconName;     // the type's icon in the icon theme
};

// Where per-user data and configuration live.
struct XdgFolders {
    std::string dataHome;   // $XDG_DATA_HOME, else $HOME/.local/share
    std::string configHome; // $XDG_CONFIG_HOME, else $HOME/.config
};

// Empty or relative XDG values are ignored, as the XDG rules ask.
XdgFolders XdgFoldersFor(const char* xdgDataHome, const char* xdgConfigHome, const char* home);
XdgFolders XdgFoldersFromEnvironment();

// Which files a registration replaced: the desktop's caches are rebuilt only after a change.
struct RegistrationChanges {
    bool mimePackage = false;
    bool desktopEntry = false;
    bool defaults = false; // mimeapps.list
};

// Win32 error codes, the results RegisterFileType reports.
inline constexpr int kErrorSuccess = 0;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorWriteFault = 29;
inline constexpr int kErrorInvalidParameter = 87;
inline constexpr int kErrorDiskFull = 112;

// The desktop entry's file name for a verb of a type: "kroveth-bsp-start-q3.desktop".
std::string DesktopFileId(const CFileAssociation& association);

// The desktop entry's Exec value: the program and the verb's arguments, quoted and escaped as
// desktop entries ask, the file standing where the verb says "%1".
std::string DesktopExecLine(const CFileAssociation& association);

// Registers one verb of one type: the type in the mime package, the verb's desktop entry and,
// with `makeDefault`, the verb as the type's default handler. Each file is replaced (atomically)
// only when its content changes. 0 on success; 87 and nothing written when a field is empty;
// else the error of the first write that failed (5 no rights, 112 disk full, 29 otherwise).
int RegisterFileType(const CFileAssociation& association, bool makeDefault,
                     const XdgFolders& folders, RegistrationChanges* changes = nullptr);

// Runs a program given as argv; the program is named without a folder.
using CommandRunner = std::function<void(const std::vector<std::string>& argv)>;

// Runs a program found on PATH, waiting for it, its output discarded; a program that is not
// installed, or fails, is passed over: the desktop's caches are a convenience.
void RunInstalledProgram(const std::vector<std::string>& argv);

// Registers the two file types as the options "RegFileType .kvp" and "RegFileType .bsp" ask
// (both on by default), then lets the desktop rebuild its caches of what changed. Tells which
// of the two the options asked for.
struct RegisteredTypes {
    bool profiles = false;
    bool maps = false;
};
RegisteredTypes RegisterFileTypes(const SettingsStore& settings, const std::string& appPath,
                                  const XdgFolders& folders,
                                  const CommandRunner& run = RunInstalledProgram);

// The launcher as the handler of server links (quake3://connect/..., and openarena:// with
// `openArena`): the desktop entry "kroveth-links.desktop", whose Exec passes the link, listed for
// each scheme in mimeapps.list and made its default only where there is none yet. 0 on success,
// else as RegisterFileType.
inline constexpr std::string_view kLinkHandlerId = "kroveth-links.desktop";
std::vector<std::string> LinkSchemes(bool openArena);
std::string LinkHandlerEntry(const std::string& appPath, bool openArena);
int RegisterLinkHandler(const std::string& appPath, bool openArena, const XdgFolders& folders,
                        RegistrationChanges* changes = nullptr);

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct KrovethRect;
namespace platform {
class FileDescriptor;
}

// No plug-in is larger: a bigger "plug-in" is not read (a link to /dev/zero would never end).
inline constexpr size_t kMaxPluginSize = 256u << 20;
class SettingsStore;

// The launcher's side of the plug-in interface (sdk/kroveth_plugin.h): finding plug-in files,
// loading them, calling their exports with guarded buffers, sorting them, and remembering which
// files the player allowed to run. No windows here: the caller shows the questions and reports.

// Told about a failed call: the export's name (or "LoadLibrary") and the plug-in's path.
using PluginFailureReporter = std::function<void(const std::string& name, const std::string& path)>;

// One plug-in: its path relative to the game folder as found (with '\' between folders, as the
// launcher writes relative paths) and, once loaded, its module. A value: copies share the
// module, and neither copying nor destroying loads or unloads it.
class CPlugin {
public:
    CPlugin() = default;
    explicit CPlugin(std::string path) : m_path(std::move(path)) {}

    void SetPath(std::string path) { m_path = std::move(path); }
    std::string GetPath() const { return m_path; }
    bool IsLoaded() const { return m_module != nullptr; }
    void* Module() const { return m_module; }

    // Loads the file (relative to the current directory, the game folder; folder and file
    // names without regard to case). With an `expectedHash` (PluginApprovals::Hash) the file is
    // loaded only while its content still has that hash, so what runs is what the player
    // allowed: it is hashed and loaded from one open file, and refused when it is no regular
    // file or its bytes change while it is loaded. False, after reporting "LoadLibrary", when
    // it cannot be loaded; the reason ("undefined symbol: ...", "invalid ELF header", "the file
    // changed after it was allowed") is kept in LastLoadError(), already set when the report
    // is made.
    bool Load(const PluginFailureReporter& report, const std::string& expectedHash = {});
    std::string LastLoadError() const { return m_loadError; }
    void FreeModule();

    // The exports. Each looks its function up at the call; a missing one (or an unloaded
    // module) is reported and gives the failure value: nothing, "Error" for the caption, ""
    // (without a report) for the info, false for the command-line texts and StartGame.
    // Buffers are zero-filled, larger than the size the plug-in is told, and cut at that size.
    void MakeDlg(const KrovethRect& pageArea, void* parent, const PluginFailureReporter& report);
    std::string GetPluginCaption(const PluginFailureReporter& report);
    void ShowDlg(bool show, const PluginFailureReporter& report);
    void ModListAdd(const std::string& mod, const PluginFailureReporter& report);
    void DataLoad(const std::string& settingsFile, const PluginFailureReporter& report);
    void DataSave(const std::string& settingsFile, const PluginFailureReporter& report);
    // The text comes back in `text` (at most 259 characters); false cancels.
    bool GetCommandLineBeforeMap(std::string& text, const std::string& gameDir, int serverMode,
                                 const PluginFailureReporter& report);
    bool GetCommandLineAfterMap(std::string& text, const std::string& gameDir, int serverMode,
                                const PluginFailureReporter& report);
    bool StartGame(const PluginFailureReporter& report);
    std::string GetPluginInfo();

private:
    void* symbol(const char* name) const;
    bool commandLineText(const char* name, std::string& text, const std::string& gameDir,
                         int serverMode, const PluginFailureReporter& report);

    void* m_module = nullptr;
    // The open file the module was loaded from ("/proc/self/fd/N"), kept open while it is
    // loaded so that the name the plug-in sees of itself (dladdr) still leads to its file.
    std::shared_ptr<platform::FileDescriptor> m_file;
    std::string m_path = "<default>";
    std::string m_loadError;
};

using CPluginArray = std::vector<CPlugin>;

// The plug-in files, relative to the game folder, in discovery order: every "*.so" (any case)
// of each mod folder in `mods` (in that order), of "KroPlugin", then of the base folder
// `baseDir`; each written folder + '\' + file name, and kept only when that whole text holds
// "Kro" (case-sensitive). Folders are found without regard to case; a missing one gives
// nothing. Duplicates stay.
std::vector<std::string> FindPluginFiles(const std::vector<std::string>& mods,
                                         const std::string& baseDir);

// Orders the plug-ins by the option "TabSortOrder": 1 by file name, 2 by whole path, 3 by the
// caption (asked at each comparison), upper-cased, exchange sort keeping equal keys in place;
// any other value leaves the order. `caption` gives a plug-in's caption.
void SortPlugins(CPluginArray& plugins, int order,
                 const std::function<std::string(CPlugin&)>& caption);

// Which plug-in files the player allowed to run, by content: section "Plugins" of
// "KrovethPerm.ini", one key per file (its path relative to the game folder), value
// "allow:<hash>" or "deny:<hash>", the hash a BLAKE2b-256 of the file's bytes in hex.
class PluginApprovals {
public:
    enum class Decision { Unknown, Allowed, Denied };

    explicit PluginApprovals(SettingsStore& settings) : m_settings(settings) {}
    // The stored decision for this file with this content (its Hash()); Unknown when there is
    // none, when the file changed since, or when the hash is empty (the file cannot be read).
    Decision Lookup(const std::string& relativePath, const std::string& hash) const;
    // Whether a decision is stored for this file at all, for whatever content: with Lookup
    // Unknown, one for other bytes (the file changed since the player was asked).
    bool HasDecision(const std::string& relativePath) const;
    void Remember(const std::string& relativePath, const std::string& hash, bool allowed);
    // The file's hash in hex; empty when it cannot be read or is no regular file of at most
    // kMaxPluginSize bytes (`error` then says why).
    static std::string Hash(const std::string& relativePath, std::string* error = nullptr);
    // The hash of an open file's bytes.
    static std::string HashOf(int fd);

private:
    SettingsStore& m_settings;
};

#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ini_text.h"
#include "settings/keys.h"

// The one access layer over the launcher's profile-string (INI) files. Every operation opens,
// reads or updates and closes its file, so a value written by one part of the launcher is seen
// at once by the next read of any other; nothing is cached between calls.
//
// A bare file name ("Kroveth.ini") lives in the settings folder given at construction and is
// matched there without regard to case; a name with a folder is used as it is; the empty name
// means the application file. Reads never fail (a missing file, section or key gives the
// default); a write that cannot be carried out is lost silently, and lastWriteFailed() tells a
// caller saving a whole set-up that it should tell the player.
class StringListControl;
namespace platform {
class FileLock;
}

class SettingsStore {
public:
    // Values read are cut to this many bytes, the room a 4096-byte buffer leaves for its end.
    static constexpr size_t kMaxValueLength = 4095;

    SettingsStore(std::string settingsFolder, std::string applicationFile);

    std::string ReadSetting(std::string_view key, std::string_view defaultValue,
                            std::string_view section, std::string_view file) const;
    void WriteSetting(std::string_view key, std::string_view value, std::string_view section,
                      std::string_view file);
    int ReadSettingInt(std::string_view key, int defaultValue, std::string_view section,
                       std::string_view file) const;
    void WriteSettingInt(std::string_view key, int value, std::string_view section,
                         std::string_view file);

    // A persistent list N: key "NCount" and keys "N0", "N1", ...
    void ReadStringList(std::vector<std::string>& list, std::string_view name,
                        std::string_view section, std::string_view file) const;
    // The same list entry by entry, by number: a missing entry (or one stored as "<not found>")
    // is an empty slot, so parallel lists can be paired by number.
    std::vector<std::optional<std::string>>
    ReadNumberedList(std::string_view name, std::string_view section, std::string_view file) const;
    void WriteStringList(std::vector<std::string>& list, std::string_view name, int limit,
                         std::string_view section, std::string_view file, bool allowDuplicates);

    // A combo box's drop-down list as a persistent list: appended to the box's entries on load
    // (the box is not cleared), its first `limit` entries written on save.
    void LoadComboList(StringListControl& combo, std::string_view name, std::string_view section,
                       std::string_view file) const;
    void SaveComboList(const StringListControl& combo, std::string_view name, int limit,
                       std::string_view section, std::string_view file, bool allowDuplicates);

    // How many lines a section of a file holds (0 when it is missing): no list or record stored
    // in it can have more entries than that, whatever its count says.
    size_t SectionLineCount(std::string_view section, std::string_view file) const;
    bool HasSection(std::string_view section, std::string_view file) const;
    // The names of the keys of a section, in file order.
    std::vector<std::string> SectionKeys(std::string_view section, std::string_view file) const;

    // Section "Options" of "KrovethPerm.ini".
    std::string GetOptionString(std::string_view key, std::string_view defaultValue) const;
    bool HasOption(std::string_view key) const;
    int GetOptionInt(std::string_view key, int defaultValue) const;
    void SetOptionString(std::string_view key, std::string_view value);
    void SetOptionInt(std::string_view key, int value);

    // The same by a key's declaration (settings/keys.h): its file, section and default.
    std::string Get(const TextKey& key) const;
    int Get(const IntKey& key) const;
    std::string Get(const ContextKey& key, std::string_view defaultValue) const;
    bool Has(const ContextKey& key) const;
    void Set(const TextKey& key, std::string_view value);
    void Set(const ContextKey& key, std::string_view value);
    void Set(const IntKey& key, int value);
    std::vector<std::optional<std::string>> ReadNumberedList(const ListKey& list) const;
    void WriteStringList(std::vector<std::string>& values, const ListKey& list, int limit,
                         bool allowDuplicates);
    void LoadComboList(StringListControl& combo, const ListKey& list) const;
    void SaveComboList(const StringListControl& combo, const ListKey& list, int limit,
                       bool allowDuplicates);

    // Whether the most recent write was lost, and whether any was since the last clear.
    bool lastWriteFailed() const { return m_lastWriteFailed; }
    bool anyWriteFailed() const { return m_anyWriteFailed; }
    void clearWriteFailures() { m_lastWriteFailed = m_anyWriteFailed = false; }

    // Collects the writes to one file in memory and writes the file once, as a whole, when
    // committed (or destroyed): a whole set-up then costs one safe write instead of one per key,
    // and it is either saved completely or not at all. Reads of the file in between see the
    // collected writes. A fresh batch starts from an empty file instead of the one on disk.
    class Batch {
    public:
        Batch(SettingsStore& store, std::string_view file, bool fresh = false);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // False when the file could not be written or a write was refused.
        bool commit();

    private:
        SettingsStore& m_store;
        std::string m_path;
        bool m_owner = false; // the outermost batch of its file commits it
        bool m_committed = false;
        bool m_result = true;
    };

    // While one lives, each settings file is read from disk once for the single values read
    // from it (a launch reads several options of one file); any write through the store reads
    // the files afresh. Nested scopes share the outermost one's readings.
    class ReadingScope {
    public:
        explicit ReadingScope(const SettingsStore& store);
        ~ReadingScope();
        ReadingScope(const ReadingScope&) = delete;
        ReadingScope& operator=(const ReadingScope&) = delete;

    private:
        const SettingsStore& m_store;
    };

    // The path a settings-file name stands for.
    std::string filePath(std::string_view file) const;

    const std::string& settingsFolder() const { return m_settingsFolder; }

private:
    struct KeyValue {
        std::string key;
        std::string value;
    };
    // Applies the writes in order to one file and replaces it once.
    void writeValues(std::string_view section, const std::vector<KeyValue>& values,
                     std::string_view file);
    bool isBareName(std::string_view file) const;
    // The file's text: the one collected by a batch, else the one on disk (empty when missing).
    IniText load(const std::string& path) const;
    const IniText* pending(const std::string& path) const;
    static std::string pendingKey(const std::string& path);

    struct PendingFile {
        IniText text;
        // The writes themselves, applied again at the commit to the file as it is then: what
        // another launcher wrote meanwhile stays.
        struct Write {
            std::string section;
            KeyValue value;
        };
        std::vector<Write> writes;
        bool fresh = false;   // starts from an empty file
        bool bare = false;    // the settings folder must exist before it is written
        bool blocked = false; // the file exists but could not be read: it must not be replaced
        bool refused = false; // a write could not be taken
    };
    // The lock that serialises the read-change-write of settings files between launchers.
    platform::FileLock lockFiles() const;
    std::map<std::string, PendingFile> m_pending;
    // A file's bytes (nothing when it cannot be read), from disk or from a reading scope's copy.
    std::optional<std::string> readBytes(const std::string& path) const;
    mutable int m_readingScopes = 0;
    mutable std::map<std::string, std::optional<std::string>> m_readings;

    std::string m_settingsFolder;
    std::string m_applicationFile;
    bool m_lastWriteFailed = false;
    bool m_anyWriteFailed = false;
};

// Decimal text of an integer ("%d"), shared with the code that builds command lines.
std::string FormatInt(int value);

// The integer a profile-string value stands for: its leading decimal number with an optional
// minus sign, 0 when it does not begin with one; values beyond the 32-bit range saturate.
int ParseProfileInt(std::string_view value);

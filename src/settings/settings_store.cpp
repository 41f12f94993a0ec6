#include "settings/settings_store.h"

#include "platform/ascii.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/string_list.h"
#include "settings/ini_text.h"

#include <climits>
#include <optional>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::string_view kNotFound = "<not found>";

std::string cutValue(std::string_view value)
{
    return std::string(value.substr(0, SettingsStore::kMaxValueLength));
}

std::string countKey(std::string_view name)
{
    return std::string(name) + "Count";
}
std::string entryKey(std::string_view name, size_t i)
{
    return std::string(name) + std::to_string(i);
}

} // namespace

std::string FormatInt(int value)
{
    return std::to_string(value);
}

int ParseProfileInt(std::string_view value)
{
    size_t pos = 0;
    bool negative = false;
    if (pos < value.size() && value[pos] == '-') {
        negative = true;
        ++pos;
    }
    long long number = 0;
    for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos) {
        number = number * 10 + (value[pos] - '0');
        if (number > 1LL + INT_MAX)
            number = 1LL + INT_MAX;
    }
    if (negative)
        return int(-number);
    return number > INT_MAX ? INT_MAX : int(number);
}

SettingsStore::SettingsStore(std::string settingsFolder, std::string applicationFile)
    : m_settingsFolder(std::move(settingsFolder)), m_applicationFile(std::move(applicationFile))
{
}

bool SettingsStore::isBareName(std::string_view file) const
{
    return file.empty() || file.find_first_of("/\\") == std::string_view::npos;
}

std::string SettingsStore::filePath(std::string_view file) const
{
    if (file.empty())
        file = m_applicationFile;
    if (isBareName(file))
        return platform::resolvePath(m_settingsFolder + "/" + std::string(file));
    return platform::resolvePath(file);
}

// Batches are found by their file's path without regard to case, as every file name is.
std::string SettingsStore::pendingKey(const std::string& path)
{
    return platform::upperCopy(path);
}

platform::FileLock SettingsStore::lockFiles() const
{
    // Long enough for any other launcher's write, short enough never to hang the window.
    constexpr int kLockWaitMs = 3000;
    return platform::FileLock::acquire(m_settingsFolder + "/.Kroveth.lock", kLockWaitMs);
}

const IniText* SettingsStore::pending(const std::string& path) const
{
    auto found = m_pending.find(pendingKey(path));
    return found == m_pending.end() ? nullptr : &found->second.text;
}

IniText SettingsStore::load(const std::string& path) const
{
    if (const IniText* collected = pending(path))
        return *collected;
    // The path is as filePath found it on disk: a missing file is not looked for twice.
    std::optional<std::string> bytes = platform::readFileAsIs(path);
    return bytes ? IniText::parse(*bytes) : IniText();
}

namespace {

// The raw value of a key, from a batch's collected text or straight from the file's bytes.
std::optional<std::string> rawSetting(const IniText* collected,
                                      const std::optional<std::string>& fileBytes,
                                      std::string_view section, std::string_view key)
{
    if (collected) {
        std::optional<std::string_view> raw = collected->rawValue(section, key);
        return raw ? std::optional<std::string>(*raw) : std::nullopt;
    }
    std::string_view bytes = fileBytes ? std::string_view(*fileBytes) : std::string_view();
    std::optional<std::string_view> raw = IniText::findRawValue(bytes, section, key);
    return raw ? std::optional<std::string>(*raw) : std::nullopt;
}

} // namespace

SettingsStore::ReadingScope::ReadingScope(const SettingsStore& store) : m_store(store)
{
    ++m_store.m_readingScopes;
}

SettingsStore::ReadingScope::~ReadingScope()
{
    if (--m_store.m_readingScopes == 0)
        m_store.m_readings.clear();
}

std::optional<std::string> SettingsStore::readBytes(const std::string& path) const
{
    if (m_readingScopes == 0)
        return platform::readFileAsIs(path);
    auto found = m_readings.find(path);
    if (found == m_readings.end())
        found = m_readings.emplace(path, platform::readFileAsIs(path)).first;
    return found->second;
}

std::string SettingsStore::ReadSetting(std::string_view key, std::string_view defaultValue,
                                       std::string_view section, std::string_view file) const
{
    std::string path = filePath(file);
    const IniText* collected = pending(path);
    std::optional<std::string> raw =
        rawSetting(collected, collected ? std::nullopt : readBytes(path), section, key);
    return cutValue(raw ? unquoteValue(*raw) : defaultValue);
}

int SettingsStore::ReadSettingInt(std::string_view key, int defaultValue, std::string_view section,
                                  std::string_view file) const
{
    std::string path = filePath(file);
    const IniText* collected = pending(path);
    std::optional<std::string> raw =
        rawSetting(collected, collected ? std::nullopt : readBytes(path), section, key);
    if (!raw)
        return defaultValue;
    std::string_view value = unquoteValue(*raw);
    return value.empty() ? defaultValue : ParseProfileInt(value);
}

void SettingsStore::WriteSetting(std::string_view key, std::string_view value,
                                 std::string_view section, std::string_view file)
{
    writeValues(section, {{std::string(key), std::string(value)}}, file);
}

void SettingsStore::WriteSettingInt(std::string_view key, int value, std::string_view section,
                                    std::string_view file)
{
    WriteSetting(key, FormatInt(value), section, file);
}

void SettingsStore::writeValues(std::string_view section, const std::vector<KeyValue>& values,
                                std::string_view file)
{
    m_readings.clear(); // what this write leaves on disk is read afresh
    std::string path = filePath(file);
    if (auto batch = m_pending.find(pendingKey(path)); batch != m_pending.end()) {
        bool ok = true;
        for (const KeyValue& kv : values) {
            ok = batch->second.text.set(section, kv.key, kv.value) && ok;
            batch->second.writes.push_back({std::string(section), kv});
        }
        batch->second.refused = batch->second.refused || !ok;
        m_lastWriteFailed = !ok;
        m_anyWriteFailed = m_anyWriteFailed || !ok;
        return;
    }
    // The file with the values set. Not writable: a file is there that cannot be read or may
    // not be written (replacing it would lose what it holds). `updated` is empty when the
    // values stand as they are; `allSet` false when a key or value could not be taken.
    struct Applied {
        bool writable = false;
        bool allSet = true;
        std::string updated;
    };
    auto apply = [&] {
        Applied result;
        std::optional<std::string> bytes = platform::readFile(path);
        result.writable =
            !platform::pathExists(path) || (bytes && ::access(path.c_str(), W_OK) == 0);
        if (!result.writable)
            return result;
        IniText ini = bytes ? IniText::parse(*bytes) : IniText();
        bool anySet = false;
        for (const KeyValue& kv : values) {
            bool set = ini.set(section, kv.key, kv.value);
            result.allSet = result.allSet && set;
            anySet = anySet || set;
        }
        if (anySet)
            result.updated = ini.serialize();
        if (bytes && result.updated == *bytes)
            result.updated.clear();
        return result;
    };
    // A value written again as it stands (the game folder at every start) costs no write, and
    // so no lock either; a change is applied again under the lock to the file as it is then.
    // A file that looked unreadable is judged again under the lock too: another launcher may
    // have created it between the failed read and the look for it.
    Applied applied = apply();
    bool ok = applied.writable && applied.allSet;
    if (!applied.writable || !applied.updated.empty()) {
        platform::FileLock lock = lockFiles();
        applied = apply();
        ok = lock.result() != platform::FileLock::Result::TimedOut && applied.writable &&
             applied.allSet;
        if (lock.result() != platform::FileLock::Result::TimedOut && applied.writable &&
            !applied.updated.empty()) {
            if (isBareName(file))
                platform::makeDirectories(m_settingsFolder);
            ok = platform::replaceFileThroughLink(path, applied.updated) && ok;
        }
    }
    m_lastWriteFailed = !ok;
    m_anyWriteFailed = m_anyWriteFailed || !ok;
}

size_t SettingsStore::SectionLineCount(std::string_view section, std::string_view file) const
{
    return load(filePath(file)).sectionLineCount(section);
}

std::vector<std::string> SettingsStore::SectionKeys(std::string_view section,
                                                    std::string_view file) const
{
    std::vector<std::string> keys;
    const IniText ini = load(filePath(file));
    for (const IniText::Entry& entry : ini.sectionEntries(section))
        keys.emplace_back(entry.key);
    return keys;
}

bool SettingsStore::HasSection(std::string_view section, std::string_view file) const
{
    return load(filePath(file)).hasSection(section);
}

std::vector<std::optional<std::string>> SettingsStore::ReadNumberedList(std::string_view name,
                                                                        std::string_view section,
                                                                        std::string_view file) const
{
    std::vector<std::optional<std::string>> entries;
    IniText ini = load(filePath(file));
    std::optional<std::string_view> rawCount = ini.rawValue(section, countKey(name));
    if (!rawCount)
        return entries;
    std::string_view countText = unquoteValue(*rawCount);
    int count = countText.empty() ? 0 : ParseProfileInt(countText);
    if (count <= 0)
        return entries;
    // The count is outside input: no more entries can exist than the section has lines.
    size_t size = std::min(size_t(count), ini.sectionLineCount(section));
    std::unordered_map<std::string, std::string_view> byKey;
    for (const IniText::Entry& entry : ini.sectionEntries(section))
        byKey.emplace(platform::upperCopy(entry.key), entry.rawValue);
    std::string upperName = platform::upperCopy(name);
    for (size_t i = 0; i < size; ++i) {
        auto found = byKey.find(entryKey(upperName, i));
        std::string value =
            found != byKey.end() ? cutValue(unquoteValue(found->second)) : std::string();
        if (found == byKey.end() || value == kNotFound)
            entries.emplace_back(std::nullopt);
        else
            entries.emplace_back(std::move(value));
    }
    return entries;
}

void SettingsStore::ReadStringList(std::vector<std::string>& list, std::string_view name,
                                   std::string_view section, std::string_view file) const
{
    for (std::optional<std::string>& entry : ReadNumberedList(name, section, file))
        if (entry)
            list.push_back(std::move(*entry));
}

void SettingsStore::WriteStringList(std::vector<std::string>& list, std::string_view name,
                                    int limit, std::string_view section, std::string_view file,
                                    bool allowDuplicates)
{
    if (!allowDuplicates) {
        std::unordered_set<std::string> seen;
        std::vector<std::string> unique;
        for (std::string& entry : list)
            if (seen.insert(entry).second)
                unique.push_back(std::move(entry));
        list = std::move(unique);
    }
    size_t n = limit > 0 ? std::min(size_t(limit), list.size()) : list.size();
    std::vector<KeyValue> values;
    values.push_back({countKey(name), FormatInt(int(n))});
    for (size_t i = 0; i < n; ++i)
        values.push_back({entryKey(name, i), list[i]});
    writeValues(section, values, file);
}

void SettingsStore::LoadComboList(StringListControl& combo, std::string_view name,
                                  std::string_view section, std::string_view file) const
{
    std::vector<std::string> list;
    ReadStringList(list, name, section, file);
    for (const std::string& entry : list)
        combo.addString(entry);
}

void SettingsStore::SaveComboList(const StringListControl& combo, std::string_view name, int limit,
                                  std::string_view section, std::string_view file,
                                  bool allowDuplicates)
{
    int n = std::min(limit, combo.count());
    std::vector<std::string> list;
    for (int i = 0; i < n; ++i)
        list.push_back(combo.itemText(i));
    WriteStringList(list, name, n, section, file, allowDuplicates);
}

std::string SettingsStore::Get(const TextKey& key) const
{
    return ReadSetting(key.name, key.defaultValue, key.section, key.file);
}

int SettingsStore::Get(const IntKey& key) const
{
    return ReadSettingInt(key.name, key.defaultValue, key.section, key.file);
}

std::string SettingsStore::Get(const ContextKey& key, std::string_view defaultValue) const
{
    return ReadSetting(key.name, defaultValue, key.section, key.file);
}

bool SettingsStore::Has(const ContextKey& key) const
{
    return load(filePath(key.file)).rawValue(key.section, key.name).has_value();
}

void SettingsStore::Set(const TextKey& key, std::string_view value)
{
    WriteSetting(key.name, value, key.section, key.file);
}

void SettingsStore::Set(const ContextKey& key, std::string_view value)
{
    WriteSetting(key.name, value, key.section, key.file);
}

void SettingsStore::Set(const IntKey& key, int value)
{
    WriteSettingInt(key.name, value, key.section, key.file);
}

std::vector<std::optional<std::string>> SettingsStore::ReadNumberedList(const ListKey& list) const
{
    return ReadNumberedList(list.name, list.section, list.file);
}

void SettingsStore::WriteStringList(std::vector<std::string>& values, const ListKey& list,
                                    int limit, bool allowDuplicates)
{
    WriteStringList(values, list.name, limit, list.section, list.file, allowDuplicates);
}

void SettingsStore::LoadComboList(StringListControl& combo, const ListKey& list) const
{
    LoadComboList(combo, list.name, list.section, list.file);
}

void SettingsStore::SaveComboList(const StringListControl& combo, const ListKey& list, int limit,
                                  bool allowDuplicates)
{
    SaveComboList(combo, list.name, limit, list.section, list.file, allowDuplicates);
}

std::string SettingsStore::GetOptionString(std::string_view key,
                                           std::string_view defaultValue) const
{
    return ReadSetting(key, defaultValue, kOptionsSection, kPermanentSettingsFile);
}

bool SettingsStore::HasOption(std::string_view key) const
{
    return load(filePath(kPermanentSettingsFile)).rawValue(kOptionsSection, key).has_value();
}

int SettingsStore::GetOptionInt(std::string_view key, int defaultValue) const
{
    return ReadSettingInt(key, defaultValue, kOptionsSection, kPermanentSettingsFile);
}

void SettingsStore::SetOptionString(std::string_view key, std::string_view value)
{
    WriteSetting(key, value, kOptionsSection, kPermanentSettingsFile);
}

void SettingsStore::SetOptionInt(std::string_view key, int value)
{
    SetOptionString(key, FormatInt(value));
}

SettingsStore::Batch::Batch(SettingsStore& store, std::string_view file, bool fresh)
    : m_store(store), m_path(store.filePath(file))
{
    if (store.m_pending.count(pendingKey(m_path)))
        return; // an outer batch of the same file collects these writes too
    m_owner = true;
    PendingFile collected;
    collected.fresh = fresh;
    collected.bare = store.isBareName(file);
    // Whether a file that cannot be read blocks the write is decided at the commit, under the
    // lock: here, another launcher may create the file between a failed read and a look for it,
    // and taking that for an unreadable file lost this batch's writes.
    if (!fresh) {
        if (std::optional<std::string> bytes = platform::readFileAsIs(m_path))
            collected.text = IniText::parse(*bytes);
    }
    store.m_pending.emplace(pendingKey(m_path), std::move(collected));
}

SettingsStore::Batch::~Batch()
{
    commit();
}

bool SettingsStore::Batch::commit()
{
    m_store.m_readings.clear();
    if (!m_owner || m_committed)
        return m_result;
    m_committed = true;
    auto found = m_store.m_pending.find(pendingKey(m_path));
    PendingFile collected = std::move(found->second);
    m_store.m_pending.erase(found);
    if (collected.bare)
        platform::makeDirectories(m_store.m_settingsFolder);
    // Resolved again: a file of another case may have appeared meanwhile.
    std::string target = platform::resolvePath(m_path);
    platform::FileLock lock = m_store.lockFiles();
    IniText text = std::move(collected.text);
    if (!collected.fresh && !collected.blocked) {
        // The file as it is now, with this batch's writes: another launcher's stay.
        std::optional<std::string> bytes = platform::readFile(target);
        collected.blocked = !bytes && platform::pathExists(target);
        text = bytes ? IniText::parse(*bytes) : IniText();
        for (const PendingFile::Write& write : collected.writes)
            text.set(write.section, write.value.key, write.value.value);
    }
    bool writable = !platform::pathExists(target) || ::access(target.c_str(), W_OK) == 0;
    m_result = lock.result() != platform::FileLock::Result::TimedOut && !collected.blocked &&
               writable && platform::replaceFileThroughLink(target, text.serialize()) &&
               !collected.refused;
    m_store.m_lastWriteFailed = !m_result;
    m_store.m_anyWriteFailed = m_store.m_anyWriteFailed || !m_result;
    return m_result;
}

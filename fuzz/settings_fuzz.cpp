// Any bytes as a settings file: reading never crashes, and a write changes no other key.

#include "platform/ascii.h"
#include "settings/settings_store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

struct Key {
    std::string section;
    std::string key;
};

// Every section/key pair the bytes might hold, found by a rough reading of our own.
std::vector<Key> candidateKeys(std::string_view text)
{
    std::vector<Key> keys;
    std::string section;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() == '[') {
            section = trimmed(line.substr(1, line.find(']') - 1));
        } else if (size_t equals = line.find('='); equals != std::string_view::npos) {
            keys.push_back({section, std::string(trimmed(line.substr(0, equals)))});
        }
    }
    return keys;
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// What reading back a written value must give.
std::string expectedReadBack(std::string value)
{
    for (char& c : value)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    std::string_view inner = trimmed(value);
    bool wrapped = inner.size() >= 2 && isQuote(inner.front()) && inner.back() == inner.front();
    std::string result = wrapped ? value : std::string(inner);
    return result.substr(0, SettingsStore::kMaxValueLength);
}

const std::string& folder()
{
    static std::string path = [] {
        char pattern[] = "/tmp/kroveth-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            abort();
        return std::string(pattern);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::string file = folder() + "/fuzz.ini";
    FILE* out = fopen(file.c_str(), "wb");
    if (!out)
        abort();
    fwrite(text.data(), 1, text.size(), out);
    fclose(out);

    SettingsStore store(folder(), "fuzz.ini");
    std::vector<Key> keys = candidateKeys(text);
    std::vector<std::string> before;
    for (const Key& k : keys)
        before.push_back(store.ReadSetting(k.key, "\x01missing", k.section, "fuzz.ini"));
    store.ReadSettingInt("Count", 0, "General", "fuzz.ini");
    std::vector<std::string> list;
    store.ReadStringList(list, "HostName", "General", "fuzz.ini");

    // The first three bytes choose what to write: an existing key or a new one, and a value.
    Key target{"NewSection", "NewKey"};
    if (!keys.empty() && data[0] % 4 != 0)
        target = keys[data[0] % keys.size()];
    if (data[1] % 3 == 0)
        target.section = "OtherSection";
    std::string value(text.substr(0, std::min<size_t>(data[2], text.size())));
    store.WriteSetting(target.key, value, target.section, "fuzz.ini");

    for (size_t i = 0; i < keys.size(); ++i) {
        bool same = platform::equalsNoCase(trimmed(keys[i].section), trimmed(target.section)) &&
                    platform::equalsNoCase(trimmed(keys[i].key), trimmed(target.key));
        if (!same &&
            store.ReadSetting(keys[i].key, "\x01missing", keys[i].section, "fuzz.ini") != before[i])
            abort();
    }
    if (!store.lastWriteFailed() && store.ReadSetting(target.key, "\x01missing", target.section,
                                                      "fuzz.ini") != expectedReadBack(value))
        abort();
    return 0;
}

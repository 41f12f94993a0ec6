#include "gametab/address_book.h"

#include "platform/ascii.h"
#include "settings/settings_store.h"

#include <algorithm>

namespace {

bool hasControlCharacter(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

// One command's words, split as the engine's tokenizer splits a line of a config.
std::vector<std::vector<std::string>> configCommands(std::string_view line)
{
    std::vector<std::vector<std::string>> commands(1);
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == ';') {
            commands.emplace_back();
            ++i;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (c == '"') {
            size_t closing = line.find('"', i + 1);
            size_t end = closing == std::string_view::npos ? line.size() : closing;
            commands.back().emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != ';' && line[i] != '"' &&
                   !(line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/'))
                ++i;
            commands.back().emplace_back(line.substr(start, i - start));
        }
    }
    return commands;
}

// The slot of "server<n>", 0 when the name is no favourite's.
int favouriteSlot(std::string_view name)
{
    if (name.size() < 7 || name.size() > 8 || !platform::equalsNoCase(name.substr(0, 6), "server"))
        return 0;
    int slot = 0;
    for (char c : name.substr(6)) {
        if (c < '0' || c > '9')
            return 0;
        slot = slot * 10 + (c - '0');
    }
    return name[6] != '0' && slot >= 1 && slot <= kGameFavouriteSlots ? slot : 0;
}

} // namespace

void LoadAddressBook(const SettingsStore& store, ServerList& list, bool clearFirst)
{
    std::vector<std::optional<std::string>> addresses = store.ReadNumberedList(kServerAddresses);
    std::vector<std::optional<std::string>> aliases = store.ReadNumberedList(kServerNames);
    if (clearFirst)
        list.clear();
    size_t pairs = std::min(addresses.size(), aliases.size());
    for (size_t i = 0; i < pairs; ++i) {
        // Pairing by number keeps every alias with its own address even when a slot is gone.
        if (!addresses[i] || !aliases[i])
            continue;
        list.push_back({std::move(*aliases[i]), std::move(*addresses[i])});
    }
}

void SaveAddressBook(SettingsStore& store, const ServerList& list)
{
    std::vector<std::string> addresses;
    std::vector<std::string> aliases;
    addresses.reserve(list.size());
    aliases.reserve(list.size());
    for (const ServerEntry& entry : list) {
        addresses.push_back(entry.address);
        aliases.push_back(entry.alias);
    }
    store.WriteStringList(addresses, kServerAddresses, 0, true);
    store.WriteStringList(aliases, kServerNames, 0, true);
}

std::string ResolveServerAlias(const SettingsStore& store, std::string_view hostName)
{
    ServerList list;
    LoadAddressBook(store, list, true);
    std::string host = platform::upperCopy(hostName);
    for (const ServerEntry& entry : list)
        if (platform::upperCopy(entry.alias) == host)
            return entry.address;
    return std::string(hostName);
}

std::string DisplayText(const ServerEntry& entry)
{
    return entry.alias + " [" + entry.address + "]";
}

std::vector<std::string> GameFavourites(std::string_view configText)
{
    // The last line that sets a slot wins, as it would in the game.
    std::vector<std::string> slots(kGameFavouriteSlots);
    while (!configText.empty()) {
        size_t newline = configText.find('\n');
        std::string_view line = configText.substr(0, newline);
        configText =
            newline == std::string_view::npos ? std::string_view() : configText.substr(newline + 1);
        for (const std::vector<std::string>& words : configCommands(line)) {
            if (words.size() < 3 || (!platform::equalsNoCase(words[0], "seta") &&
                                     !platform::equalsNoCase(words[0], "set")))
                continue;
            if (int slot = favouriteSlot(words[1]))
                slots[size_t(slot - 1)] = words[2];
        }
    }
    std::vector<std::string> favourites;
    for (std::string& value : slots) {
        if (value.empty() || value.size() > 256 || hasControlCharacter(value))
            continue;
        bool seen = false;
        for (const std::string& earlier : favourites)
            seen = seen || platform::equalsNoCase(earlier, value);
        if (!seen)
            favourites.push_back(std::move(value));
    }
    return favourites;
}

size_t AddGameFavourites(ServerList& list, const std::vector<std::string>& addresses)
{
    size_t added = 0;
    for (const std::string& address : addresses) {
        bool present = false;
        for (const ServerEntry& entry : list)
            present = present || platform::equalsNoCase(entry.address, address);
        if (present)
            continue;
        list.push_back({address, address});
        ++added;
    }
    return added;
}

bool FitsGameConfig(std::string_view value)
{
    return value.find_first_of("\";") == std::string_view::npos && !hasControlCharacter(value);
}

GameFavouritesExport GameFavouritesConfig(const ServerList& list)
{
    GameFavouritesExport out;
    out.text = "// The Kroveth address book as the game's favourites: \"exec\" this file in the "
               "game's console.\r\n";
    for (const ServerEntry& entry : list) {
        if (entry.address.empty() || !FitsGameConfig(entry.address) ||
            out.written == size_t(kGameFavouriteSlots)) {
            out.leftOut.push_back(DisplayText(entry));
            continue;
        }
        ++out.written;
        out.text += "seta server" + std::to_string(out.written) + " \"" + entry.address + "\"";
        if (entry.alias != entry.address && FitsGameConfig(entry.alias) && !entry.alias.empty())
            out.text += " // " + entry.alias;
        out.text += "\r\n";
    }
    return out;
}

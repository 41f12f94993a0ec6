#include "gametab/address_book.h"

#include "platform/ascii.h"
#include "settings/settings_store.h"

#include <algorithm>

namespace {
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

#pragma once

#include <string>
#include <string_view>
#include <vector>

class SettingsStore;

// Named servers: an alias the player chooses and the server's address. The book lives in
// section "AddressBook" of "KrovethPerm.ini" as two parallel persistent lists, "ServerAddress"
// and "ServerName", entry i of each forming entry i of the book.
struct ServerEntry {
    std::string alias;
    std::string address;
};
using ServerList = std::vector<ServerEntry>;

// Appends the stored entries to the list (emptied first when `clearFirst`). The lists are paired
// by number: an entry missing from either list drops that pair only, so aliases never shift
// against addresses; entries beyond the shorter list are dropped.
void LoadAddressBook(const SettingsStore& store, ServerList& list, bool clearFirst);
// Writes both lists in full, entry for entry, duplicates kept: addresses first, then aliases.
void SaveAddressBook(SettingsStore& store, const ServerList& list);
// The address of the first entry whose alias equals the host name without regard to case;
// the host name itself when no alias matches.
std::string ResolveServerAlias(const SettingsStore& store, std::string_view hostName);
// "alias [address]", as the Address Book dialog lists an entry.
std::string DisplayText(const ServerEntry& entry);

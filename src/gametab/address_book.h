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

// The game's own favourites: the engine keeps up to 16 in its config (q3config.cfg) as
// `seta server1 "<address>"` .. `seta server16 "..."`.
inline constexpr int kGameFavouriteSlots = 16;

// The favourites a config's text holds, in slot order (server1 first), each once: commands are
// read as the engine reads them (words split at blanks and tabs, a "..." value taken whole, ";"
// ending a command, "//" ending the line), the command "seta" or "set" and the name
// "server<n>" without regard to case. Empty values and values with control characters are
// passed over.
std::vector<std::string> GameFavourites(std::string_view configText);

// Adds each address the list does not hold yet (compared without regard to case), its alias the
// address itself. The number added.
size_t AddGameFavourites(ServerList& list, const std::vector<std::string>& addresses);

// Whether a value can stand between double quotes in a config without ending them or starting
// another command: no '"', ';', line end or other control character.
bool FitsGameConfig(std::string_view value);

// A config the game execs to take the address book as its favourites: one `seta server<n>
// "<address>"` line per entry (CR LF), the alias as a comment after it when it differs and fits.
// An address that does not fit a config is left out, as is every entry after the sixteenth.
struct GameFavouritesExport {
    std::string text;
    size_t written = 0;
    std::vector<std::string> leftOut; // the entries' display texts
};
GameFavouritesExport GameFavouritesConfig(const ServerList& list);

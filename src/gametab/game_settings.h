#pragma once

#include <string>
#include <string_view>

#include "settings/keys.h"

class PasswordVault;
class SettingsStore;

// What the "&General" tab holds about the match, as plain values. The radio indexes are -1
// until the first load.
struct GameSettings {
    std::string hostName;
    int maxClients = 8;
    int fragLimit = 0;
    int timeLimit = 0;
    bool usePort = false;
    bool dedicated = false;
    std::string password;
    bool usePassword = false;
    std::string rconPassword; // the server's remote console; empty: none
    int port = 0;
    int gameType = -1;
    int serverMode = -1;
    bool publicServer = false;
    bool pureServer = true;
    int captureLimit = 0;
    bool teamBalance = false;
    bool friendlyFire = false;
    bool bots = false;
    bool cheats = false;
    int customGameType = 5;
};

enum GameType : int {
    FreeForAll,
    Tournament,
    SinglePlayer,
    TeamDeathmatch,
    CaptureTheFlag,
    CustomGameType
};
enum ServerModeChoice : int { ServerChoice, ClientChoice };

// The ranges the tab accepts.
inline constexpr int kMinClients = 2, kMaxClients = 128;
inline constexpr int kMaxLimit = 999;
inline constexpr int kMinCustomGameType = 5, kMaxCustomGameType = 256;

// Section "General" of a set-up file. A value outside what the tab accepts (a game type of 99, a
// server mode of 7, 500 clients) reads as the key's default: a file from elsewhere must not
// make the tab index past its radio buttons or start a game it would refuse.
GameSettings ReadGameSettings(const SettingsStore& store, std::string_view file,
                              const PasswordVault& vault);
// Writes every key in its fixed order; the password in its protected form.
void WriteGameSettings(SettingsStore& store, std::string_view file, const GameSettings& settings,
                       const PasswordVault& vault);

// The game type sent to the game: the custom number for "Custom".
int EffectiveGameType(const GameSettings& settings);

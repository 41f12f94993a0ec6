#include "gametab/game_settings.h"

#include "settings/password_vault.h"
#include "settings/settings_store.h"

namespace {

constexpr std::string_view kHostName = "HostName";
constexpr std::string_view kFragLimit = "FragLimit";
constexpr std::string_view kTimeLimit = "TimeLimit";
constexpr std::string_view kMaxClientsKey = "MaxClients";
constexpr std::string_view kServerMode = "ServerMode";
constexpr std::string_view kDedicated = "Dedicated";
constexpr std::string_view kUsePort = "UsePort";
constexpr std::string_view kPort = "Port";
constexpr std::string_view kUsePassword = "UsePassword";
constexpr std::string_view kPassword = "Password";
constexpr std::string_view kGameType = "GameType";
constexpr std::string_view kPureServer = "PureServer";
constexpr std::string_view kPublicServer = "PublicServer";
constexpr std::string_view kCaptureLimit = "CaptureLimit";
constexpr std::string_view kBalanceTeams = "Balance Teams";
constexpr std::string_view kFriendlyFire = "Friendly Fire";
constexpr std::string_view kBotEnable = "Bot Enable";
constexpr std::string_view kCheats = "Cheats";
constexpr std::string_view kCustomGameType = "Custom GameType";

constexpr int kDefaultPort = 27960;

} // namespace

GameSettings ReadGameSettings(const SettingsStore& store, std::string_view file,
                              const PasswordVault& vault)
{
    auto number = [&](std::string_view key, int fallback, int minimum, int maximum) {
        int value = store.ReadSettingInt(key, fallback, kGameSection, file);
        return value >= minimum && value <= maximum ? value : fallback;
    };
    auto flag = [&](std::string_view key, bool fallback) {
        return store.ReadSettingInt(key, fallback, kGameSection, file) != 0;
    };
    GameSettings s;
    s.hostName = store.ReadSetting(kHostName, "Unnamed KroServer", kGameSection, file);
    s.fragLimit = number(kFragLimit, 0, 0, kMaxLimit);
    s.timeLimit = number(kTimeLimit, 0, 0, kMaxLimit);
    s.maxClients = number(kMaxClientsKey, 8, kMinClients, kMaxClients);
    s.serverMode = number(kServerMode, ServerChoice, ServerChoice, ClientChoice);
    s.dedicated = flag(kDedicated, false);
    s.usePort = flag(kUsePort, false);
    s.port = number(kPort, kDefaultPort, 0, 65535);
    s.usePassword = flag(kUsePassword, false);
    s.password = vault.Reveal(store.ReadSetting(kPassword, "", kGameSection, file));
    s.gameType = number(kGameType, FreeForAll, FreeForAll, CustomGameType);
    s.pureServer = flag(kPureServer, true);
    s.publicServer = flag(kPublicServer, false);
    s.captureLimit = number(kCaptureLimit, 8, 0, kMaxLimit);
    s.teamBalance = flag(kBalanceTeams, false);
    s.friendlyFire = flag(kFriendlyFire, true);
    s.bots = flag(kBotEnable, true);
    s.cheats = flag(kCheats, false);
    s.customGameType = number(kCustomGameType, 5, kMinCustomGameType, kMaxCustomGameType);
    return s;
}

void WriteGameSettings(SettingsStore& store, std::string_view file, const GameSettings& s,
                       const PasswordVault& vault)
{
    auto number = [&](std::string_view key, int value) {
        store.WriteSettingInt(key, value, kGameSection, file);
    };
    store.WriteSetting(kHostName, s.hostName, kGameSection, file);
    number(kFragLimit, s.fragLimit);
    number(kTimeLimit, s.timeLimit);
    number(kMaxClientsKey, s.maxClients);
    number(kServerMode, s.serverMode);
    number(kDedicated, s.dedicated);
    number(kUsePort, s.usePort);
    number(kPort, s.port);
    number(kUsePassword, s.usePassword);
    // Without a key to protect it with, the password is not stored at all rather than in clear.
    store.WriteSetting(kPassword, vault.Protect(s.password).value_or(""), kGameSection, file);
    number(kGameType, s.gameType);
    number(kPureServer, s.pureServer);
    number(kPublicServer, s.publicServer);
    number(kCaptureLimit, s.captureLimit);
    number(kBalanceTeams, s.teamBalance);
    number(kFriendlyFire, s.friendlyFire);
    number(kBotEnable, s.bots);
    number(kCheats, s.cheats);
    number(kCustomGameType, s.customGameType);
}

int EffectiveGameType(const GameSettings& s)
{
    return s.gameType == CustomGameType ? s.customGameType : s.gameType;
}

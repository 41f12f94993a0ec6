#include "gametab/game_settings.h"

#include "settings/password_vault.h"
#include "settings/settings_store.h"

#include <variant>

namespace {

// One value of the tab in section "General": its key (with its default), its member and, for a
// number, the range the tab accepts. The order is the order of the writes.
struct GameField {
    std::variant<TextKey, IntKey> key;
    std::variant<std::string GameSettings::*, int GameSettings::*, bool GameSettings::*> member;
    int minimum = 0;
    int maximum = 0;
    bool isPassword = false; // kept in its protected form
};

const GameField kGameFields[] = {
    {kHostName, &GameSettings::hostName},
    {kFragLimit, &GameSettings::fragLimit, 0, kMaxLimit},
    {kTimeLimit, &GameSettings::timeLimit, 0, kMaxLimit},
    {kMaxClientsKey, &GameSettings::maxClients, kMinClients, kMaxClients},
    {kServerMode, &GameSettings::serverMode, ServerChoice, ClientChoice},
    {kDedicated, &GameSettings::dedicated},
    {kUsePort, &GameSettings::usePort},
    {kPort, &GameSettings::port, 0, 65535},
    {kUsePassword, &GameSettings::usePassword},
    {kPassword, &GameSettings::password, 0, 0, true},
    {kGameType, &GameSettings::gameType, FreeForAll, CustomGameType},
    {kPureServer, &GameSettings::pureServer},
    {kPublicServer, &GameSettings::publicServer},
    {kCaptureLimit, &GameSettings::captureLimit, 0, kMaxLimit},
    {kBalanceTeams, &GameSettings::teamBalance},
    {kFriendlyFire, &GameSettings::friendlyFire},
    {kBotEnable, &GameSettings::bots},
    {kCheats, &GameSettings::cheats},
    {kCustomGameType, &GameSettings::customGameType, kMinCustomGameType, kMaxCustomGameType},
    {kRconPassword, &GameSettings::rconPassword, 0, 0, true},
};

} // namespace

GameSettings ReadGameSettings(const SettingsStore& store, std::string_view file,
                              const PasswordVault& vault)
{
    GameSettings s;
    for (const GameField& field : kGameFields) {
        if (auto* text = std::get_if<std::string GameSettings::*>(&field.member)) {
            std::string value = store.Get(InFile(std::get<TextKey>(field.key), file));
            s.*(*text) = field.isPassword ? vault.Reveal(value) : value;
            continue;
        }
        const IntKey key = InFile(std::get<IntKey>(field.key), file);
        int value = store.Get(key);
        if (auto* number = std::get_if<int GameSettings::*>(&field.member))
            s.*(*number) =
                value >= field.minimum && value <= field.maximum ? value : key.defaultValue;
        else
            s.*std::get<bool GameSettings::*>(field.member) = value != 0;
    }
    return s;
}

void WriteGameSettings(SettingsStore& store, std::string_view file, const GameSettings& s,
                       const PasswordVault& vault)
{
    for (const GameField& field : kGameFields) {
        if (auto* text = std::get_if<std::string GameSettings::*>(&field.member)) {
            const TextKey key = InFile(std::get<TextKey>(field.key), file);
            // Without a key to protect it with, the password is not stored at all rather than
            // in clear.
            store.Set(key, field.isPassword ? vault.Protect(s.*(*text)).value_or("") : s.*(*text));
            continue;
        }
        const IntKey key = InFile(std::get<IntKey>(field.key), file);
        if (auto* number = std::get_if<int GameSettings::*>(&field.member))
            store.Set(key, s.*(*number));
        else
            store.Set(key, s.*std::get<bool GameSettings::*>(field.member) ? 1 : 0);
    }
}

int EffectiveGameType(const GameSettings& s)
{
    return s.gameType == CustomGameType ? s.customGameType : s.gameType;
}

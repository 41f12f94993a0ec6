#include "settings/keys.h"

#include <array>

namespace {

constexpr DeclaredKey Declared(const TextKey& key)
{
    return {key, DeclaredKey::Kind::Text, key.defaultValue, 0};
}
constexpr DeclaredKey Declared(const IntKey& key)
{
    return {key, DeclaredKey::Kind::Int, "", key.defaultValue};
}
constexpr DeclaredKey Declared(const ContextKey& key)
{
    return {key, DeclaredKey::Kind::Context, "", 0};
}
constexpr DeclaredKey Declared(const ListKey& key)
{
    return {key, DeclaredKey::Kind::List, "", 0};
}

constexpr std::array kDeclared = {
    Declared(kMap),
    Declared(kExtraArgs),
    Declared(kExitOnLaunch),
    Declared(kSaveOnExit),
    Declared(kMod),
    Declared(kUseMapCycle),
    Declared(kHostName),
    Declared(kFragLimit),
    Declared(kTimeLimit),
    Declared(kMaxClientsKey),
    Declared(kServerMode),
    Declared(kDedicated),
    Declared(kUsePort),
    Declared(kPort),
    Declared(kUsePassword),
    Declared(kPassword),
    Declared(kGameType),
    Declared(kPureServer),
    Declared(kPublicServer),
    Declared(kCaptureLimit),
    Declared(kBalanceTeams),
    Declared(kFriendlyFire),
    Declared(kBotEnable),
    Declared(kCheats),
    Declared(kCustomGameType),
    Declared(kMapCycleCount),
    Declared(kMapCycleMapName),
    Declared(kMapCycleTimeLimit),
    Declared(kMapCycleLimit),
    Declared(kDelAllMapFiles),
    Declared(kScanPak),
    Declared(kPureConf),
    Declared(kAutoPromptCycle),
    Declared(kDeleteToTrash),
    Declared(kGameExe),
    Declared(kServerExe),
    Declared(kMasterServer),
    Declared(kBrowserMasters),
    Declared(kBrowserGameMaster),
    Declared(kHomePath),
    Declared(kIncAutoexecCommands),
    Declared(kAutoExecNewConfig),
    Declared(kCfgEditType),
    Declared(kCfgEditProgram),
    Declared(kTabSortOrder),
    Declared(kRegisterProfiles),
    Declared(kRegisterMaps),
    Declared(kLastFolderProfiles),
    Declared(kLastFolderExports),
    Declared(kGamePath),
    Declared(kFirstGamePath),
    Declared(kExtraArgsHistory),
    Declared(kHostNameHistory),
    Declared(kServerAddresses),
    Declared(kServerNames),
    Declared(kPluginApproval),
    Declared(kWindowTitle),
    Declared(kAboutText),
    Declared(kLinkText),
    Declared(kLinkUrl),
    Declared(kCustomText),
};

} // namespace

std::string NumberedKeyName(const KeyPlace& pattern, size_t n)
{
    return std::string(pattern.prefix()) + std::to_string(n) + std::string(pattern.suffix());
}

std::span<const DeclaredKey> DeclaredKeys()
{
    return kDeclared;
}

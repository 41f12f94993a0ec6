#pragma once

#include <span>
#include <string>
#include <string_view>

// Every key of the launcher's settings files, each declared once with its file, section and,
// where one default serves every reader, that default. The store's Get and Set take these
// (settings_store.h). docs/settings.md describes each of them; a test keeps the two in step
// and another finds key names spelled anywhere else in the sources.

// The files and their sections.
inline constexpr std::string_view kSettingsFile = "Kroveth.ini"; // or a profile (.kvp)
inline constexpr std::string_view kPermanentSettingsFile = "KrovethPerm.ini";
inline constexpr std::string_view kCustomisationFile = "Kroveth.dat";
inline constexpr std::string_view kApplicationFile = ""; // the store's application file
inline constexpr std::string_view kSettingsSection = "Settings";
inline constexpr std::string_view kGameSection = "General";
inline constexpr std::string_view kMapCycleSection = "MapCycle";
inline constexpr std::string_view kOptionsSection = "Options";
inline constexpr std::string_view kAddressBookSection = "AddressBook";
inline constexpr std::string_view kPluginApprovalSection = "Plugins";
inline constexpr std::string_view kCustomisationSection = "Settings";

// Where a key is kept. A name may be a pattern: "<n>" (or another "<...>") stands for the part
// a reader fills in, and Named() gives the key of one such name.
struct KeyPlace {
    std::string_view name;
    std::string_view section;
    std::string_view file;

    // The fixed text before and after the pattern's "<...>" part (the whole name and nothing
    // when it has none).
    constexpr std::string_view prefix() const { return name.substr(0, name.find('<')); }
    constexpr std::string_view suffix() const
    {
        size_t end = name.find('>');
        return end == std::string_view::npos ? std::string_view() : name.substr(end + 1);
    }
};

// A declaration's copy for another file (a profile instead of "Kroveth.ini") or, for a pattern,
// for the name of one key; the name's text must outlive the copy.
template <class Key> constexpr Key InFile(Key key, std::string_view file)
{
    key.file = file;
    return key;
}
template <class Key> constexpr Key Named(Key key, std::string_view name)
{
    key.name = name;
    return key;
}

// A text value with the default every reader uses.
struct TextKey : KeyPlace {
    std::string_view defaultValue;
};
// A number (or a 0/1 flag) with the default every reader uses.
struct IntKey : KeyPlace {
    int defaultValue;
};
// A text value whose default each reader works out (the game's master server, say).
struct ContextKey : KeyPlace {};
// A persistent list: key "<name>Count" and keys "<name>0", "<name>1", ...
struct ListKey : KeyPlace {};

// The key "<n>" of a numbered pattern stands for.
std::string NumberedKeyName(const KeyPlace& pattern, size_t n);

// ---- Kroveth.ini (or a profile), section "Settings": the main window ---------------------------
inline constexpr TextKey kMap{{"Map", kSettingsSection, kSettingsFile}, ""};
inline constexpr TextKey kExtraArgs{{"AddCom", kSettingsSection, kSettingsFile}, ""};
inline constexpr IntKey kExitOnLaunch{{"Close On Launch", kSettingsSection, kSettingsFile}, 1};
inline constexpr IntKey kSaveOnExit{{"Save On Exit", kSettingsSection, kSettingsFile}, 1};
inline constexpr TextKey kMod{{"Mod", kSettingsSection, kSettingsFile}, ""};
inline constexpr IntKey kUseMapCycle{{"Cycle", kSettingsSection, kSettingsFile}, 0};

// ---- Kroveth.ini (or a profile), section "General": the game tab -------------------------------
inline constexpr TextKey kHostName{{"HostName", kGameSection, kSettingsFile}, "Unnamed KroServer"};
inline constexpr IntKey kFragLimit{{"FragLimit", kGameSection, kSettingsFile}, 0};
inline constexpr IntKey kTimeLimit{{"TimeLimit", kGameSection, kSettingsFile}, 0};
inline constexpr IntKey kMaxClientsKey{{"MaxClients", kGameSection, kSettingsFile}, 8};
inline constexpr IntKey kServerMode{{"ServerMode", kGameSection, kSettingsFile}, 0}; // server
inline constexpr IntKey kDedicated{{"Dedicated", kGameSection, kSettingsFile}, 0};
inline constexpr IntKey kUsePort{{"UsePort", kGameSection, kSettingsFile}, 0};
inline constexpr IntKey kPort{{"Port", kGameSection, kSettingsFile}, 27960};
inline constexpr IntKey kUsePassword{{"UsePassword", kGameSection, kSettingsFile}, 0};
inline constexpr TextKey kPassword{{"Password", kGameSection, kSettingsFile}, ""};
inline constexpr IntKey kGameType{{"GameType", kGameSection, kSettingsFile}, 0}; // free for all
inline constexpr IntKey kPureServer{{"PureServer", kGameSection, kSettingsFile}, 1};
inline constexpr IntKey kPublicServer{{"PublicServer", kGameSection, kSettingsFile}, 0};
inline constexpr IntKey kCaptureLimit{{"CaptureLimit", kGameSection, kSettingsFile}, 8};
inline constexpr IntKey kBalanceTeams{{"Balance Teams", kGameSection, kSettingsFile}, 0};
inline constexpr IntKey kFriendlyFire{{"Friendly Fire", kGameSection, kSettingsFile}, 1};
inline constexpr IntKey kBotEnable{{"Bot Enable", kGameSection, kSettingsFile}, 1};
inline constexpr IntKey kCheats{{"Cheats", kGameSection, kSettingsFile}, 0};
inline constexpr IntKey kCustomGameType{{"Custom GameType", kGameSection, kSettingsFile}, 5};

// ---- Kroveth.ini (or a profile), section "MapCycle" --------------------------------------------
inline constexpr IntKey kMapCycleCount{{"MapCycleCount", kMapCycleSection, kSettingsFile}, 0};
inline constexpr TextKey kMapCycleMapName{{"MAP<n>NAME", kMapCycleSection, kSettingsFile}, ""};
inline constexpr IntKey kMapCycleTimeLimit{{"MAP<n>TIME", kMapCycleSection, kSettingsFile}, -1};
inline constexpr IntKey kMapCycleLimit{{"MAP<n>FRAG", kMapCycleSection, kSettingsFile}, -1};

// ---- KrovethPerm.ini, section "Options" --------------------------------------------------------
inline constexpr IntKey kDelAllMapFiles{{"DelAllMapFiles", kOptionsSection, kPermanentSettingsFile},
                                        1};
inline constexpr IntKey kScanPak{{"ScanPak", kOptionsSection, kPermanentSettingsFile}, 1};
inline constexpr IntKey kPureConf{{"PureConf", kOptionsSection, kPermanentSettingsFile}, 1};
inline constexpr IntKey kAutoPromptCycle{
    {"AutoPromptCycle", kOptionsSection, kPermanentSettingsFile}, 1};
inline constexpr IntKey kDeleteToTrash{{"DeleteToTrash", kOptionsSection, kPermanentSettingsFile},
                                       1};
inline constexpr TextKey kGameExe{{"GameExe", kOptionsSection, kPermanentSettingsFile},
                                  "quake3.exe"};
inline constexpr TextKey kServerExe{{"ServerExe", kOptionsSection, kPermanentSettingsFile}, ""};
// The default is the master server of the game found in the game folder.
inline constexpr ContextKey kMasterServer{
    {"MasterServer", kOptionsSection, kPermanentSettingsFile}};
// Masters the server browser asks besides the game's own and MasterServer.
inline constexpr TextKey kBrowserMasters{
    {"BrowserMasters", kOptionsSection, kPermanentSettingsFile}, ""};
// 0: the server browser leaves out the game's own master (a LAN, a test) and asks only
// MasterServer and BrowserMasters.
inline constexpr IntKey kBrowserGameMaster{
    {"BrowserGameMaster", kOptionsSection, kPermanentSettingsFile}, 1};
inline constexpr TextKey kHomePath{{"HomePath", kOptionsSection, kPermanentSettingsFile}, ""};
inline constexpr IntKey kIncAutoexecCommands{
    {"IncAutoexecCommands", kOptionsSection, kPermanentSettingsFile}, 0};
inline constexpr IntKey kAutoExecNewConfig{
    {"AutoExecNewConfig", kOptionsSection, kPermanentSettingsFile}, 1};
inline constexpr IntKey kCfgEditType{{"CfgEditType", kOptionsSection, kPermanentSettingsFile}, 0};
inline constexpr TextKey kCfgEditProgram{
    {"CfgEditProgram", kOptionsSection, kPermanentSettingsFile}, ""};
inline constexpr IntKey kTabSortOrder{{"TabSortOrder", kOptionsSection, kPermanentSettingsFile}, 0};
inline constexpr IntKey kRegisterProfiles{
    {"RegFileType .kvp", kOptionsSection, kPermanentSettingsFile}, 1};
inline constexpr IntKey kRegisterMaps{{"RegFileType .bsp", kOptionsSection, kPermanentSettingsFile},
                                      1};
inline constexpr TextKey kLastFolderProfiles{
    {"LastFolderProfiles", kOptionsSection, kPermanentSettingsFile}, ""};
inline constexpr TextKey kLastFolderExports{
    {"LastFolderExports", kOptionsSection, kPermanentSettingsFile}, ""};
// The game folder; its default is the older place below, kept in the application file.
inline constexpr ContextKey kGamePath{{"Q3Path", kOptionsSection, kPermanentSettingsFile}};
inline constexpr TextKey kFirstGamePath{{"Q3Path", kSettingsSection, kApplicationFile},
                                        "/usr/local/games/quake3/"};

// ---- KrovethPerm.ini: histories, the address book, the plug-in approvals -----------------------
inline constexpr ListKey kExtraArgsHistory{{"AddCom", kSettingsSection, kPermanentSettingsFile}};
inline constexpr ListKey kHostNameHistory{{"HostName", kGameSection, kPermanentSettingsFile}};
inline constexpr ListKey kServerAddresses{
    {"ServerAddress", kAddressBookSection, kPermanentSettingsFile}};
inline constexpr ListKey kServerNames{{"ServerName", kAddressBookSection, kPermanentSettingsFile}};
// "allow:" or "deny:" and the plug-in's hash, under a key made of the plug-in's path.
inline constexpr TextKey kPluginApproval{
    {"<plug-in path>", kPluginApprovalSection, kPermanentSettingsFile}, ""};

// ---- Kroveth.dat, section "Settings": a customised build's texts -------------------------------
inline constexpr TextKey kWindowTitle{{"WindowTitle", kCustomisationSection, kCustomisationFile},
                                      ""};
inline constexpr TextKey kAboutText{{"AboutText", kCustomisationSection, kCustomisationFile}, ""};
inline constexpr TextKey kLinkText{{"LinkText", kCustomisationSection, kCustomisationFile}, ""};
inline constexpr TextKey kLinkUrl{{"LinkURL", kCustomisationSection, kCustomisationFile}, ""};
inline constexpr TextKey kCustomText{{"CustomText", kCustomisationSection, kCustomisationFile}, ""};

// Every declaration above, for the checks that keep the documentation and the sources in step.
struct DeclaredKey {
    enum class Kind { Text, Int, Context, List };
    KeyPlace place;
    Kind kind;
    std::string_view textDefault;
    int intDefault;
};
std::span<const DeclaredKey> DeclaredKeys();

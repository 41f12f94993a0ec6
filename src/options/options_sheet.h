#pragma once

#include "platform/desktop.h"

#include <functional>
#include <string>
#include <vector>

class Dialog;
class SettingsStore;

// What the options sheet acts on outside its own options.
struct OptionsActions {
    // The General page's two clear buttons (after their confirmation): empty the list of the
    // "&General" tab's host-name box, or of the main window's extra-arguments box, keeping the
    // text in the box. They act at once, whatever the sheet's result.
    std::function<void()> clearHostNameHistory;
    std::function<void()> clearCommandLineHistory;
    // The game folder, where the standard commands ("KroAutoInc.kcg") live and where a program
    // option's bare name is looked for.
    std::string gameFolder;
    // The master server a public server of this game announces itself to when the option is
    // not set (it differs between Quake3 and OpenArena).
    std::string defaultMasterServer = "master.ioquake3.org";
    // The plug-in files the launcher finds at start-up (FindPluginFiles), relative to the
    // current directory, the game folder. The Plugin page lists them with the player's decision
    // about each; without it the list is empty.
    std::function<std::vector<std::string>()> findPluginFiles{};
};

// "Kroveth Options": the General, Config and Plugin pages, run modally and owned by `owner`
// (template IDD_OPTIONS_SHEET of options/options_ids.h; its pages are created as their tabs are
// first shown). On OK each page that was shown saves its options ("Options" of
// "KrovethPerm.ini", the decisions about plug-ins in its section "Plugins", and the standard
// commands); true then, and the caller finds the game folder again. A game or server program
// that cannot be stored or does not name a program that can be run, or a master server that
// cannot be stored, is refused on OK, the sheet staying open. Cancel or closing the sheet writes
// nothing.
bool ShowOptions(Desktop& desktop, SettingsStore& settings, Dialog* owner,
                 const OptionsActions& actions);

// The file chooser the sheet asks for a program with (the game's, the server's): every file is
// offered, as programs have no extension here; it opens in `folder`.
FileChoice ProgramFileChoice(std::string title, std::string folder);

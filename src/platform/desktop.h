#pragma once

#include "platform/process.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Dialog;
class Menu;
class QPoint;
class QWidget;

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

struct FileFilter {
    std::string description; // "Kroveth Profile (*.kvp)"
    std::string pattern;     // "*.kvp"
};

// What a file chooser asks for.
struct FileChoice {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::string initialName;      // offered at first
    std::string initialFolder;    // where the chooser opens when it is a folder
    std::string defaultExtension; // without its dot; added to a saved name typed without one
    std::vector<FileFilter> filters;
    bool confirmOverwrite = false; // a save asks before it replaces a file
};

struct ChosenFile {
    std::string path;
    size_t filter = 0; // index of the filter in use when the choice was made
};

// Everything that waits for a person or reaches outside the process goes through here: message
// boxes, menus, modal dialogs, the system's file opener and the beep. The launcher uses the real
// one (QtDesktop); tests install a scripted one that answers in order and fails on anything it
// was not told to expect, so whole flows run headless.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int messageBox(const Dialog* owner, std::string_view text, std::string_view caption,
                           MessageIcon icon, MessageButtons buttons) = 0;
    // Shows the menu with its top-left corner (or, right-aligned, its top-right corner) at a
    // screen position; returns the chosen command id, 0 when the menu was dismissed.
    virtual int trackMenu(const Menu& menu, QWidget* owner, const QPoint& at,
                          bool rightAligned) = 0;
    // Runs a dialog modally and returns the id that ended it.
    virtual int runModal(Dialog& dialog) = 0;
    // A folder chosen by the person, as a full path without a trailing slash; nothing when
    // the question was cancelled. The chooser opens in `initialFolder` when that is a folder,
    // else in the home folder.
    virtual std::optional<std::string> chooseFolder(const Dialog* owner, std::string_view title,
                                                    std::string_view initialFolder = {}) = 0;
    virtual std::optional<ChosenFile> chooseFile(const Dialog* owner, const FileChoice& choice) = 0;
    // Starts a program detached (the game, an editor).
    virtual platform::StartResult startProcess(const platform::ProcessSpec& spec) = 0;
    // Opens a file, folder or URL with the user's default application.
    virtual bool openWithSystem(std::string_view pathOrUrl) = 0;
    virtual void beep() = 0;

    // While the session ends (logout, shutdown, a signal) nobody is there to answer: message
    // boxes are not shown and count as cancelled.
    bool unattended = false;
};

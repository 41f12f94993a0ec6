#pragma once

#include <string>
#include <vector>

class ComboBox;
class CTextPromptDlg;
class Desktop;
class Dialog;
class SettingsStore;

// Where the file kinds work and whom they tell: the game folder (absolute), the base folder's
// name ("BASEQ3"), the options, the Desktop for their questions and messages, the window that
// owns them, and the engine's home folders (absolute; none for a game folder that holds
// everything), whose files the game uses before the game folder's.
struct GameFolderContext {
    std::string gamePath;
    std::string baseDir;
    const SettingsStore* settings = nullptr;
    Desktop* desktop = nullptr;
    Dialog* owner = nullptr;
    std::vector<std::string> homes;
    bool useTrash = false; // deleted files go to the desktop's trash where there is one
    // The threads the archives' directories are read on; 0: as many as suit the machine.
    unsigned archiveThreads = 0;
};

// One kind of game file: the subfolder of a game directory it lies in and its extension, with
// the operations on such files. Kinds are short-lived: a handler makes one, uses it, drops it.
class CGameFileKind {
public:
    CGameFileKind(GameFolderContext context, std::string subfolder, std::string extension);

    virtual bool Rename(const std::string& oldPath, const std::string& newPath);
    // Asks for a new name and renames; true also when the player cancels or keeps the name.
    // `name` comes back with its extension (and, renamed, as the new name).
    virtual bool PromptRename(std::string& name, const std::string& gameDir);
    virtual bool Delete(const std::string& name, const std::string& gameDir);
    // Lists the files of this kind in a game directory of the game folder and adds them to the box.
    virtual void FillCombo(ComboBox& combo, const std::string& gameDir, bool stripExtension,
                           bool reset);
    // The files of this kind in the subfolder of a game directory below `root` (the game folder
    // when empty, or a home): every spelling of the directory and the subfolder on disk is read
    // (an empty "Maps" beside "maps" hides nothing), a name in two of them listed once.
    virtual void List(std::vector<std::string>& out, const std::string& root,
                      const std::string& gameDir, bool stripExtension, bool clear);
    virtual ~CGameFileKind() = default;
    // The existing file of this kind for a name: in the base folder, else in the mod (each in
    // the homes first, then in the game folder; in any spelling of the folders, the engine's
    // first); empty.
    virtual std::string FindPath(const std::string& name, const std::string& gameDir);
    virtual void SetEmptyNameMessages(CTextPromptDlg& prompt);
    // Deletes one file, only inside the game folder or a home folder (a link is deleted, not
    // its target).
    virtual bool RemoveFile(const std::string& path);
    virtual void AddExtension(std::string& name);
    // The trash a deleted file of this path goes to; empty: it is deleted.
    std::string TrashFor(const std::string& path) const;
    // After a rename: the kind's other files of the old name follow (nothing by default).
    virtual void RenameCompanions(const std::string&, const std::string&) {}

    // The files of this kind in a game directory (`gameDir`: the base folder's or a mod's name)
    // of the game folder and of each home: the game folder's as List gives them, then what each
    // home adds. A home's copy of a file listed before (the same name in any case) is not
    // listed again. A game dir that is not a plain name is looked up in the game folder only.
    // The base folder is looked for in the engine's spelling first ("baseq3").
    std::vector<std::string> ListInGame(const std::string& gameDir, bool stripExtension);

    std::string m_strSubfolder;
    std::string m_strExtension;

protected:
    int message(const std::string& text, const std::string& caption, bool withOwner);

    GameFolderContext m_context;
    bool m_bReported = false; // RemoveFile has told the player why nothing was deleted
};

class CMapFileKind : public CGameFileKind {
public:
    explicit CMapFileKind(GameFolderContext context);
    // Also deletes the map's companion files (q3dm1.aas...) when the option says so.
    bool Delete(const std::string& name, const std::string& gameDir) override;
    void SetEmptyNameMessages(CTextPromptDlg& prompt) override;
    void RenameCompanions(const std::string& oldPath, const std::string& newPath) override;
};

// Demos end in ".dm3" or in ".dm_" and the protocol number the game records with (".dm_68",
// ".dm_71"); ".dm3" is the extension a name without one gets.
class CDemoFileKind : public CGameFileKind {
public:
    explicit CDemoFileKind(GameFolderContext context);
    // A new name given without a demo's extension takes the one of the demo being renamed, so
    // the demo stays playable by the engine that recorded it.
    bool PromptRename(std::string& name, const std::string& gameDir) override;
    void List(std::vector<std::string>& out, const std::string& root, const std::string& gameDir,
              bool stripExtension, bool clear) override;
    void SetEmptyNameMessages(CTextPromptDlg& prompt) override;
    // A name that already ends in a demo's extension keeps it.
    void AddExtension(std::string& name) override;
};

class CPakFileKind : public CGameFileKind {
public:
    explicit CPakFileKind(GameFolderContext context);
    // The maps inside the .pk3 archives of a game directory below `root` (as List reads it),
    // without their folder inside the archive. A name that cannot be a map (a quote, a control
    // character, a separator) is not offered.
    void ListMaps(std::vector<std::string>& out, const std::string& root,
                  const std::string& gameDir);
    void FillComboWithMaps(ComboBox& combo, const std::string& gameDir);
    // The archived maps of a game directory in the game folder and in each home, merged as
    // ListInGame merges files.
    std::vector<std::string> ListMapsInGame(const std::string& gameDir);
};

class CConfigFileKind : public CGameFileKind {
public:
    explicit CConfigFileKind(GameFolderContext context);
    // Asks for a new config's name (proposing one that no folder of the game dir holds yet),
    // creates it in `folder` (absolute) with a header and, when the option says so, the
    // standard commands, opens it, and offers to run it from the autoexec.cfg the engine runs
    // for that game dir (a home's before the game folder's). `modName` is the mod folder's own
    // name when the folder is a mod's, else empty. A name that a folder of the game dir holds
    // already is refused: the engine would run only the copy it finds first.
    void CreateConfig(const std::string& folder, bool inBaseDir, const std::string& modName);

private:
    // The game dir's folders in the order the engine reads them (each home's, then the game
    // folder's; on disk), with `folder` first when it is none of them.
    std::vector<std::string> GameDirFolders(const std::string& folder,
                                            const std::string& gameDir) const;
};

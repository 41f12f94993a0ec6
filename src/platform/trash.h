#pragma once

#include <string>

// The desktop's trash, as file managers use it (the freedesktop trash): a deleted file is moved
// into <trash>/files and described by <trash>/info/<name>.trashinfo (its former path and the
// time), so the player can restore it from the file manager.
namespace platform {

// The home trash ($XDG_DATA_HOME/Trash, ~/.local/share/Trash) when `path` lies on the same file
// system as it (a move into it is then a rename); empty otherwise, or without a home.
std::string HomeTrashFor(const std::string& path, const char* xdgDataHome, const char* home);

// Moves the entry `name` of the open folder `folderFd` (which is `absolutePath`'s folder) into
// the trash: the info file first, created without replacing any, then the rename. False, with
// nothing moved and no info left behind, when either step fails.
bool MoveToTrash(int folderFd, const std::string& name, const std::string& absolutePath,
                 const std::string& trash);

} // namespace platform

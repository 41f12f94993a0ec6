#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every file-system access of the launcher resolves its path here first. Paths arrive written
// the Windows way ("BASEQ3\\Maps\\q3dm1.bsp") or the Linux way (from file dialogs, the command
// line); both separators are accepted, and each segment is matched on disk without regard to
// case, because the game and its players name files that way.
namespace platform {

// The path of what is on disk: '\' becomes '/', and each segment takes the exact name when it
// exists, else the one case-insensitive match (the first in byte order when several differ only
// in case). Segments below a missing one stay as given.
std::string resolvePath(std::string_view path);

// Opens a file (open(2) flags) by its path as resolvePath finds it; the exact name is tried
// first, so the common case costs one system call. -1 when it cannot be opened.
int openResolved(std::string_view path, int flags);

// The absolute path of what `path` names on disk: resolvePath's result, with the current
// directory in front when it is relative (the current directory itself for "" or ".").
std::string absolutePathOnDisk(std::string_view path);

// A path as a Linux user reads it: forward slashes only.
std::string displayPath(std::string_view path);

bool pathExists(std::string_view path);  // a file or a folder, links followed
bool isDirectory(std::string_view path); // links followed

struct DirEntry {
    std::string name;
    bool isDirectory = false;
};
// The entries of a folder in byte order, without "." and "..". Empty when it cannot be read.
std::vector<DirEntry> listDirectory(std::string_view folder);

// One operation (the start-up, a refresh of the lists) reads the same folders several times:
// the base folder for its configs, its maps subfolder, its archives and its plug-ins, the game
// folder for each path resolved in it. While a ListingScope lives on a thread, every folder that
// thread reads (listDirectory, listFolderVariants, findInFolderVariants and the case-insensitive
// lookups of resolvePath) is read from disk once and served from memory after that; when the
// outermost scope ends the listings are dropped, so no operation sees another's. A folder is
// known by the path it was read under: a relative one stops meaning the same after a change of
// the current directory, which drops them too. Outside a scope nothing is kept.
class ListingScope {
public:
    ListingScope();
    ~ListingScope();
    ListingScope(const ListingScope&) = delete;
    ListingScope& operator=(const ListingScope&) = delete;
};
// Drops this thread's kept listings. Everything that creates, renames or deletes files calls
// it, so that a listing never outlives a change made inside a scope.
void forgetListings();

// A folder of the game may lie on disk in several spellings that differ only in case: an
// archive made on Windows leaves an empty "Maps" beside "maps", or "BaseQ3" beside "baseq3".
// `relative` (a path below `root`, with either separator) names all of them: each of its
// segments in every spelling on disk, "." and ".." as they are. `root` is found as resolvePath
// finds it; "" is the current folder. The spellings are preferred in this order: each segment
// as given first, then its other spellings in byte order, an earlier segment weighing more.
// Only the few most preferred spellings of a path are looked into, so that folders made to be
// endless case twins of each other cannot make a listing read thousands of them.
struct VariantEntry {
    std::string name;
    bool isDirectory = false;
    std::string folder; // the spelling of the folder that holds it, as on disk
};
// The entries of every spelling of the folder, in byte order of their names, without "." and
// "..": a name that several spellings hold is listed once, from the most preferred of them.
// Each folder on the way is read once.
std::vector<VariantEntry> listFolderVariants(std::string_view root, std::string_view relative);
// The path on disk of the most preferred spelling of `relative` below `root` that exists (links
// followed); its last segment too is matched without case. Empty when no spelling exists.
std::string findInFolderVariants(std::string_view root, std::string_view relative);

// Creates the folder and its missing parents; true when it exists afterwards.
bool makeDirectories(std::string_view folder);

std::string currentDirectory();
bool changeDirectory(std::string_view folder);

// An XDG base folder: the variable's value when it is an absolute path (empty or relative values
// are ignored, as the XDG rules ask), else `fallback` below `home`; empty when there is no home
// either.
std::string xdgBaseFolder(const char* value, const char* home, std::string_view fallback);

// Whether the path names a regular file (links followed) that may be run.
bool isExecutableFile(const std::string& path);

// The canonical path (every link, "." and ".." resolved) of something that exists; empty
// otherwise.
std::string canonicalPath(const std::string& path);

// The absolute folders of a PATH-like value (':' separated), in order. Empty and relative
// entries are left out: they would change meaning with the current directory, which the
// launcher moves to the game folder.
std::vector<std::string> absoluteFolders(std::string_view pathVariable);

// The folder bare settings-file names live in: $XDG_CONFIG_HOME/Kroveth, else
// $HOME/.config/Kroveth. Empty or relative XDG values are ignored, as the XDG rules ask.
std::string settingsDirectoryFor(const char* xdgConfigHome, const char* home);
std::string settingsDirectory();

// The running executable's full path; empty when the system cannot tell.
std::string executablePath();
// The running executable's file name without folder and extension ("kroveth").
std::string executableBaseName();

} // namespace platform

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole content of a file, or nothing when it cannot be read (missing, a folder, no rights).
std::optional<std::string> readFile(std::string_view path);

// Replaces a file's content so that it is either all old or all new. Writing in place would
// leave half a file behind after a crash or on a full disk; instead the new content goes to a
// temporary file in the same folder, is flushed to disk and renamed over the old one. The old
// file's permissions are kept; with a `mode` (a file that may hold a password: 0600) the new
// file gets that mode. False when the old content is still in place.
//
// This is for files written into folders that come from outside (the game's and the engine's
// folders, exports): a symbolic link there is replaced by the new file itself, never written
// through (an unpacked mod could point it at any file of the player's), and an existing file
// that the player could not open for writing, or that is no regular file, is left alone.
bool replaceFile(std::string_view path, std::string_view content, int mode = -1);

// The same for the launcher's own files (its settings folder, its desktop files): a file that
// is a symbolic link stays one, and the write goes through to the link's target.
bool replaceFileThroughLink(std::string_view path, std::string_view content, int mode = -1);

// Writes all of `data` to an open file, going on after interrupted or partial writes.
bool writeAll(int fd, std::string_view data);

} // namespace platform

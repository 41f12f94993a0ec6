#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole content of a file, or nothing when it cannot be read (missing, a folder, no rights).
std::optional<std::string> readFile(std::string_view path);

// Replaces a file's content so that it is either all old or all new. Writing in place would
// leave half a file behind after a crash or on a full disk; instead the new content goes to a
// temporary file in the same folder, is flushed to disk and renamed over the old one. A file
// that is a symbolic link stays one: the write goes through to the link's target. The old
// file's permissions are kept. False when the old content is still in place.
// With a `mode` (a file that may hold a password: 0600) the new file gets that mode.
bool replaceFile(std::string_view path, std::string_view content, int mode = -1);

// Writes all of `data` to an open file, going on after interrupted or partial writes.
bool writeAll(int fd, std::string_view data);

} // namespace platform

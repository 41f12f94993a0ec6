#pragma once

#include <optional>
#include <string>
#include <vector>

// The names minizip's directory walk gives for an archive: open, go to the first entry, read
// each name through a 256-byte buffer (cut to 255 bytes), go to the next until the walk ends.
// The reference every faster reader is measured and checked against.
std::vector<std::string> minizipNames(const std::string& path);

// An entry's bytes as minizip's reader gives them (located by its exact name, opened, read
// whole, closed with its CRC check); nothing when any step fails or fewer bytes than the
// directory declares come out.
std::optional<std::string> minizipEntry(const std::string& path, const std::string& name);

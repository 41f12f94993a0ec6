#pragma once

#include <string>
#include <vector>

// The names minizip's directory walk gives for an archive: open, go to the first entry, read
// each name through a 256-byte buffer (cut to 255 bytes), go to the next until the walk ends.
// The reference every faster reader is measured and checked against.
std::vector<std::string> minizipNames(const std::string& path);

#pragma once

#include <string>

// Replaces each pair of spaces by one, in one left-to-right pass (so four spaces become two),
// the way the command line is tidied before the game sees it.
std::string CollapseDoubleSpaces(const std::string& text);

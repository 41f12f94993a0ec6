#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reading desktop entries and mimeapps.list as a desktop does, to check what the launcher wrote.

// The value of a key in a key file (a desktop entry, mimeapps.list), as written.
std::string KeyFileValue(const std::string& text, const std::string& section,
                         const std::string& key);

// The argv a desktop runs for an Exec value and one file: the value is unescaped as a key-file
// string, split into arguments (double quotes group, and inside them \" \` \$ \\ stand for the
// character), then %f becomes the file and %% a percent sign.
std::vector<std::string> SplitExec(std::string_view exec, const std::string& file);

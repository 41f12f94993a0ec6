#pragma once

#include <cstddef>
#include <string>

// A settings file the size a launcher's grows to after years of use: 2,000 CR LF lines over
// several sections (options, game set-ups, server and map lists, history), with comments and
// blank lines between them.
struct SettingsFixture {
    std::string fileName; // bare name, inside the settings folder
    std::string path;
    size_t lines = 0;
    size_t bytes = 0;
    // A key a few lines before the end of the file, and the value it holds.
    std::string readSection, readKey, readValue;
    size_t readLine = 0; // counted from 1
    // The key the write benchmark changes, in the same last section.
    std::string writeSection, writeKey;
};

SettingsFixture writeSettingsFixture(const std::string& settingsFolder);

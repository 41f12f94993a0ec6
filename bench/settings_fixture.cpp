/*
 * Builds one large INI text in memory, writes it to disk in a single call and returns a
 * description of it. The content comes from index arithmetic over fixed tables, so every run
 * yields the same bytes. The running line count drives both the padding to a fixed length and the
 * recorded position of the key to read, so all text has to pass through the line writer.
 */
#include "settings_fixture.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

constexpr size_t kLines = 2000;

const char* const kMaps[] = {"q3dm1",        "q3dm6",  "q3dm13",    "q3dm17",
                             "q3tourney2",   "q3ctf1", "q3ctf4",    "pro-q3dm6",
                             "ztn3tourney1", "cpm22",  "hub3aeroq3"};
const char* const kGames[] = {"baseq3", "missionpack", "cpma",      "osp",
                              "defrag", "q3ut4",       "threewave", "excessiveplus"};

class Writer {
public:
    // `text` must hold no line break of its own, or `m_lines` falls behind the real count.
    void line(const std::string& text) { m_text += text + "\r\n", ++m_lines; }
    void key(const std::string& key, const std::string& value) { line(key + "=" + value); }
    size_t lines() const { return m_lines; }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    size_t m_lines = 0;
};

// Patterns may use fewer than three `%u`, since printf ignores surplus arguments; a result over
// 255 characters is cut.
std::string format(const char* pattern, unsigned a, unsigned b = 0, unsigned c = 0)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

} // namespace

SettingsFixture writeSettingsFixture(const std::string& settingsFolder)
{
    Writer w;
    w.line("; Kroveth settings");
    w.line("");
    w.line("[Options]");
    w.key("PlayerName", "^1Krov^7eth");
    w.key("GameFolder", "/home/player/.q3a");
    w.key("Executable", "/usr/games/quake3");
    w.key("Resolution", "1920x1080");
    w.key("Fullscreen", "1");
    w.key("WindowGeometry", "\"120 80 1280 860\"");
    w.key("LastGame", "baseq3");
    w.key("Language", "en");
    // Column widths of the launcher's list views.
    const char* const lists[] = {"MapList", "ServerList", "PlayerList", "DemoList", "ModList"};
    // 5 lists of 16 columns: i = 17 gives ServerListColumn1Width=89, as 60 + 629 % 200 is 89.
    for (unsigned i = 0; i < 80; ++i)
        w.key(lists[i / 16] + format("Column%uWidth", i % 16), format("%u", 60 + (i * 37) % 200));
    w.line("");

    // One section per game set-up, each with its command line and recent maps.
    for (unsigned g = 0; g < 8; ++g) {
        w.line(std::string("[Game_") + kGames[g] + "]");
        w.key("Folder", kGames[g]);
        w.key("CommandLine", std::string("+set fs_game ") + kGames[g] +
                                 format(" +set com_hunkmegs %u +set r_mode -1", 64 + g * 32));
        w.key("Arguments", "\"+set r_customwidth 1920 +set r_customheight 1080\"");
        w.line("; maps last played with this game");
        // The start shifts by 7 per game, so the lists differ: g = 1, i = 5 picks index 12 % 11 =
        // 1, q3dm6.
        for (unsigned i = 0; i < 60; ++i)
            w.key(format("Map%u", i), kMaps[(g * 7 + i) % 11]);
        w.key("MapCount", "60");
        w.line("");
    }

    // Server favourites and the address book: the bulk of the file.
    w.line("[Servers]");
    // Dividing by 250 keeps both octets in range: i = 699 gives 2 and 199, with port 27963.
    for (unsigned i = 0; i < 700; ++i)
        w.key(format("Server%u", i),
              format("198.51.%u.%u:", i / 250, i % 250) + format("%u", 27960 + i % 8));
    w.key("ServerCount", "700");
    w.line("");
    w.line("[ServerNames]");
    for (unsigned i = 0; i < 500; ++i)
        w.key(format("Name%u", i), format("\"^3Clan %u ^7| %u-player FFA\"", i, 8 + i % 9));
    w.line("");

    // History comes last; pad it so the file holds exactly kLines lines.
    w.line("[History]");
    SettingsFixture fixture;
    fixture.readSection = fixture.writeSection = "History";
    std::vector<std::string> tail = {"LastConnect=198.51.0.17:27963", "LastMap=q3dm17",
                                     "LastDemo=demos/kv-final-2024.dm_68", "LastRun=1717171717"};
    // The 2 stands for the closing comment and blank line. Filling stops at 1994 lines; 4 tail
    // lines and those 2 make 2000. Should the sections above outgrow 1994, nothing is padded and
    // the total overshoots.
    for (unsigned i = 0; w.lines() + tail.size() + 2 < kLines; ++i)
        w.key(format("Command%u", i),
              format("\"+connect 198.51.%u.%u +set name Krov%u\"", i % 3, i % 250, i));
    for (const std::string& line : tail) {
        if (line.rfind("LastDemo=", 0) == 0)
            fixture.readLine = w.lines() + 1;
        w.line(line);
    }
    w.line("; end");
    w.line("");
    fixture.readKey = "LastDemo";
    // Must stay equal to the LastDemo value in `tail`.
    fixture.readValue = "demos/kv-final-2024.dm_68";
    fixture.writeKey = "LastMap";

    fixture.fileName = "KrovethBench.ini";
    fixture.path = settingsFolder + "/" + fixture.fileName;
    fixture.lines = w.lines();
    fixture.bytes = w.text().size();
    // Binary mode keeps each CR LF as written, so the size on disk matches `fixture.bytes`.
    std::ofstream out(fixture.path, std::ios::binary | std::ios::trunc);
    out.write(w.text().data(), std::streamsize(w.text().size()));
    if (!out)
        throw std::runtime_error("cannot write " + fixture.path);
    return fixture;
}

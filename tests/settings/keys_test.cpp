#include "settings/keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// How docs/settings.md names a file: the program's own file has no fixed name.
std::string DocumentedFile(std::string_view file)
{
    return file == kApplicationFile ? "<program>.ini" : std::string(file);
}

// What the default column says for a declaration.
std::string DocumentedDefault(const DeclaredKey& key)
{
    switch (key.kind) {
    case DeclaredKey::Kind::Text:
        return "`\"" + std::string(key.textDefault) + "\"`";
    case DeclaredKey::Kind::Int:
        return "`" + std::to_string(key.intDefault) + "`";
    case DeclaredKey::Kind::Context:
        return "depends";
    case DeclaredKey::Kind::List:
        return "empty";
    }
    return {};
}

std::string Trim(std::string_view text)
{
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    return first == std::string_view::npos ? std::string()
                                           : std::string(text.substr(first, last - first + 1));
}

using Place = std::tuple<std::string, std::string, std::string>; // key, file, section

// The rows of the documentation's key table, by place, with their default column.
std::map<Place, std::string> DocumentedKeys(const std::string& markdown)
{
    std::map<Place, std::string> rows;
    std::istringstream lines(markdown);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("| `"))
            continue;
        std::vector<std::string> cells;
        std::istringstream parts(line.substr(1));
        for (std::string cell; std::getline(parts, cell, '|');)
            cells.push_back(Trim(cell));
        if (cells.size() < 5 || cells[0].size() < 2 || cells[0].back() != '`')
            continue;
        rows[{cells[0].substr(1, cells[0].size() - 2), cells[1], cells[2]}] = cells[4];
    }
    return rows;
}

// What is wrong between the declarations and the documentation, one line each.
std::vector<std::string> DocumentationProblems(std::span<const DeclaredKey> declared,
                                               const std::string& markdown)
{
    std::vector<std::string> problems;
    std::map<Place, std::string> rows = DocumentedKeys(markdown);
    std::set<Place> places;
    for (const DeclaredKey& key : declared) {
        Place place{std::string(key.place.name), DocumentedFile(key.place.file),
                    std::string(key.place.section)};
        if (!places.insert(place).second)
            problems.push_back("declared twice: " + std::get<0>(place));
        auto row = rows.find(place);
        if (row == rows.end()) {
            problems.push_back("not documented: " + std::get<0>(place) + " in [" +
                               std::get<2>(place) + "] of " + std::get<1>(place));
            continue;
        }
        const std::string expected = DocumentedDefault(key);
        if (key.kind == DeclaredKey::Kind::Context ? !row->second.starts_with(expected)
                                                   : row->second != expected)
            problems.push_back("default of " + std::get<0>(place) + " documented as " +
                               row->second + ", declared as " + expected);
    }
    for (const auto& [place, defaultText] : rows)
        if (!places.contains(place))
            problems.push_back("documented but not declared: " + std::get<0>(place) + " in [" +
                               std::get<2>(place) + "] of " + std::get<1>(place));
    return problems;
}

// The fixed texts of the declared names, as they would be spelled in a source: the whole name,
// or for a pattern the parts around its "<...>".
std::set<std::string> KeyLiterals(std::span<const DeclaredKey> declared)
{
    std::set<std::string> literals;
    for (const DeclaredKey& key : declared)
        for (std::string_view part : {key.place.prefix(), key.place.suffix()})
            if (!part.empty())
                literals.insert("\"" + std::string(part) + "\"");
    return literals;
}

// A source's text with its comments blanked out: a comment may name a key, code may not.
std::string WithoutComments(std::string_view text)
{
    std::string code;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            i = std::min(text.find('\n', i), text.size()) - 1;
            continue;
        }
        if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
            continue;
        }
        code += text[i];
        if (text[i] == '"' || text[i] == '\'') {
            // A literal as it stands, so that "//" inside it is no comment.
            const char quote = text[i];
            for (++i; i < text.size() && text[i] != quote && text[i] != '\n'; ++i) {
                code += text[i];
                if (text[i] == '\\' && i + 1 < text.size())
                    code += text[++i];
            }
            if (i < text.size())
                code += text[i];
        }
    }
    return code;
}

// Where a source spells a key name as a string literal of its own, or hands the store a key by
// a name of its own.
std::vector<std::string> StrayLiterals(const std::set<std::string>& literals,
                                       const std::string& fileName, const std::string& text)
{
    std::set<std::string> found;
    const std::string code = WithoutComments(text);
    for (const std::string& literal : literals)
        if (code.find(literal) != std::string::npos)
            found.insert(fileName + ": " + literal);
    // A key not declared at all, handed to the store by its name.
    static const std::regex byName(
        R"re(\b(?:GetOption\w*|SetOption\w*|HasOption|ReadSetting\w*|WriteSetting\w*)\(\s*("[^"]*"))re");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), byName);
         it != std::sregex_iterator(); ++it)
        found.insert(fileName + ": " + (*it)[1].str());
    return {found.begin(), found.end()};
}

// Key names that also appear in the sources as words shown to the player.
const std::set<std::pair<std::string, std::string>> kUserFacingTexts = {
    {"gametab/game_settings_dlg.cpp", "\"Port\""},  // the field's name in its range message
    {"mapcycle/map_cycle_dlg.cpp", "\"Map\""},      // a column heading of the cycle's list
    {"resources/dialogs.cpp", "\"Friendly Fire\""}, // the game tab's check box
    {"gametab/address_book_dlg.cpp", "\"Map\""},    // a column heading of the live status
    {"servers/server_browser.cpp", "\"Map\""},      // the server table's column headings
    {"servers/server_browser.cpp", "\"Mod\""},      {"servers/server_browser.cpp", "\"Password\""},
};

const DeclaredKey kSampleKeys[] = {
    {{"GameExe", "Options", "KrovethPerm.ini"}, DeclaredKey::Kind::Text, "quake3.exe", 0},
    {{"ScanPak", "Options", "KrovethPerm.ini"}, DeclaredKey::Kind::Int, "", 1},
    {{"MasterServer", "Options", "KrovethPerm.ini"}, DeclaredKey::Kind::Context, "", 0},
    {{"MAP<n>NAME", "MapCycle", "Kroveth.ini"}, DeclaredKey::Kind::Text, "", 0},
};

const std::string kSampleTable =
    "| Key | File | Section | Type | Default | Meaning |\n"
    "| --- | --- | --- | --- | --- | --- |\n"
    "| `GameExe` | KrovethPerm.ini | Options | text | `\"quake3.exe\"` | x |\n"
    "| `ScanPak` | KrovethPerm.ini | Options | flag | `1` | x |\n"
    "| `MasterServer` | KrovethPerm.ini | Options | text | depends on it | x |\n"
    "| `MAP<n>NAME` | Kroveth.ini | MapCycle | text | `\"\"` | x |\n";

std::string Replaced(std::string text, std::string_view from, std::string_view to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

struct DocumentationCase {
    const char* name;
    std::string markdown;
    std::vector<std::string> problems;
};

class KeysDocumentationTest : public ::testing::TestWithParam<DocumentationCase> {};

TEST_P(KeysDocumentationTest, FindsWhatDrifted)
{
    EXPECT_EQ(DocumentationProblems(kSampleKeys, GetParam().markdown), GetParam().problems);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeysDocumentationTest,
    ::testing::Values(
        DocumentationCase{"in_step", kSampleTable, {}},
        DocumentationCase{"key_left_out",
                          Replaced(kSampleTable,
                                   "| `ScanPak` | KrovethPerm.ini | Options | flag | `1` | x |\n",
                                   ""),
                          {"not documented: ScanPak in [Options] of KrovethPerm.ini"}},
        DocumentationCase{"other_default",
                          Replaced(kSampleTable, "`\"quake3.exe\"`", "`\"ioq3.x86_64\"`"),
                          {"default of GameExe documented as `\"ioq3.x86_64\"`, declared as "
                           "`\"quake3.exe\"`"}},
        DocumentationCase{"context_default_given",
                          Replaced(kSampleTable, "depends on it", "`\"\"`"),
                          {"default of MasterServer documented as `\"\"`, declared as depends"}},
        DocumentationCase{
            "other_section",
            Replaced(kSampleTable, "| Kroveth.ini | MapCycle |", "| Kroveth.ini | General |"),
            {"not documented: MAP<n>NAME in [MapCycle] of Kroveth.ini",
             "documented but not declared: MAP<n>NAME in [General] of Kroveth.ini"}},
        DocumentationCase{
            "undeclared_key",
            kSampleTable + "| `PureConf` | KrovethPerm.ini | Options | flag | `1` | x |\n",
            {"documented but not declared: PureConf in [Options] of KrovethPerm.ini"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(KeysTest, DocumentationDescribesEveryDeclaredKeyAndNoOther)
{
    const std::string markdown = ReadText(KROVETH_SETTINGS_DOC);
    ASSERT_FALSE(markdown.empty()) << KROVETH_SETTINGS_DOC;
    EXPECT_EQ(DocumentationProblems(DeclaredKeys(), markdown), std::vector<std::string>{});
}

TEST(KeysTest, FindsAKeyNameSpelledInASource)
{
    const std::set<std::string> literals = KeyLiterals(kSampleKeys);
    EXPECT_EQ(literals, (std::set<std::string>{"\"GameExe\"", "\"ScanPak\"", "\"MasterServer\"",
                                               "\"MAP\"", "\"NAME\""}));
    EXPECT_EQ(StrayLiterals(literals, "a.cpp", "x = s.GetOptionInt(\"ScanPak\", 1);"),
              std::vector<std::string>{"a.cpp: \"ScanPak\""});
    EXPECT_EQ(StrayLiterals(literals, "b.cpp", "return \"MAP\" + std::to_string(n);"),
              std::vector<std::string>{"b.cpp: \"MAP\""});
    // A name inside a longer text is a message, and a comment may name a key.
    EXPECT_EQ(StrayLiterals(literals, "c.cpp", "\"option GameExe names the program\""),
              std::vector<std::string>{});
    EXPECT_EQ(
        StrayLiterals(literals, "d.cpp", "f(); // option \"ScanPak\"\n/* \"GameExe\" */ g();"),
        std::vector<std::string>{});
    EXPECT_EQ(StrayLiterals(literals, "f.cpp", "if (s.GetOptionInt(\"NewOption\", 1) != 0)"),
              std::vector<std::string>{"f.cpp: \"NewOption\""});
    EXPECT_EQ(StrayLiterals(literals, "e.cpp", "url = \"http://x\"; key = \"GameExe\";"),
              std::vector<std::string>{"e.cpp: \"GameExe\""});
}

// Every key is spelled in its declaration only: a reader that spelled it again could drift from
// the declared default or file.
TEST(KeysTest, NoSourceSpellsAKeyNameOutsideItsDeclaration)
{
    const std::filesystem::path sources = KROVETH_SOURCE_TREE;
    ASSERT_TRUE(std::filesystem::is_directory(sources)) << sources;
    const std::set<std::string> literals = KeyLiterals(DeclaredKeys());
    std::vector<std::string> stray;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        const std::string relative = entry.path().lexically_relative(sources).generic_string();
        if (relative == "settings/keys.h")
            continue;
        for (const std::string& found : StrayLiterals(literals, relative, ReadText(entry.path()))) {
            const std::string literal = found.substr(relative.size() + 2);
            if (!kUserFacingTexts.contains({relative, literal}))
                stray.push_back(found);
        }
    }
    EXPECT_EQ(stray, std::vector<std::string>{});
}

// The list the checks go by holds every declaration of the header, once.
TEST(KeysTest, EveryDeclarationIsListed)
{
    const std::string header =
        ReadText(std::filesystem::path(KROVETH_SOURCE_TREE) / "settings" / "keys.h");
    const std::regex declaration(
        R"re(constexpr\s+(?:TextKey|IntKey|ContextKey|ListKey)\s+k\w+\s*\{\s*\{\s*"([^"]*)")re");
    std::multiset<std::string> declared;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration);
         it != std::sregex_iterator(); ++it)
        declared.insert((*it)[1].str());
    std::multiset<std::string> listed;
    for (const DeclaredKey& key : DeclaredKeys())
        listed.insert(std::string(key.place.name));
    EXPECT_FALSE(declared.empty());
    EXPECT_EQ(declared, listed);
}

} // namespace

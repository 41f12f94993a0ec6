// The example plug-in KroExample.so, loaded as the launcher loads a plug-in: dlopen() and the
// exports looked up by name. One module and one page for the whole program, as in a launcher
// run; every test that depends on the plug-in's values sets them with DataLoad first.

#include "kroveth_plugin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Failures show Qt's strings as text.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const char* const kExportNames[] = {
    "MakeDlg",
    "GetPluginCaption",
    "ShowDlg",
    "ModListAdd",
    "DataLoad",
    "DataSave",
    "GetCommandLineBeforeMap",
    "GetCommandLineAfterMap",
    "StartGame",
    "GetPluginInfo",
};

// The exports, typed from the SDK header's own declarations.
struct Exports {
    decltype(&::MakeDlg) makeDlg = nullptr;
    decltype(&::GetPluginCaption) getPluginCaption = nullptr;
    decltype(&::ShowDlg) showDlg = nullptr;
    decltype(&::ModListAdd) modListAdd = nullptr;
    decltype(&::DataLoad) dataLoad = nullptr;
    decltype(&::DataSave) dataSave = nullptr;
    decltype(&::GetCommandLineBeforeMap) getCommandLineBeforeMap = nullptr;
    decltype(&::GetCommandLineAfterMap) getCommandLineAfterMap = nullptr;
    decltype(&::StartGame) startGame = nullptr;
    decltype(&::GetPluginInfo) getPluginInfo = nullptr;

    bool complete() const
    {
        return makeDlg && getPluginCaption && showDlg && modListAdd && dataLoad && dataSave &&
               getCommandLineBeforeMap && getCommandLineAfterMap && startGame && getPluginInfo;
    }
};

// The main window's page placeholder, in client coordinates; right and bottom exclusive.
constexpr KrovethRect kPageArea{14, 62, 414, 342};

void* g_module = nullptr;
std::string g_loadError;
Exports g;
QWidget* g_mainWindow = nullptr;

template <class Function> void lookUp(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(dlsym(g_module, name));
}

void loadPlugin()
{
    g_module = dlopen(KROVETH_EXAMPLE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!g_module) {
        const char* error = dlerror();
        g_loadError = error ? error : "dlopen failed";
        return;
    }
    lookUp(g.makeDlg, "MakeDlg");
    lookUp(g.getPluginCaption, "GetPluginCaption");
    lookUp(g.showDlg, "ShowDlg");
    lookUp(g.modListAdd, "ModListAdd");
    lookUp(g.dataLoad, "DataLoad");
    lookUp(g.dataSave, "DataSave");
    lookUp(g.getCommandLineBeforeMap, "GetCommandLineBeforeMap");
    lookUp(g.getCommandLineAfterMap, "GetCommandLineAfterMap");
    lookUp(g.startGame, "StartGame");
    lookUp(g.getPluginInfo, "GetPluginInfo");
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The names defined and visible in the module's dynamic symbol table, read from the file.
std::set<std::string> exportedNames(const std::string& path)
{
    std::string file = readFile(path);
    std::set<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
        file[EI_CLASS] != ELFCLASS64)
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    auto section = [&](size_t index) {
        Elf64_Shdr entry{};
        size_t at = header.e_shoff + index * header.e_shentsize;
        if (at + sizeof entry <= file.size())
            std::memcpy(&entry, file.data() + at, sizeof entry);
        return entry;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_entsize != sizeof(Elf64_Sym))
            continue;
        Elf64_Shdr strings = section(symbols.sh_link);
        for (size_t s = 0; s < symbols.sh_size / sizeof(Elf64_Sym); ++s) {
            Elf64_Sym symbol;
            size_t at = symbols.sh_offset + s * sizeof symbol;
            if (at + sizeof symbol > file.size())
                break;
            std::memcpy(&symbol, file.data() + at, sizeof symbol);
            unsigned char binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || binding == STB_LOCAL ||
                ELF64_ST_VISIBILITY(symbol.st_other) != STV_DEFAULT ||
                strings.sh_offset + symbol.st_name >= file.size())
                continue;
            names.insert(file.c_str() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

// How the game splits a command: at blanks, a double-quoted part being one argument.
std::vector<std::string> splitArguments(std::string_view text)
{
    std::vector<std::string> arguments;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (text[i] == '"') {
            size_t close = text.find('"', i + 1);
            argument = std::string(
                text.substr(i + 1, close == std::string_view::npos ? close : close - i - 1));
            i = close == std::string_view::npos ? text.size() : close + 1;
        } else {
            size_t end = std::min(text.find(' ', i), text.size());
            argument = std::string(text.substr(i, end - i));
            i = end;
        }
        arguments.push_back(argument);
    }
    return arguments;
}

QWidget* page()
{
    return g_mainWindow->findChild<QWidget*>(QStringLiteral("kroExamplePage"));
}

template <class Control> Control* control(const char* name)
{
    QWidget* found = page();
    return found ? found->findChild<Control*>(QString::fromLatin1(name)) : nullptr;
}

// A launcher buffer of exactly `size` bytes on the heap, so that AddressSanitizer catches any
// write past it; filled with 'x' so that a missing NUL shows.
std::vector<char> launcherBuffer(size_t size, bool emptyOnEntry)
{
    std::vector<char> buffer(size, 'x');
    if (emptyOnEntry)
        buffer[0] = '\0';
    return buffer;
}

std::string terminatedText(const std::vector<char>& buffer)
{
    const void* nul = std::memchr(buffer.data(), '\0', buffer.size());
    EXPECT_NE(nul, nullptr) << "the text is not NUL-terminated within its buffer";
    return nul ? std::string(buffer.data()) : std::string();
}

struct CommandLine {
    std::string before;
    std::string after;
    int beforeResult = 0;
    int afterResult = 0;
};

CommandLine buildCommandLine(int serverMode, const char* gameDir = "")
{
    CommandLine line;
    std::vector<char> before = launcherBuffer(KROVETH_COMMAND_LINE_SIZE, true);
    std::vector<char> after = launcherBuffer(KROVETH_COMMAND_LINE_SIZE, true);
    line.beforeResult = g.getCommandLineBeforeMap(before.data(), gameDir, serverMode);
    line.afterResult = g.getCommandLineAfterMap(after.data(), gameDir, serverMode);
    line.before = terminatedText(before);
    line.after = terminatedText(after);
    return line;
}

class ExamplePlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(g_module, nullptr) << g_loadError;
        ASSERT_TRUE(g.complete());
        ASSERT_TRUE(m_folder.isValid());
    }

    std::string path(const char* name) const
    {
        return QDir(m_folder.path()).filePath(QString::fromLatin1(name)).toStdString();
    }

    // Loads the values from a settings file with the given text (or from a missing file).
    void loadSettings(const char* text)
    {
        std::string file = path("Load.ini");
        if (text)
            writeFile(file, text);
        else
            ::unlink(file.c_str());
        g.dataLoad(file.c_str());
    }

    QStringList folderEntries() const
    {
        return QDir(m_folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

    QTemporaryDir m_folder;
};

TEST_F(ExamplePlugin, ExportsTheTenFunctionsAndNothingElse)
{
    for (const char* name : kExportNames)
        EXPECT_NE(dlsym(g_module, name), nullptr) << name;
    std::set<std::string> expected(std::begin(kExportNames), std::end(kExportNames));
    EXPECT_EQ(exportedNames(KROVETH_EXAMPLE_PLUGIN), expected);
}

TEST_F(ExamplePlugin, MakeDlgMadeAHiddenChildPageOnThePageArea)
{
    QWidget* made = page();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parentWidget(), g_mainWindow);
    EXPECT_TRUE(g_mainWindow->isVisible());
    EXPECT_TRUE(made->isHidden()) << "shown with the main window, before its tab was chosen";
    EXPECT_EQ(made->geometry(), QRect(QPoint(kPageArea.left, kPageArea.top),
                                      QPoint(kPageArea.right - 1, kPageArea.bottom - 1)));

    g.showDlg(1);
    QApplication::processEvents();
    EXPECT_TRUE(made->isVisible());
    struct Expected {
        const char* name;
        const char* type;
    };
    for (Expected expected : {Expected{"botSkill", "QSpinBox"}, Expected{"minBots", "QSpinBox"},
                              Expected{"motd", "QLineEdit"}, Expected{"veto", "QCheckBox"},
                              Expected{"modsSeen", "QComboBox"}}) {
        QWidget* widget = made->findChild<QWidget*>(QString::fromLatin1(expected.name));
        ASSERT_NE(widget, nullptr) << expected.name;
        EXPECT_TRUE(widget->inherits(expected.type)) << expected.name;
        EXPECT_TRUE(widget->isVisible()) << expected.name;
        QRect onPage(widget->mapTo(made, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(made->rect().contains(onPage)) << expected.name << " lies outside the page";
    }
    EXPECT_EQ(control<QSpinBox>("botSkill")->minimum(), 1);
    EXPECT_EQ(control<QSpinBox>("botSkill")->maximum(), 5);
    EXPECT_EQ(control<QSpinBox>("minBots")->minimum(), 0);
    EXPECT_EQ(control<QSpinBox>("minBots")->maximum(), 16);
    EXPECT_FALSE(control<QComboBox>("modsSeen")->isEditable());

    g.showDlg(0);
    EXPECT_TRUE(made->isHidden());
}

TEST_F(ExamplePlugin, CaptionAndInfoFitTheirBuffers)
{
    // The launcher does not clear these buffers.
    std::vector<char> caption = launcherBuffer(KROVETH_CAPTION_SIZE, false);
    std::vector<char> info = launcherBuffer(KROVETH_INFO_SIZE, false);
    g.getPluginCaption(caption.data());
    g.getPluginInfo(info.data());
    EXPECT_EQ(terminatedText(caption), "Ex&ample");
    EXPECT_EQ(terminatedText(info),
              "Kroveth example plug-in 1.0: bot and message-of-the-day settings");
}

TEST_F(ExamplePlugin, ModsSeenListsTheModsOnce)
{
    for (const char* mod : {"cpma", "osp", "cpma", "q3ut4"})
        g.modListAdd(mod);
    QComboBox* mods = control<QComboBox>("modsSeen");
    ASSERT_NE(mods, nullptr);
    QStringList items;
    for (int i = 0; i < mods->count(); ++i)
        items << mods->itemText(i);
    EXPECT_EQ(items, QStringList(
                         {QStringLiteral("cpma"), QStringLiteral("osp"), QStringLiteral("q3ut4")}));
    EXPECT_TRUE(mods->isEnabled());
    EXPECT_EQ(mods->currentText(), QStringLiteral("cpma")) << "the first mod is shown";
}

TEST_F(ExamplePlugin, AMissingFileGivesTheDefaults)
{
    loadSettings("[KroExample]\r\nBotSkill=5\r\nMinBots=3\r\nMOTD=hello\r\nVeto=1\r\n");
    ASSERT_EQ(control<QSpinBox>("minBots")->value(), 3);

    loadSettings(nullptr);
    EXPECT_EQ(control<QSpinBox>("botSkill")->value(), 3);
    EXPECT_EQ(control<QSpinBox>("minBots")->value(), 0);
    EXPECT_EQ(control<QLineEdit>("motd")->text(), QString());
    EXPECT_FALSE(control<QCheckBox>("veto")->isChecked());
    CommandLine line = buildCommandLine(KROVETH_SERVER);
    EXPECT_EQ(line.before, "");
    EXPECT_EQ(line.after, "+set g_spSkill 3");
    EXPECT_EQ(g.startGame(), 1);
}

TEST_F(ExamplePlugin, ThePageShowsTheLoadedValuesAndItsChangesCount)
{
    loadSettings("[KroExample]\r\nBotSkill=2\r\nMinBots=5\r\nMOTD=Rail only\r\nVeto=0\r\n");
    EXPECT_EQ(control<QSpinBox>("botSkill")->value(), 2);
    EXPECT_EQ(control<QSpinBox>("minBots")->value(), 5);
    EXPECT_EQ(control<QLineEdit>("motd")->text(), QStringLiteral("Rail only"));
    EXPECT_FALSE(control<QCheckBox>("veto")->isChecked());

    control<QSpinBox>("botSkill")->setValue(4);
    control<QSpinBox>("minBots")->setValue(1);
    control<QLineEdit>("motd")->setText(QStringLiteral("Gauntlet party"));
    control<QCheckBox>("veto")->setChecked(true);
    CommandLine line = buildCommandLine(KROVETH_DEDICATED_SERVER);
    EXPECT_EQ(line.before, "+set bot_minplayers 1");
    EXPECT_EQ(line.after, "+set g_spSkill 4 +set g_motd \"Gauntlet party\"");
    EXPECT_EQ(g.startGame(), 0);
}

struct CommandLineCase {
    const char* what;
    const char* settings; // the file DataLoad reads; null: no file
    int serverMode;
    const char* before;
    const char* after;
    int startGame;
};

void PrintTo(const CommandLineCase& row, std::ostream* out)
{
    *out << row.what;
}

class ExampleCommandLine : public ExamplePlugin,
                           public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(ExampleCommandLine, TextsAndLaunch)
{
    const CommandLineCase& row = GetParam();
    loadSettings(row.settings);
    CommandLine line = buildCommandLine(row.serverMode, "cpma");
    EXPECT_EQ(line.before, row.before);
    EXPECT_EQ(line.after, row.after);
    EXPECT_NE(line.beforeResult, 0) << "a command line is never abandoned, not even with the veto";
    EXPECT_NE(line.afterResult, 0);
    EXPECT_EQ(g.startGame(), row.startGame);
}

const char* const kSetValues =
    "[Settings]\r\nQ3Path=/games/q3\r\n\r\n"
    "[KroExample]\r\nBotSkill=5\r\nMinBots=4\r\nMOTD=Welcome to the arena\r\nVeto=0\r\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, ExampleCommandLine,
    ::testing::Values(
        CommandLineCase{"defaults listen server", nullptr, KROVETH_SERVER, "", "+set g_spSkill 3",
                        1},
        CommandLineCase{"defaults client", nullptr, KROVETH_CLIENT, "", "", 1},
        CommandLineCase{"set values dedicated server", kSetValues, KROVETH_DEDICATED_SERVER,
                        "+set bot_minplayers 4",
                        "+set g_spSkill 5 +set g_motd \"Welcome to the arena\"", 1},
        CommandLineCase{"set values listen server", kSetValues, KROVETH_SERVER,
                        "+set bot_minplayers 4",
                        "+set g_spSkill 5 +set g_motd \"Welcome to the arena\"", 1},
        CommandLineCase{"set values client gets no server settings", kSetValues, KROVETH_CLIENT, "",
                        "", 1},
        CommandLineCase{"an unknown mode is taken as a client", kSetValues, 7, "", "", 1},
        CommandLineCase{"veto holds the launch only", "[KroExample]\r\nVeto=1\r\nMinBots=2\r\n",
                        KROVETH_SERVER, "+set bot_minplayers 2", "+set g_spSkill 3", 0},
        CommandLineCase{"names in any case LF ends quoted value",
                        "[ kroexample ]\nminbots = 7\nBOTSKILL=2\nmotd=  \"  spaced out \"  \n",
                        KROVETH_SERVER, "+set bot_minplayers 7",
                        "+set g_spSkill 2 +set g_motd \"  spaced out \"", 1},
        CommandLineCase{"out of range values are clamped",
                        "[KroExample]\r\nBotSkill=0\r\nMinBots=99\r\n", KROVETH_SERVER,
                        "+set bot_minplayers 16", "+set g_spSkill 1", 1},
        CommandLineCase{"unreadable numbers give the defaults",
                        "[KroExample]\r\nBotSkill=high\r\nMinBots=\r\nVeto=yes\r\n", KROVETH_SERVER,
                        "", "+set g_spSkill 3", 1},
        CommandLineCase{"only the first section of our name counts",
                        "[General]\r\nMinBots=9\r\n[KroExample]\r\nMinBots=2\r\n;MinBots=8\r\n"
                        "MinBots=6\r\n[KroExample]\r\nMinBots=3\r\n",
                        KROVETH_SERVER, "+set bot_minplayers 2", "+set g_spSkill 3", 1},
        CommandLineCase{"quotes and backslashes leave the message",
                        "[KroExample]\r\nMOTD=say \"hi\" \\o/ C:\\q3\\\r\n", KROVETH_SERVER, "",
                        "+set g_spSkill 3 +set g_motd \"say hi o/ C:q3\"", 1},
        CommandLineCase{"a message of blanks is no message", "[KroExample]\r\nMOTD=\"   \"\r\n",
                        KROVETH_SERVER, "", "+set g_spSkill 3", 1}),
    [](const ::testing::TestParamInfo<CommandLineCase>& caseInfo) {
        std::string name = std::to_string(caseInfo.index) + "_";
        for (const char* c = caseInfo.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(ExamplePlugin, TheMessageOfTheDayStaysOneArgument)
{
    std::string longText(400, 'w');
    std::string longUtf8;
    for (int i = 0; i < 150; ++i)
        longUtf8 += "\xC3\xA9"; // é
    for (std::string motd :
         {std::string("plain words"), std::string("a \"quoted\" word"),
          std::string("ends in a backslash \\"), std::string("\"\\\"\\x"), longText, longUtf8}) {
        SCOPED_TRACE(motd);
        loadSettings(("[KroExample]\r\nMOTD=" + motd + "\r\n").c_str());
        std::string after = buildCommandLine(KROVETH_SERVER).after;
        EXPECT_LE(after.size(), size_t(KROVETH_COMMAND_LINE_SIZE - 1));
        EXPECT_EQ(QString::fromUtf8(after).toUtf8().toStdString(), after)
            << "cut inside a character";
        std::vector<std::string> arguments = splitArguments(after);
        ASSERT_EQ(arguments.size(), 6u) << after;
        EXPECT_EQ(arguments[3], "+set");
        EXPECT_EQ(arguments[4], "g_motd");
        EXPECT_EQ(arguments[5].find_first_of("\"\\"), std::string::npos);
        EXPECT_EQ(after.back(), '"');
    }
}

struct SaveCase {
    const char* what;
    const char* before; // the file before DataSave; null: no file
    const char* after;  // "@S@": our section with CR LF ends, "@L@": with LF ends
};

void PrintTo(const SaveCase& row, std::ostream* out)
{
    *out << row.what;
}

class ExampleSave : public ExamplePlugin, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ExampleSave, KeepsEveryOtherLineAndLoadsBack)
{
    const SaveCase& row = GetParam();
    const char* values = "[KroExample]\nBotSkill=4\nMinBots=6\nMOTD=\" Frag on \"\nVeto=1\n";
    const std::string ours =
        "[KroExample]\r\nBotSkill=4\r\nMinBots=6\r\nMOTD=\" Frag on \"\r\nVeto=1\r\n";
    loadSettings(values);
    ::unlink(path("Load.ini").c_str());

    std::string file = path("Kroveth.ini");
    if (row.before)
        writeFile(file, row.before);
    char directory[PATH_MAX];
    ASSERT_NE(getcwd(directory, sizeof directory), nullptr);
    g.dataSave(file.c_str());

    EXPECT_EQ(readFile(file), replaceAll(replaceAll(row.after, "@S@", ours), "@L@",
                                         replaceAll(ours, "\r\n", "\n")));
    EXPECT_EQ(folderEntries(), QStringList(QStringLiteral("Kroveth.ini")))
        << "a temporary file was left";
    char after[PATH_MAX];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, directory);

    loadSettings(nullptr);
    g.dataLoad(file.c_str());
    CommandLine line = buildCommandLine(KROVETH_DEDICATED_SERVER);
    EXPECT_EQ(line.before, "+set bot_minplayers 6");
    EXPECT_EQ(line.after, "+set g_spSkill 4 +set g_motd \" Frag on \"");
    EXPECT_EQ(g.startGame(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExampleSave,
    ::testing::Values(
        SaveCase{"replaces our section between the launchers",
                 "; Kroveth settings\r\n[Settings]\r\nQ3Path=/games/q3\r\nSaveOnExit=1\r\n\r\n"
                 "[KroExample]\r\nMinBots=1\r\nStale=yes\r\n\r\n[General]\r\nGameType=4\r\n",
                 "; Kroveth settings\r\n[Settings]\r\nQ3Path=/games/q3\r\nSaveOnExit=1\r\n\r\n"
                 "@S@\r\n[General]\r\nGameType=4\r\n"},
        SaveCase{"appends after a blank line", "[Settings]\r\nQ3Path=/games/q3\r\n",
                 "[Settings]\r\nQ3Path=/games/q3\r\n\r\n@S@"},
        SaveCase{"ends a last line that has no line end", "[Settings]\r\nQ3Path=/games/q3",
                 "[Settings]\r\nQ3Path=/games/q3\r\n\r\n@S@"},
        SaveCase{"keeps LF line ends", "[Settings]\nQ3Path=/games/q3\n\n[KroExample]\nVeto=0\n",
                 "[Settings]\nQ3Path=/games/q3\n\n@L@"},
        SaveCase{"takes our header in any spelling and drops later copies",
                 "[ kroexample ]\r\nVeto=0\r\n[General]\r\nMap=q3dm17\r\n[KROEXAMPLE]\r\nVeto=0\r\n"
                 "\r\n[MapCycle]\r\nCount=0\r\n",
                 "@S@[General]\r\nMap=q3dm17\r\n[MapCycle]\r\nCount=0\r\n"},
        SaveCase{"leaves odd lines byte for byte",
                 "[Settings]\r\nTitle=caf\xC3\xA9 \t \r\nno equals sign\n;[KroExample]\r\n"
                 "  [General]  \r\n  Key = spaced  \r\nstray\rCR\r\n\r\n\r\n",
                 "[Settings]\r\nTitle=caf\xC3\xA9 \t \r\nno equals sign\n;[KroExample]\r\n"
                 "  [General]  \r\n  Key = spaced  \r\nstray\rCR\r\n\r\n\r\n@S@"},
        SaveCase{"keeps a byte order mark",
                 "\xEF\xBB\xBF[KroExample]\r\nVeto=0\r\n[Settings]\r\nA=1\r\n",
                 "\xEF\xBB\xBF@S@[Settings]\r\nA=1\r\n"},
        SaveCase{"creates a missing file", nullptr, "@S@"},
        SaveCase{"fills an empty file", "", "@S@"}),
    [](const ::testing::TestParamInfo<SaveCase>& caseInfo) {
        std::string name = std::to_string(caseInfo.index) + "_";
        for (const char* c = caseInfo.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(ExamplePlugin, SaveKeepsPermissionsAndSymbolicLinks)
{
    loadSettings("[KroExample]\r\nMinBots=2\r\n");
    ::unlink(path("Load.ini").c_str());
    std::string real = path("real.ini");
    std::string link = path("link.ini");
    writeFile(real, "[Settings]\r\nA=1\r\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);

    g.dataSave(link.c_str());

    struct stat status {};
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced by a file";
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(
        readFile(real),
        "[Settings]\r\nA=1\r\n\r\n[KroExample]\r\nBotSkill=3\r\nMinBots=2\r\nMOTD=\r\nVeto=0\r\n");
    EXPECT_EQ(folderEntries(),
              QStringList({QStringLiteral("link.ini"), QStringLiteral("real.ini")}));
}

TEST_F(ExamplePlugin, ASaveThatCannotBeDoneLeavesEverythingAlone)
{
    loadSettings("[KroExample]\r\nMinBots=2\r\n");
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder.ini")));
    ASSERT_EQ(::symlink(path("nowhere.ini").c_str(), path("dangling.ini").c_str()), 0);
    const QStringList entries = folderEntries();

    for (const char* name : {"folder.ini", "no such folder/Kroveth.ini", "dangling.ini"}) {
        SCOPED_TRACE(name);
        g.dataSave(path(name).c_str());
        EXPECT_EQ(folderEntries(), entries);
        EXPECT_TRUE(QDir(QString::fromStdString(path("folder.ini"))).isEmpty());
    }
    g.dataLoad(path("folder.ini").c_str()); // not a file: the defaults
    EXPECT_EQ(buildCommandLine(KROVETH_SERVER).before, "");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    int result = 0;
    {
        // The launcher makes the plug-in's page before its main window is first shown.
        QWidget mainWindow;
        mainWindow.setObjectName(QStringLiteral("mainWindow"));
        mainWindow.resize(kPageArea.right + 20, kPageArea.bottom + 40);
        g_mainWindow = &mainWindow;
        loadPlugin();
        if (g.makeDlg) {
            KrovethRect area = kPageArea;
            g.makeDlg(&area, &mainWindow);
        }
        mainWindow.show();
        QApplication::processEvents();
        result = RUN_ALL_TESTS();
        g_mainWindow = nullptr;
    } // the page goes away with the main window, then the module is unloaded
    if (g_module)
        dlclose(g_module);
    return result;
}

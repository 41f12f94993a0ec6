#include "launch/batch_file.h"

#include "support/case_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct BatchCase {
    const char* what;
    const char* folder;
    const char* commandLine;
    const char* expected;
};

class BatchFileTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchFileTest, WritesTheExactLines)
{
    const BatchCase& c = GetParam();
    EXPECT_EQ(BatchFileContent(c.folder, c.commandLine, "2.1"), c.expected);
}

// Only the "rem" line ends in a line feed alone; every other line in CR LF.
TEST_P(BatchFileTest, OnlyTheSecondLineEndsInALineFeedAlone)
{
    std::string content = BatchFileContent(GetParam().folder, GetParam().commandLine, "2.1");
    ASSERT_FALSE(content.empty());
    ASSERT_EQ(content.back(), '\n');
    int line = 1;
    for (size_t pos = content.find('\n'); pos != std::string::npos;
         pos = content.find('\n', pos + 1), ++line) {
        bool crLf = pos > 0 && content[pos - 1] == '\r';
        EXPECT_EQ(crLf, line != 2) << "line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchFileTest,
    ::testing::Values(
        BatchCase{"drive letter folder", "D:\\Games\\Quake3", "+set fs_game osp +map q3dm17",
                  "@echo off\r\n"
                  "rem Created with Kroveth v2.1\n"
                  "D:\r\n"
                  "cd \\Games\\Quake3\r\n"
                  "quake3.exe +set fs_game osp +map q3dm17\r\n"},
        BatchCase{"lower-case drive with a trailing backslash", "c:\\quake3\\", "+map q3dm1",
                  "@echo off\r\n"
                  "rem Created with Kroveth v2.1\n"
                  "c:\r\n"
                  "cd \\quake3\\\r\n"
                  "quake3.exe +map q3dm1\r\n"},
        BatchCase{"drive letter folder with a blank stays unquoted", "C:\\Program Files\\Quake III",
                  "+map q3dm1",
                  "@echo off\r\n"
                  "rem Created with Kroveth v2.1\n"
                  "C:\r\n"
                  "cd \\Program Files\\Quake III\r\n"
                  "quake3.exe +map q3dm1\r\n"},
        BatchCase{"linux folder in one cd line", "/home/gordon/quake3", "+map q3dm17",
                  "@echo off\r\n"
                  "rem Created with Kroveth v2.1\n"
                  "cd /home/gordon/quake3\r\n"
                  "quake3.exe +map q3dm17\r\n"},
        BatchCase{"linux folder with a blank quoted", "/home/gordon/Quake 3", "+map q3dm17",
                  "@echo off\r\n"
                  "rem Created with Kroveth v2.1\n"
                  "cd \"/home/gordon/Quake 3\"\r\n"
                  "quake3.exe +map q3dm17\r\n"},
        BatchCase{"colon without a drive letter is no drive", "1:\\quake3", "",
                  "@echo off\r\n"
                  "rem Created with Kroveth v2.1\n"
                  "cd 1:\\quake3\r\n"
                  "quake3.exe \r\n"}),
    CaseName());

struct QuoteCase {
    const char* what;
    std::string text;
    std::string expected;
};

class ShellQuoteTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ShellQuoteTest, QuotesInSingleQuotes)
{
    EXPECT_EQ(ShellQuote(GetParam().text), GetParam().expected);
}

// The shell itself must read the quoted text back as it was.
TEST_P(ShellQuoteTest, TheShellReadsTheTextBack)
{
    std::string command = "printf '[%s]' " + ShellQuote(GetParam().text);
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(output, "[" + GetParam().text + "]");
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellQuoteTest,
                         ::testing::Values(QuoteCase{"plain", "quake3", "'quake3'"},
                                           QuoteCase{"blank", "Quake 3", "'Quake 3'"},
                                           QuoteCase{"single quote", "Gordon's", "'Gordon'\\''s'"},
                                           QuoteCase{"only single quotes", "''", "''\\'''\\'''"},
                                           QuoteCase{"variable", "$HOME", "'$HOME'"},
                                           QuoteCase{"command substitution", "$(id)", "'$(id)'"},
                                           QuoteCase{"backquote", "`id`", "'`id`'"},
                                           QuoteCase{"backslash", "a\\b\\", "'a\\b\\'"},
                                           QuoteCase{"double quote", "say \"hi\"", "'say \"hi\"'"},
                                           QuoteCase{"glob and separator", "*; ls", "'*; ls'"},
                                           QuoteCase{"empty", "", "''"},
                                           QuoteCase{"newline", "a\nb", "'a\nb'"}),
                         CaseName());

TEST(ShellScriptContentTest, WritesTheExactLines)
{
    EXPECT_EQ(ShellScriptContent("/home/gordon/Quake 3", "/usr/games/quake3",
                                 {"+set", "fs_game", "osp", "+map", "q3dm17"}, "2.1"),
              "#!/bin/sh\n"
              "# Created with Kroveth v2.1\n"
              "cd '/home/gordon/Quake 3' || exit 1\n"
              "exec '/usr/games/quake3' '+set' 'fs_game' 'osp' '+map' 'q3dm17'\n");
}

TEST(ShellScriptContentTest, ARelativeProgramIsRunFromTheGameFolder)
{
    EXPECT_EQ(ShellScriptContent("/home/gordon/quake3", "ioquake3.x86_64", {}, "2.1"),
              "#!/bin/sh\n"
              "# Created with Kroveth v2.1\n"
              "cd '/home/gordon/quake3' || exit 1\n"
              "exec './ioquake3.x86_64'\n");
    // A name with a folder part is already found without PATH.
    EXPECT_NE(ShellScriptContent("/q3", "bin/quake3", {}, "2.1").find("\nexec 'bin/quake3'\n"),
              std::string::npos);
}

// Records where it runs and what it receives, one "[...]" line each, next to itself.
constexpr const char* recorder = "#!/bin/sh\n"
                                 "out=\"$(dirname \"$0\")/record.txt\"\n"
                                 "printf 'pwd=[%s]\\n' \"$(pwd)\" > \"$out\"\n"
                                 "for a in \"$@\"; do printf 'arg=[%s]\\n' \"$a\" >> \"$out\"; "
                                 "done\n";

// Runs the script with /bin/sh, with `pathFront` put before PATH when given, and returns its
// exit status (-1 when it did not exit normally). The script's error output is dropped.
int runScript(const std::string& script, const std::string& pathFront = "")
{
    std::vector<std::string> environment;
    bool hadPath = false;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        if (!pathFront.empty() && variable.rfind("PATH=", 0) == 0) {
            variable = "PATH=" + pathFront + ":" + variable.substr(5);
            hadPath = true;
        }
        environment.push_back(variable);
    }
    if (!pathFront.empty() && !hadPath)
        environment.push_back("PATH=" + pathFront + ":/usr/bin:/bin");
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string shell = "/bin/sh";
    std::string scriptArgument = script;
    char* argv[] = {shell.data(), scriptArgument.data(), nullptr};

    int devNull = ::open("/dev/null", O_WRONLY);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (devNull >= 0)
            ::dup2(devNull, STDERR_FILENO);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    if (devNull >= 0)
        ::close(devNull);
    if (pid < 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ShellScriptRunTest : public ::testing::Test {
protected:
    // Makes the game folder with the recorder as its "quake3" and writes the start script
    // beside it.
    std::string prepare(const std::string& folderName, const std::string& program,
                        const std::vector<std::string>& arguments)
    {
        std::string folder = dir.makeDir(folderName);
        ::chmod(dir.write(folderName + "/quake3", recorder).c_str(), 0700);
        std::string script =
            dir.write("start.sh", ShellScriptContent(folder, program, arguments, "2.1"));
        ::chmod(script.c_str(), 0700);
        return script;
    }

    TempDir dir;
};

TEST_F(ShellScriptRunTest, TheProgramGetsExactlyTheArgumentsInTheGameFolder)
{
    const std::vector<std::string> arguments = {"+set", "name", "Gordon Freeman", "$HOME", "$(id)",
                                                "`id`", "it's", "say \"hi\"",     "a;b",   "a\\b",
                                                "*",    "",     "line\nbreak"};
    std::string script = prepare("game", "quake3", arguments);
    dir.write("game/other.txt", ""); // something for an unquoted '*' to expand to

    ASSERT_EQ(runScript(script), 0);
    std::string expected = "pwd=[" + dir.file("game") + "]\n";
    for (const std::string& argument : arguments)
        expected += "arg=[" + argument + "]\n";
    EXPECT_EQ(dir.read("game/record.txt"), expected);
}

TEST_F(ShellScriptRunTest, AGameFolderWithABlankAndAQuote)
{
    std::string script = prepare("Gordon's Quake 3", "quake3", {"+map", "q3dm17"});
    ASSERT_EQ(runScript(script), 0);
    EXPECT_EQ(dir.read("Gordon's Quake 3/record.txt"),
              "pwd=[" + dir.file("Gordon's Quake 3") + "]\narg=[+map]\narg=[q3dm17]\n");
}

TEST_F(ShellScriptRunTest, ARelativeProgramIsNotTakenFromPath)
{
    std::string script = prepare("game", "quake3", {"+map", "q3dm1"});
    // A program of the same name earlier in PATH that would leave a mark in the working folder.
    std::string impostor = dir.write("bin/quake3", "#!/bin/sh\necho impostor > impostor.txt\n");
    ::chmod(impostor.c_str(), 0700);

    ASSERT_EQ(runScript(script, dir.file("bin")), 0);
    EXPECT_EQ(dir.read("game/record.txt"),
              "pwd=[" + dir.file("game") + "]\narg=[+map]\narg=[q3dm1]\n");
    EXPECT_FALSE(::access(dir.file("game/impostor.txt").c_str(), F_OK) == 0);
}

TEST_F(ShellScriptRunTest, AMissingGameFolderStopsTheScript)
{
    std::string program = dir.write("game/quake3", recorder);
    ::chmod(program.c_str(), 0700);
    std::string script =
        dir.write("start.sh", ShellScriptContent(dir.file("missing"), program, {"+map"}, "2.1"));
    ::chmod(script.c_str(), 0700);

    EXPECT_NE(runScript(script), 0);
    EXPECT_NE(::access(dir.file("game/record.txt").c_str(), F_OK), 0);
}

} // namespace

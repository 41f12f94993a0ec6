#include "launch/desktop_shortcut.h"

#include "platform/file_io.h"
#include "platform/process.h"
#include "support/case_name.h"
#include "support/desktop_entry.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

struct ShortcutCase {
    const char* what;
    const char* launcher;
    const char* profile;
};

class DesktopShortcutTest : public ::testing::TestWithParam<ShortcutCase> {};

// The entry runs exactly `<launcher> /load: <profile> /go`, whatever the names hold, and
// desktop-file-validate finds nothing wrong with it.
TEST_P(DesktopShortcutTest, RunsTheProfileAndValidates)
{
    const ShortcutCase& c = GetParam();
    std::string entry = DesktopShortcutContent("Kroveth: duel", c.launcher, c.profile);
    std::vector<std::string> argv = SplitExec(KeyFileValue(entry, "Desktop Entry", "Exec"), "");
    EXPECT_EQ(argv, (std::vector<std::string>{c.launcher, "/load:", c.profile, "/go"}));

    const char* validator = "/usr/bin/desktop-file-validate";
    struct stat st;
    if (::stat(validator, &st) != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian: desktop-file-utils)";
    TempDir dir;
    std::string file = dir.file(DesktopShortcutFileName(c.profile));
    ASSERT_TRUE(WriteDesktopShortcut(file, entry));
    std::string output = dir.file("validate.log");
    platform::ProcessSpec spec{validator, {file}, {}};
    spec.outputFile = output;
    EXPECT_EQ(platform::runAndWait(spec), 0) << entry;
    EXPECT_EQ(dir.read("validate.log"), "") << entry;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopShortcutTest,
    ::testing::Values(
        ShortcutCase{"plain names", "/usr/bin/kroveth", "/home/me/duel.kvp"},
        ShortcutCase{"blanks", "/opt/my games/kroveth", "/home/me/Quake 3/my duel.kvp"},
        ShortcutCase{"percent doubled", "/usr/bin/kroveth", "/home/me/100%.kvp"},
        ShortcutCase{"quotes and backslashes", "/usr/bin/kroveth", "/home/me/\"a\"\\b.kvp"},
        ShortcutCase{"shell characters", "/usr/bin/kroveth", "/home/me/$HOME `x` ;&|<>*?#().kvp"},
        ShortcutCase{"single quote and tilde", "/usr/bin/kroveth", "/home/me/it's ~mine.kvp"}),
    CaseName());

TEST(DesktopShortcutFileNameTest, IsTheProfilesNameMadeSafe)
{
    EXPECT_EQ(DesktopShortcutFileName("/home/me/My Duel.kvp"), "kroveth-my-duel.desktop");
    EXPECT_EQ(DesktopShortcutFileName("ctf;rm -rf.kvp"), "kroveth-ctf-rm--rf.desktop");
}

} // namespace

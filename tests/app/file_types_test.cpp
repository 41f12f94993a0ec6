/*
 * Checks what the window's start-up writes to the desktop folders for its file types: the launcher
 * entry with its command, the default application and the icons. The folders are emptied before
 * the window starts, so whatever a test finds there was written by its own start().
 */
#include "platform/file_io.h"
#include "platform/paths.h"

#include "support/desktop_entry.h"
#include "support/launcher_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The window registers the file types at start-up into the desktop folders of the test run.
class FileTypesTest : public LauncherFixture {
protected:
    FileTypesTest()
    {
        fs::remove_all(dataHome());
        fs::remove(configHome() + "/mimeapps.list");
    }
    // The variable must be set before the tests run, since a std::string cannot be made from a
    // null pointer.
    static std::string dataHome() { return std::getenv("XDG_DATA_HOME"); }
    static std::string configHome() { return std::getenv("XDG_CONFIG_HOME"); }
};

TEST_F(FileTypesTest, EachStartRegistersTheLauncherItselfWithItsIcons)
{
    start();
    std::string entry =
        *platform::readFile(dataHome() + "/applications/kroveth-bsp-start-q3.desktop");
    EXPECT_EQ(
        SplitExec(KeyFileValue(entry, "Desktop Entry", "Exec"), "/maps/x.bsp"),
        (std::vector<std::string>{platform::executablePath(), "/map:", "/maps/x.bsp", "/go"}));
    EXPECT_EQ(KeyFileValue(*platform::readFile(configHome() + "/mimeapps.list"),
                           "Default Applications", "application/x-kroveth-profile"),
              "kroveth-kvp-open.desktop;");
    for (const char* icon : {"apps/kroveth.svg", "mimetypes/application-x-kroveth-profile.svg",
                             "mimetypes/application-x-quake3-map.svg"})
        EXPECT_TRUE(fs::exists(dataHome() + "/icons/hicolor/scalable/" + icon)) << icon;
}

TEST_F(FileTypesTest, TypesSetToZeroAreLeftAlone)
{
    settings.SetOptionInt("RegFileType .kvp", 0);
    settings.SetOptionInt("RegFileType .bsp", 0);
    start();
    // Works because the constructor removed the whole folder: its mere existence would mean that
    // something was registered.
    EXPECT_FALSE(fs::exists(dataHome()));
    EXPECT_FALSE(fs::exists(configHome() + "/mimeapps.list"));
}

} // namespace

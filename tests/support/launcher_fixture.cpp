#include "support/launcher_fixture.h"

#include "platform/paths.h"

#include <QComboBox>

#include <filesystem>

LauncherFixture::LauncherFixture() : m_previousFolder(platform::currentDirectory())
{
    dir.write("game/quake3.exe", "#!/bin/sh\necho \"$@\" > launched.txt\n");
    std::filesystem::permissions(dir.file("game/quake3.exe"), std::filesystem::perms::owner_all);
    dir.write("game/baseq3/maps/q3dm17.bsp", "IBSP");
    dir.write("game/baseq3/demos/duel.dm3", "");
    dir.makeDir("game/osp");
    settings.SetOptionString("Q3Path", gameFolder());
}

LauncherFixture::~LauncherFixture()
{
    window.reset();
    platform::changeDirectory(m_previousFolder);
}

void LauncherFixture::start(std::string arguments, std::string startFolder)
{
    window =
        std::make_unique<CLauncherDlg>(desktop, settings, std::move(arguments),
                                       startFolder.empty() ? dir.path() : std::move(startFolder));
    window->m_makeServerFinder = finders.factory();
    window->create();
    if (!window->isEnded())
        showActive(*window);
}

QComboBox* LauncherFixture::combo(int id) const
{
    return window->control<ComboBox>(id).combo();
}

std::vector<std::string> LauncherFixture::comboItems(int id) const
{
    const auto& box = window->control<ComboBox>(id);
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i)
        items.push_back(box.itemText(i));
    return items;
}

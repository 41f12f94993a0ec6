// The launcher as the handler of its profiles, of map files and of server links, registered for
// the user at every start, with the icons the file manager shows for them.

#include "app/launcher_dlg.h"

#include "options/file_associations.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "settings/settings_store.h"

#include <QFile>

namespace {

// Copies an icon of the launcher's resources into the user's icon theme, when it differs:
// an installed package has them in the system's theme, a launcher run from its build tree not.
void installIcon(const QString& resource, const std::string& target)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    std::string content(bytes.constData(), size_t(bytes.size()));
    if (platform::readFile(target) == content)
        return;
    std::string folder = target.substr(0, target.rfind('/'));
    if (platform::makeDirectories(folder))
        platform::replaceFileThroughLink(target, content);
}

} // namespace

void CLauncherDlg::RegisterFileTypes()
{
    const XdgFolders folders = XdgFoldersFromEnvironment();
    const std::string launcher = platform::executablePath();
    if (folders.dataHome.empty() || launcher.empty())
        return;
    const RegisteredTypes registered = ::RegisterFileTypes(m_settings, launcher, folders);
    // Server links from web pages: quake3://, and openarena:// when the game is OpenArena.
    // Turned off, both file types, the launcher leaves the desktop's handlers alone altogether.
    RegistrationChanges links;
    if ((registered.profiles || registered.maps) &&
        ::RegisterLinkHandler(launcher, m_strBaseDir == "BASEOA", folders, &links) == 0 &&
        links.desktopEntry)
        RunInstalledProgram({"update-desktop-database", folders.dataHome + "/applications"});
    // Failures are of no consequence here: the launcher runs the same without them.
    const std::string theme = folders.dataHome + "/icons/hicolor/scalable/";
    if (registered.profiles || registered.maps)
        installIcon(QStringLiteral(":/icons/kroveth.svg"), theme + "apps/kroveth.svg");
    if (registered.profiles)
        installIcon(QStringLiteral(":/icons/kroveth-profile.svg"),
                    theme + "mimetypes/application-x-kroveth-profile.svg");
    if (registered.maps)
        installIcon(QStringLiteral(":/icons/kroveth-map.svg"),
                    theme + "mimetypes/application-x-quake3-map.svg");
}

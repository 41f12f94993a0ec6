#include "gui_bench.h"

#include "quiet_desktop.h"

#include "app/launcher_dlg.h"
#include "platform/ascii.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/paths.h"
#include "resources/ids.h"
#include "settings/settings_store.h"

#include <QApplication>
#include <QComboBox>

#include <clocale>
#include <stdexcept>
#include <unistd.h>

namespace gui_bench {

// Answers nothing and, unless told to, starts nothing: no person sits at the benchmark.
class SilentDesktop : public bench_support::QuietDesktop {
public:
    explicit SilentDesktop(bool startsPrograms = false)
        : QuietDesktop(IDOK), m_startsPrograms(startsPrograms)
    {
    }

    const platform::ProcessSpec& lastStart() const { return m_lastStart; }
    int lastProcessId() const { return m_lastProcessId; }
    void forgetLastStart() { m_lastProcessId = 0; }

    platform::StartResult startProcess(const platform::ProcessSpec& spec) override
    {
        if (!m_startsPrograms)
            return {};
        // As the desktop of the installed launcher starts them.
        platform::StartResult result = platform::startDetached(spec);
        m_lastStart = spec;
        m_lastProcessId = result.started ? result.processId : 0;
        return result;
    }

private:
    bool m_startsPrograms;
    platform::ProcessSpec m_lastStart;
    int m_lastProcessId = 0;
};

namespace {

int g_argc = 1;
char g_programName[] = "kroveth_bench";
char* g_argv[] = {g_programName, nullptr};

// The map box as the main window's template has it, alone in a dialog.
const DialogTemplate& oneComboTemplate()
{
    static const DialogTemplate tpl{
        9001,
        "Maps",
        160,
        30,
        DialogStyle::None,
        {{IDC_MAP, ControlKind::ComboBox, "", 15, 10, 140, 81,
          ControlStyle::Sorted | ControlStyle::AutoHScroll | ControlStyle::VScroll}}};
    return tpl;
}

bool enter(const std::string& folder)
{
    return ::chdir(folder.c_str()) == 0;
}

} // namespace

OffscreenApplication::OffscreenApplication()
{
    // Qt reads the platform when the application is made; the variable goes back afterwards,
    // so that nothing else this process starts inherits it.
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    bool hadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    m_application = std::make_unique<QApplication>(g_argc, g_argv);
    if (hadPlatform)
        qputenv("QT_QPA_PLATFORM", platform);
    else
        qunsetenv("QT_QPA_PLATFORM");
    // QApplication takes the user's locale; the tables keep printing '.' decimals.
    std::setlocale(LC_NUMERIC, "C");
}

OffscreenApplication::~OffscreenApplication() = default;

void OffscreenApplication::settle()
{
    QApplication::processEvents();
}

LauncherWindow::LauncherWindow(const GameFolder& game, bool startsPrograms)
    : m_gamePath(game.gamePath), m_benchFolder(platform::currentDirectory()),
      m_desktop(std::make_unique<SilentDesktop>(startsPrograms)),
      m_settings(std::make_unique<SettingsStore>(game.settingsFolder, "kroveth.ini"))
{
    m_window = std::make_unique<CLauncherDlg>(*m_desktop, *m_settings);
    m_window->create();
    bool up = !m_window->isEnded() && m_window->window();
    if (up) {
        if (startsPrograms)
            m_window->control<Button>(IDC_EXIT_ON_LAUNCH).setChecked(false);
        m_window->window()->show();
        OffscreenApplication::settle();
    }
    // create() entered the game folder.
    leaveGameFolder();
    if (!up)
        throw std::runtime_error("the launcher's window did not come up over " + m_gamePath);
}

LauncherWindow::~LauncherWindow()
{
    m_window.reset();
    leaveGameFolder();
}

void LauncherWindow::enterGameFolder()
{
    if (!enter(m_gamePath))
        throw std::runtime_error("cannot enter " + m_gamePath);
}

void LauncherWindow::leaveGameFolder()
{
    enter(m_benchFolder);
}

void LauncherWindow::refreshMaps()
{
    m_window->RefreshMapsList();
}

int LauncherWindow::mapCount() const
{
    return m_window->control<ComboBox>(IDC_MAP).count();
}

int LauncherWindow::launch()
{
    m_desktop->forgetLastStart();
    m_window->OnLaunch();
    return m_desktop->lastProcessId();
}

const platform::ProcessSpec& LauncherWindow::lastLaunch() const
{
    return m_desktop->lastStart();
}

PlainComboFill::PlainComboFill() = default;
PlainComboFill::~PlainComboFill() = default;

void PlainComboFill::prepare()
{
    m_combo.reset();
    m_combo = std::make_unique<QComboBox>();
    m_combo->setEditable(true);
}

int PlainComboFill::fill(const std::vector<std::string>& names)
{
    QComboBox& combo = *m_combo;
    for (const std::string& name : names) {
        std::string key = platform::upperCopy(name);
        int count = combo.count();
        int position = 0;
        while (position < count &&
               platform::upperCopy(combo.itemText(position).toStdString()) <= key)
            ++position;
        combo.insertItem(position, QString::fromStdString(name));
    }
    return combo.sizeHint().width();
}

std::vector<std::string> PlainComboFill::items() const
{
    std::vector<std::string> items;
    for (int i = 0; i < m_combo->count(); ++i)
        items.push_back(m_combo->itemText(i).toStdString());
    return items;
}

FrameworkComboFill::FrameworkComboFill() : m_desktop(std::make_unique<SilentDesktop>()) {}
FrameworkComboFill::~FrameworkComboFill() = default;

void FrameworkComboFill::prepare()
{
    m_dialog.reset();
    m_dialog = std::make_unique<Dialog>(oneComboTemplate(), *m_desktop);
    m_dialog->create();
}

int FrameworkComboFill::fill(const std::vector<std::string>& names)
{
    ComboBox& maps = m_dialog->control<ComboBox>(IDC_MAP);
    maps.addStrings(names);
    return maps.combo()->sizeHint().width();
}

std::vector<std::string> FrameworkComboFill::items() const
{
    ComboBox& maps = m_dialog->control<ComboBox>(IDC_MAP);
    std::vector<std::string> items;
    for (int i = 0; i < maps.count(); ++i)
        items.push_back(maps.itemText(i));
    return items;
}

} // namespace gui_bench

// KroExample: an example Kroveth plug-in.
//
// It adds the tab "Example" with a few settings for hosting a game with bots, and shows what
// every export of kroveth_plugin.h is for:
//   - before the map: "+set bot_minplayers N" (nothing while "Minimum bots" is 0);
//   - after the map:  "+set g_spSkill N" and, when a message of the day is set,
//                     "+set g_motd \"...\"";
//   - "Hold launches (veto)" makes StartGame refuse every launch, while the command line can
//     still be shown and exported;
//   - the mods the launcher reports are listed in "Mods seen";
//   - the values are kept in the section [KroExample] of the launcher's settings files.
// The command-line texts are given only for a listen or dedicated server: a client joining a
// server has no use for server settings.
//
// It is built against the SDK header and Qt alone; everything it shares with the launcher goes
// through the ten exports.

#include "kroveth_plugin.h"

#include "ini_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kSection = "KroExample";
// Alt+A: the main window keeps Alt+X for "E&xit On Launch".
constexpr std::string_view kCaption = "Ex&ample";
constexpr std::string_view kInfo =
    "Kroveth example plug-in 1.0: bot and message-of-the-day settings";

constexpr int kMinSkill = 1;
constexpr int kMaxSkill = 5;
constexpr int kDefaultSkill = 3;
constexpr int kMaxMinBots = 16;
constexpr int kMotdMaxCharacters = 200;

// What the player has set. The page's controls write every change here at once, so the exports
// never depend on the page (which goes away with the main window).
struct Values {
    int botSkill = kDefaultSkill;
    int minBots = 0;
    std::string motd; // UTF-8, already cleaned (cleanMotd)
    bool veto = false;
};

Values g_values;
std::vector<std::string> g_mods;

struct Page {
    QPointer<QWidget> page;
    QPointer<QSpinBox> botSkill;
    QPointer<QSpinBox> minBots;
    QPointer<QLineEdit> motd;
    QPointer<QCheckBox> veto;
    QPointer<QComboBox> mods;
};
Page g_page;

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// sequence.
size_t utf8Prefix(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    size_t length = maxBytes;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

// Copies `text` into a launcher buffer of `size` bytes: cut to fit, always NUL-terminated.
void copyText(char* buffer, size_t size, std::string_view text)
{
    if (!buffer || size == 0)
        return;
    size_t length = utf8Prefix(text, size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// The message of the day goes into the command line inside double quotes: a quote would end
// the argument early and a backslash could escape the closing one, and control characters
// have no place in a command line. All of them are dropped.
std::string cleanMotd(std::string_view text)
{
    std::string out;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || byte < 0x20 || byte == 0x7F)
            continue;
        out += c;
    }
    return out;
}

bool isHosting(int serverMode)
{
    return serverMode == KROVETH_SERVER || serverMode == KROVETH_DEDICATED_SERVER;
}

std::string beforeMapText(int serverMode)
{
    if (!isHosting(serverMode) || g_values.minBots <= 0)
        return {};
    return "+set bot_minplayers " + std::to_string(g_values.minBots);
}

std::string afterMapText(int serverMode)
{
    if (!isHosting(serverMode))
        return {};
    std::string text = "+set g_spSkill " + std::to_string(g_values.botSkill);
    std::string motd = cleanMotd(g_values.motd);
    if (motd.find_first_not_of(' ') != std::string::npos) {
        // Cut the message, not the closing quote, when the whole text would not fit.
        constexpr std::string_view open = " +set g_motd \"";
        size_t room = (KROVETH_COMMAND_LINE_SIZE - 1) - text.size() - open.size() - 1;
        motd.resize(utf8Prefix(motd, room));
        text += open;
        text += motd;
        text += '"';
    }
    return text;
}

// A whole number from a settings value, as a profile-string reader takes it: leading blanks
// and digits (a sign allowed); `fallback` when there are none, clamped to [low, high].
int parseInt(const std::optional<std::string>& value, int fallback, int low, int high)
{
    if (!value)
        return fallback;
    std::string_view text = *value;
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (end == text.data())
        return fallback;
    if (error == std::errc::result_out_of_range)
        number = text.front() == '-' ? low : high;
    return int(std::clamp<long long>(number, low, high));
}

// Puts the values into the page's controls, whose change handlers store them back unchanged.
void showValues()
{
    Values values = g_values;
    if (g_page.botSkill)
        g_page.botSkill->setValue(values.botSkill);
    if (g_page.minBots)
        g_page.minBots->setValue(values.minBots);
    if (g_page.motd)
        g_page.motd->setText(QString::fromStdString(values.motd));
    if (g_page.veto)
        g_page.veto->setChecked(values.veto);
    g_values = values;
}

void addModToPage(const std::string& mod)
{
    if (g_page.mods) {
        g_page.mods->addItem(QString::fromStdString(mod));
        g_page.mods->setEnabled(true);
        if (g_page.mods->currentIndex() < 0) // the placeholder stays up until an entry is current
            g_page.mods->setCurrentIndex(0);
    }
}

QWidget* buildPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("kroExamplePage"));
    auto* column = new QVBoxLayout(page);

    auto* hosting = new QGroupBox(QStringLiteral("When hosting a game"), page);
    auto* form = new QFormLayout(hosting);

    auto* botSkill = new QSpinBox(hosting);
    botSkill->setObjectName(QStringLiteral("botSkill"));
    botSkill->setRange(kMinSkill, kMaxSkill);
    botSkill->setValue(g_values.botSkill);
    botSkill->setToolTip(QStringLiteral("How well the bots play, 1 to 5 (g_spSkill)"));
    form->addRow(QStringLiteral("Bot s&kill:"), botSkill);

    auto* minBots = new QSpinBox(hosting);
    minBots->setObjectName(QStringLiteral("minBots"));
    minBots->setRange(0, kMaxMinBots);
    minBots->setSpecialValueText(QStringLiteral("None"));
    minBots->setValue(g_values.minBots);
    minBots->setToolTip(
        QStringLiteral("The server adds bots until this many players are in (bot_minplayers)"));
    form->addRow(QStringLiteral("Minimum bo&ts:"), minBots);

    auto* motd = new QLineEdit(hosting);
    motd->setObjectName(QStringLiteral("motd"));
    motd->setMaxLength(kMotdMaxCharacters);
    // Quotes and backslashes cannot be typed: they would break the quoted argument.
    motd->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^\"\\\\\\x00-\\x1f\\x7f]*")), motd));
    motd->setPlaceholderText(QStringLiteral("Shown to players as they join"));
    motd->setText(QString::fromStdString(g_values.motd));
    motd->setToolTip(QStringLiteral("The server's message of the day (g_motd)"));
    form->addRow(QStringLiteral("Message of the da&y:"), motd);
    column->addWidget(hosting);

    auto* veto = new QCheckBox(QStringLiteral("&Hold launches (veto)"), page);
    veto->setObjectName(QStringLiteral("veto"));
    veto->setChecked(g_values.veto);
    veto->setToolTip(QStringLiteral(
        "While ticked no game is started; the command line can still be shown and exported"));
    column->addWidget(veto);

    auto* modsForm = new QFormLayout;
    auto* mods = new QComboBox(page);
    mods->setObjectName(QStringLiteral("modsSeen"));
    mods->setEditable(false);
    mods->setPlaceholderText(QStringLiteral("No mods reported"));
    mods->setToolTip(QStringLiteral("The mods the launcher told this plug-in about"));
    mods->setEnabled(false);
    modsForm->addRow(QStringLiteral("Mod&s seen:"), mods);
    column->addLayout(modsForm);
    column->addStretch(1);

    QObject::connect(botSkill, &QSpinBox::valueChanged,
                     [](int value) { g_values.botSkill = value; });
    QObject::connect(minBots, &QSpinBox::valueChanged, [](int value) { g_values.minBots = value; });
    QObject::connect(motd, &QLineEdit::textChanged,
                     [](const QString& text) { g_values.motd = cleanMotd(text.toStdString()); });
    QObject::connect(veto, &QCheckBox::toggled, [](bool checked) { g_values.veto = checked; });

    g_page = {page, botSkill, minBots, motd, veto, mods};
    for (const std::string& mod : g_mods)
        addModToPage(mod);
    return page;
}

} // namespace

extern "C" {

KROVETH_EXPORT void MakeDlg(KrovethRect* pageArea, void* parent)
{
    QWidget* page = g_page.page;
    if (!page)
        page = buildPage(static_cast<QWidget*>(parent));
    if (pageArea)
        page->setGeometry(pageArea->left, pageArea->top,
                          std::max(0, pageArea->right - pageArea->left),
                          std::max(0, pageArea->bottom - pageArea->top));
    // Hidden until our tab is chosen, also when the main window is shown later.
    page->hide();
}

KROVETH_EXPORT void GetPluginCaption(char* buffer)
{
    copyText(buffer, KROVETH_CAPTION_SIZE, kCaption);
}

KROVETH_EXPORT void ShowDlg(int show)
{
    if (!g_page.page)
        return;
    if (show) {
        g_page.page->show();
        g_page.page->raise();
    } else {
        g_page.page->hide();
    }
}

KROVETH_EXPORT void ModListAdd(const char* modName)
{
    if (!modName || !*modName)
        return;
    std::string mod(modName);
    if (std::find(g_mods.begin(), g_mods.end(), mod) != g_mods.end())
        return;
    g_mods.push_back(mod);
    addModToPage(mod);
}

KROVETH_EXPORT void DataLoad(const char* settingsFile)
{
    // A value that is missing (or a file that is) gives the default, as for the launcher's own.
    kro_example::ini::Entries entries;
    if (settingsFile)
        entries = kro_example::ini::readSection(settingsFile, kSection);
    using kro_example::ini::find;
    Values values;
    values.botSkill = parseInt(find(entries, "BotSkill"), kDefaultSkill, kMinSkill, kMaxSkill);
    values.minBots = parseInt(find(entries, "MinBots"), 0, 0, kMaxMinBots);
    values.motd = cleanMotd(find(entries, "MOTD").value_or(std::string()));
    values.veto = parseInt(find(entries, "Veto"), 0, INT_MIN, INT_MAX) != 0;
    g_values = values;
    showValues();
}

KROVETH_EXPORT void DataSave(const char* settingsFile)
{
    if (!settingsFile)
        return;
    kro_example::ini::writeSection(settingsFile, kSection,
                                   {{"BotSkill", std::to_string(g_values.botSkill)},
                                    {"MinBots", std::to_string(g_values.minBots)},
                                    {"MOTD", g_values.motd},
                                    {"Veto", g_values.veto ? "1" : "0"}});
}

KROVETH_EXPORT int GetCommandLineBeforeMap(char* buffer, const char* /*gameDir*/, int serverMode)
{
    copyText(buffer, KROVETH_COMMAND_LINE_SIZE, beforeMapText(serverMode));
    return 1; // the veto is for launches only (StartGame)
}

KROVETH_EXPORT int GetCommandLineAfterMap(char* buffer, const char* /*gameDir*/, int serverMode)
{
    copyText(buffer, KROVETH_COMMAND_LINE_SIZE, afterMapText(serverMode));
    return 1;
}

KROVETH_EXPORT int StartGame(void)
{
    return g_values.veto ? 0 : 1;
}

KROVETH_EXPORT void GetPluginInfo(char* buffer)
{
    copyText(buffer, KROVETH_INFO_SIZE, kInfo);
}

} // extern "C"

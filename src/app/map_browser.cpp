// The main window's way to the Maps dialog (the map menu's "Browse Maps...", Ctrl+M in the map
// box, the map cycle editor) and the map box's tooltip with the entered map's picture.

#include "app/launcher_dlg.h"

#include "content/levelshots.h"
#include "content/map_listing.h"
#include "content/maps_dlg.h"
#include "launch/command_line_text.h"
#include "platform/ascii.h"
#include "platform/data_exchange.h"
#include "platform/qt_text.h"
#include "resources/ids.h"

#include <QBuffer>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QToolTip>

namespace {

// The map box's tooltip, made when it is asked for.
class MapBoxToolTips : public QObject {
public:
    MapBoxToolTips(std::function<std::string()> text, QObject* parent)
        : QObject(parent), m_text(std::move(text))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        std::string text = m_text();
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), toQString(text), qobject_cast<QWidget*>(watched));
        return true;
    }

private:
    std::function<std::string()> m_text;
};

QString pngDataUrl(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

void CLauncherDlg::SetUpMapBox()
{
    auto* box = static_cast<QComboBox*>(control(IDC_MAP).widget());
    // Ctrl+M: the combo box keeps F4 and Alt+Down for its list, Alt+M is the group's mnemonic.
    auto* browse = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), box);
    browse->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(browse, &QShortcut::activated, box, [this] { OnBrowseMaps(); });
    auto* tips = new MapBoxToolTips([this] { return MapBoxToolTip(); }, box);
    box->installEventFilter(tips);
    if (QLineEdit* edit = box->lineEdit())
        edit->installEventFilter(tips);
}

const std::vector<MapIndexEntry>& CLauncherDlg::mapIndex()
{
    std::string mod = modFolder();
    if (!m_mapIndex || mod != m_strMapIndexMod) {
        m_mapIndex =
            std::make_shared<const std::vector<MapIndexEntry>>(BuildMapIndex(gameLayout(), mod));
        m_strMapIndexMod = mod;
        m_strToolTipMap.clear();
    }
    return *m_mapIndex;
}

std::optional<std::string> CLauncherDlg::BrowseMaps(Dialog& owner, const std::string& current)
{
    // The tab's game type as it is shown; nothing else of the tab is read, so a half-typed
    // number there brings no message.
    std::string type;
    if (m_gameTab.isCreated()) {
        GameSettings shown = m_gameTab.m_values;
        DataExchange dx(m_gameTab, true);
        dx.radio(IDC_GT_FFA, shown.gameType);
        dx.integer(IDC_GT_CUSTOM_TYPE, shown.customGameType, kMinCustomGameType, kMaxCustomGameType,
                   false, "Custom game type");
        type = ArenaGameType(EffectiveGameType(shown));
    }
    // Made afresh: the dialog is where a player looks for a map just copied into the game.
    m_mapIndex.reset();
    mapIndex();
    CMapsDlg browser(desktop(), m_mapIndex, type, current);
    if (browser.runModal(&owner) != IDOK)
        return std::nullopt;
    return browser.m_strMap;
}

void CLauncherDlg::OnBrowseMaps()
{
    UpdateData(true);
    std::optional<std::string> chosen = BrowseMaps(*this, IsDemoName(m_strMap) ? "" : m_strMap);
    if (!chosen)
        return;
    m_strMap = *chosen;
    UpdateData(false);
    UpdateMapDemoCaption();
    control(IDC_MAP).setFocus();
}

std::string CLauncherDlg::MapBoxToolTip()
{
    std::string name = control<ComboBox>(IDC_MAP).text();
    if (name.empty() || IsDemoName(name))
        return {};
    if (m_mapIndex && platform::equalsNoCase(name, m_strToolTipMap) &&
        modFolder() == m_strMapIndexMod)
        return m_strToolTip;
    const std::vector<MapIndexEntry>& maps = mapIndex();
    auto found = std::find_if(maps.begin(), maps.end(), [&name](const MapIndexEntry& map) {
        return platform::equalsNoCase(map.name, name);
    });
    m_strToolTipMap = name;
    m_strToolTip.clear();
    if (found == maps.end())
        return {};
    QString text = QStringLiteral("<b>") + toQString(MapTitle(*found)).toHtmlEscaped() +
                   QStringLiteral("</b><br>") + toQString(found->name).toHtmlEscaped();
    if (std::string note = CopiesNote(*found); !note.empty())
        text += QStringLiteral("<br>") + toQString(note).toHtmlEscaped();
    if (found->levelshot) {
        // Decoded here, once per map: one small picture, when the player asks for it.
        QImage picture = DecodeLevelshot(*found->levelshot, CMapsDlg::ThumbnailSize());
        if (!picture.isNull())
            text += QStringLiteral("<br><img src=\"") + pngDataUrl(picture) + QStringLiteral("\">");
    }
    m_strToolTip = fromQString(text);
    return m_strToolTip;
}

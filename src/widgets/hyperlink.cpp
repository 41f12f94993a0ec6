#include "widgets/hyperlink.h"

#include "platform/ascii.h"
#include "platform/dialog.h"
#include "platform/qt_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QRegularExpression>
#include <QUrl>

#include <array>
#include <filesystem>

namespace {

// Result codes of OpenTarget, numbered as the operating system's opener numbers its reasons.
constexpr int kFileNotFound = 2;
constexpr int kNoAssociation = 31;
constexpr int kOpened = 33;
constexpr int kLastFailure = 32;

constexpr std::array<std::string_view, 3> kOpenableSchemes = {"http", "https", "mailto"};

// A web address without its scheme: a host name of at least two labels whose last one starts
// with a letter, an optional port, and an optional path, query or fragment without blanks.
bool looksLikeWebAddress(std::string_view target)
{
    static const QRegularExpression address(QStringLiteral(
        R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\.)+[A-Za-z][A-Za-z0-9-]{0,62})"
        R"((?::[0-9]{1,5})?(?:[/?#][^\s]*)?$)"));
    return address.match(toQString(target)).hasMatch();
}

// The local file a target names: an absolute path or a file: URL of this machine (its %XX
// decoded); empty when it names none.
std::string localFile(std::string_view target)
{
    if (target.starts_with('/'))
        return std::string(target);
    QUrl url(toQString(target), QUrl::StrictMode);
    bool here = url.host().isEmpty() || url.host() == QStringLiteral("localhost");
    if (url.isValid() && url.isLocalFile() && here)
        return fromQString(url.path(QUrl::FullyDecoded));
    return {};
}

// A file that would start something when opened: a program, or a desktop entry (which names
// a program to run).
bool startsAProgram(const std::filesystem::path& file, std::filesystem::perms mode)
{
    using std::filesystem::perms;
    constexpr auto anyExec = perms::owner_exec | perms::group_exec | perms::others_exec;
    constexpr std::string_view entry = ".desktop";
    std::string name = file.filename().string();
    bool desktopEntry =
        name.size() >= entry.size() &&
        platform::equalsNoCase(std::string_view(name).substr(name.size() - entry.size()), entry);
    return (mode & anyExec) != perms::none || desktopEntry;
}

bool hasOpenableScheme(std::string_view target)
{
    size_t colon = target.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view scheme = target.substr(0, colon);
    for (std::string_view allowed : kOpenableSchemes)
        if (platform::equalsNoCase(scheme, allowed))
            return true;
    return false;
}

std::string linkErrorReason(int code)
{
    switch (code) {
    case 0:
        return "The operating system is out\nof memory or resources.";
    case 2:
        return "The specified file was not found.";
    case 3:
        return "The specified path was not found.";
    case 5:
        return "The operating system denied\naccess to the specified file.";
    case 8:
        return "There was not enough memory to complete the operation.";
    case 11:
        return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26:
        return "A sharing violation occurred. ";
    case 27:
        return "The filename association is\nincomplete or invalid.";
    case 28:
        return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29:
        return "The DDE transaction failed.";
    case 30:
        return "The DDE transaction could not\nbe completed because other DDE transactions\n"
               "were being processed.";
    case 31:
        return "There is no application associated\nwith the given filename extension.";
    case 32:
        return "The specified dynamic-link library was not found.";
    case CHyperLink::kNotOpened:
        return "Links of this kind are not opened.";
    default:
        return "Unknown Error (" + std::to_string(code) + ") occurred.";
    }
}

// The label among the dialog's controls takes its turn in the tab order where the template
// puts it: labels are left out of the order when the dialog is built.
void putInTabOrder(const Dialog& dialog, QWidget* label)
{
    QWidget* previous = nullptr;
    for (const auto& control : dialog.controls()) {
        if (control->widget() == label)
            break;
        if (control->widget()->focusPolicy() != Qt::NoFocus)
            previous = control->widget();
    }
    if (previous)
        QWidget::setTabOrder(previous, label);
}

} // namespace

// Watches the label's mouse, focus and key events for the link it belongs to.
class CHyperLink::Events : public QObject {
public:
    Events(CHyperLink& link, QObject* label) : QObject(label), m_link(link) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override { return m_link.handle(event); }

private:
    CHyperLink& m_link;
};

CHyperLink::~CHyperLink()
{
    delete m_events.data();
}

void CHyperLink::attach(Dialog& dialog, int id)
{
    delete m_events.data();
    m_dialog = &dialog;
    m_control = &dialog.control(id);
    m_bFocused = m_bMouseOver = m_bVisited = false;
    auto* label = qobject_cast<QLabel*>(m_control->widget());
    if (!label)
        qFatal("control %d of dialog %d is no label to make a link of", id, dialog.tpl().id);

    if (m_strTarget.empty())
        m_strTarget = m_control->text();
    if (m_control->text().empty())
        m_control->setText(m_strTarget);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    label->setFocusPolicy(Qt::StrongFocus);
    label->setMouseTracking(true); // moves arrive without a button held, to follow the pointer
    label->setAutoFillBackground(false);
    putInTabOrder(dialog, label);
    m_events = new Events(*this, label);
    label->installEventFilter(m_events);
    FitToText();
    m_control->setToolTip(m_strTarget);
    redraw();
}

void CHyperLink::SetLinkTarget(std::string_view target)
{
    m_strTarget = target;
    if (!attached())
        return;
    FitToText();
    m_control->setToolTip(m_strTarget);
    m_control->show(true);
}

void CHyperLink::FitToText()
{
    if (!attached())
        return;
    auto* label = static_cast<QLabel*>(m_control->widget());
    QFontMetrics metrics(label->font());
    int width = metrics.horizontalAdvance(label->text());
    int height = metrics.height();
    QMargins border = label->contentsMargins();
    QRect inner = label->geometry().marginsRemoved(border);
    bool rightAligned = label->alignment() & Qt::AlignRight;
    int left = rightAligned ? inner.x() + inner.width() - width : inner.x();
    label->setGeometry(QRect(left, inner.y(), width, height).marginsAdded(border));
}

int CHyperLink::OpenTarget(Desktop& desktop, std::string_view target)
{
    if (target.empty())
        return kFileNotFound;
    auto open = [&desktop](std::string_view what) {
        return desktop.openWithSystem(what) ? kOpened : kNoAssociation;
    };
    if (hasOpenableScheme(target))
        return open(target);
    if (looksLikeWebAddress(target))
        return open("https://" + std::string(target));
    std::string file = localFile(target);
    if (file.empty())
        return kNotOpened;
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status))
        return kFileNotFound;
    if (!std::filesystem::is_regular_file(status) || startsAProgram(file, status.permissions()))
        return kNotOpened;
    return open(file);
}

void CHyperLink::OpenLink()
{
    if (!m_dialog)
        return;
    int result = OpenTarget(m_dialog->desktop(), m_strTarget);
    if (result <= kLastFailure) {
        m_dialog->desktop().beep();
        ShowLinkError(result);
        return;
    }
    m_bVisited = true;
    redraw();
}

void CHyperLink::ShowLinkError(int code)
{
    if (m_dialog)
        m_dialog->messageBox("Can't open link:\n\n" + linkErrorReason(code), kApplicationName,
                             MessageIcon::Warning);
}

QColor CHyperLink::textColour() const
{
    if (m_bFocused)
        return focusColour();
    return m_bVisited ? visitedColour() : linkColour();
}

void CHyperLink::redraw()
{
    if (!attached())
        return;
    QWidget* label = m_control->widget();
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, textColour());
    label->setPalette(palette);
}

// Leaving the label ends hovering, and a button released outside it opens nothing: what
// started over the link has to end over it.
bool CHyperLink::handle(QEvent* event)
{
    QWidget* label = m_control->widget();
    switch (event->type()) {
    case QEvent::MouseMove: {
        QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        bool inside = label->rect().contains(at);
        if (inside != m_bMouseOver) {
            m_bMouseOver = inside;
            redraw();
        }
        return false;
    }
    case QEvent::Leave:
        if (m_bMouseOver) {
            m_bMouseOver = false;
            redraw();
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // the second press of a double click
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        label->setFocus(Qt::MouseFocusReason);
        m_bFocused = true;
        redraw();
        return true;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (m_bFocused && label->rect().contains(mouse->position().toPoint()))
            OpenLink();
        return true;
    }
    case QEvent::FocusIn:
        m_bFocused = true;
        redraw();
        return false;
    case QEvent::FocusOut:
        m_bFocused = false;
        m_bMouseOver = false;
        redraw();
        return false;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space)
            return false;
        OpenLink();
        return true;
    default:
        return false;
    }
}

#include "platform/property_sheet.h"

#include "platform/dialog_units.h"

#include <QApplication>
#include <QFrame>
#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <QWidget>

#include <algorithm>

namespace {

using K = ControlKind;

// The sheet's measures in dialog units: its margins, the room between a tab's frame and the page
// inside it, and its buttons.
constexpr int kMargin = 7;
constexpr int kPagePad = 2;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;
// What the tabs themselves take above the pages, until they are measured in the font they use.
constexpr int kTabRowGuess = 14;

} // namespace

// ---- a page -------------------------------------------------------------------------------------

PropertyPage::PropertyPage(const DialogTemplate& tpl, Desktop& desktop) : Dialog(tpl, desktop) {}

void PropertyPage::activate()
{
    if (m_sheet)
        m_sheet->setActivePage(m_sheet->pageIndex(*this));
}

void PropertyPage::OnOK()
{
    if (m_sheet)
        m_sheet->notify(IDOK, Notification::Clicked);
}

void PropertyPage::OnCancel()
{
    if (m_sheet)
        m_sheet->notify(IDCANCEL, Notification::Clicked);
}

// ---- the sheet ----------------------------------------------------------------------------------

PropertySheetTemplate::PropertySheetTemplate(int templateId, std::string caption)
    : m_sheetCaption(std::move(caption)),
      m_sheetTemplate{templateId,
                      m_sheetCaption,
                      0,
                      0,
                      DialogStyle::SystemMenu,
                      {
                          {PropertySheet::kTabControlId, K::TabControl, "", 0, 0, 0, 0},
                          {IDOK, K::DefaultPushButton, "OK", 0, 0, kButtonWidth, kButtonHeight},
                          {IDCANCEL, K::PushButton, "Cancel", 0, 0, kButtonWidth, kButtonHeight},
                      }}
{
}

PropertySheet::PropertySheet(int templateId, std::string caption, Desktop& desktop)
    : PropertySheetTemplate(templateId, std::move(caption)), Dialog(m_sheetTemplate, desktop)
{
    on(kTabControlId, Notification::SelChange, [this] { followTab(); });
}

// The pages may be gone already (members of a derived sheet): only the window is left to go.
PropertySheet::~PropertySheet()
{
    destroyWindow();
}

void PropertySheet::destroySheet()
{
    for (PropertyPage* page : m_pages)
        page->takeDown();
    destroyWindow();
    m_active = -1;
}

void PropertySheet::addPage(PropertyPage& page)
{
    page.m_sheet = this;
    m_pages.push_back(&page);

    // The template, in dialog units, holds the largest page; layOut() corrects it in pixels
    // once the tabs can be measured.
    int pageCx = 0, pageCy = 0;
    for (const PropertyPage* each : m_pages) {
        pageCx = std::max(pageCx, each->tpl().cx);
        pageCy = std::max(pageCy, each->tpl().cy);
    }
    std::vector<ControlTemplate>& controls = m_sheetTemplate.controls;
    ControlTemplate& tabs = controls[0];
    tabs.x = kMargin;
    tabs.y = kMargin;
    tabs.cx = pageCx + 2 * kPagePad;
    tabs.cy = kTabRowGuess + pageCy + 2 * kPagePad;
    int buttonsY = tabs.y + tabs.cy + kMargin;
    ControlTemplate& cancel = controls[2];
    cancel.x = tabs.x + tabs.cx - kButtonWidth;
    cancel.y = buttonsY;
    ControlTemplate& ok = controls[1];
    ok.x = cancel.x - kButtonGap - kButtonWidth;
    ok.y = buttonsY;
    m_sheetTemplate.cx = tabs.x + tabs.cx + kMargin;
    m_sheetTemplate.cy = buttonsY + kButtonHeight + kMargin;
}

int PropertySheet::pageIndex(const PropertyPage& page) const
{
    auto found = std::find(m_pages.begin(), m_pages.end(), &page);
    return found == m_pages.end() ? -1 : int(found - m_pages.begin());
}

int PropertySheet::runModal(Dialog* owner)
{
    create(owner);
    int result = desktop().runModal(*this);
    destroySheet();
    return result;
}

bool PropertySheet::OnInitDialog()
{
    m_active = -1;
    TabControl& tabs = tabControl();
    tabs.deleteAllItems();
    for (int i = 0; i < pageCount(); ++i)
        tabs.insertItem(i, page(i).title());
    // The row of tabs takes the focus itself: it shows it, and its arrow keys choose a page.
    tabs.widget()->setFocusProxy(tabs.tabs());
    layOut();

    struct Move {
        QKeySequence keys;
        int delta;
    };
    const Move moves[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const Move& move : moves) {
        auto* shortcut = new QShortcut(move.keys, window());
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window(),
                         [this, delta = move.delta] { step(delta); });
    }

    if (pageCount() > 0)
        showPage(0, false);
    return true;
}

// The pages' room in pixels: the largest page inside the tabs' frame, the buttons under it at
// the right, the window around them.
void PropertySheet::layOut()
{
    DialogUnits units(window()->font());
    QSize pageSize(0, 0);
    for (const PropertyPage* each : m_pages)
        pageSize = pageSize.expandedTo(units.toPixels(0, 0, each->tpl().cx, each->tpl().cy).size());

    TabControl& tabs = tabControl();
    QWidget* frame = tabs.widget();
    QTabBar* bar = tabs.tabs();
    int rowHeight = std::max(bar->sizeHint().height(), bar->minimumSizeHint().height());
    int padX = units.toPixelsX(kPagePad), padY = units.toPixelsY(kPagePad);
    int marginX = units.toPixelsX(kMargin), marginY = units.toPixelsY(kMargin);

    QRect tabsRect(marginX, marginY, pageSize.width() + 2 * padX,
                   rowHeight + pageSize.height() + 2 * padY);
    frame->setGeometry(tabsRect);
    bar->setGeometry(0, 0, tabsRect.width(), rowHeight);
    // The panel the pages lie on, drawn under the row of tabs.
    if (auto* panel = frame->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        panel->setGeometry(0, rowHeight - 1, tabsRect.width(), tabsRect.height() - rowHeight + 1);
    m_pageOrigin = tabsRect.topLeft() + QPoint(padX, rowHeight + padY);

    QWidget* ok = control(IDOK).widget();
    QWidget* cancel = control(IDCANCEL).widget();
    int buttonsY = tabsRect.bottom() + 1 + marginY;
    cancel->move(tabsRect.right() + 1 - cancel->width(), buttonsY);
    ok->move(cancel->x() - units.toPixelsX(kButtonGap) - ok->width(), buttonsY);
    int bottom = std::max(ok->geometry().bottom(), cancel->geometry().bottom()) + 1;
    window()->setFixedSize(tabsRect.right() + 1 + marginX, bottom + marginY);
}

bool PropertySheet::setActivePage(int index)
{
    if (index < 0 || index >= pageCount() || !isCreated())
        return false;
    if (index == m_active)
        return true;
    if (PropertyPage* current = activePage(); current && !current->OnKillActive()) {
        tabControl().setCurrentIndex(m_active);
        return false;
    }
    showPage(index, false);
    return true;
}

void PropertySheet::showPage(int index, bool focusIt)
{
    PropertyPage& next = page(index);
    PropertyPage* previous = activePage();
    QWidget* focus = QApplication::focusWidget();
    bool focusWasOnPage =
        previous && previous->window() && focus && previous->window()->isAncestorOf(focus);
    if (!next.isCreated()) {
        next.create(this);
        // Group boxes let the mouse through to the controls they frame, wherever they come in
        // the template (a later control lies under an earlier one).
        for (const auto& control : next.controls())
            if (control->kind() == ControlKind::GroupBox)
                control->widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
        placePage(next, m_pageOrigin, kTabControlId);
    }
    m_active = index;
    tabControl().setCurrentIndex(index);
    next.window()->show();
    next.window()->raise();
    if (previous && previous != &next)
        previous->window()->hide();
    if (focusIt || focusWasOnPage) {
        for (const auto& control : next.controls()) {
            QWidget* widget = control->widget();
            if (widget->focusPolicy() != Qt::NoFocus && !widget->isHidden() &&
                widget->isEnabled()) {
                widget->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    next.OnSetActive();
}

void PropertySheet::step(int delta)
{
    if (pageCount() == 0 || m_active < 0)
        return;
    int index = ((m_active + delta) % pageCount() + pageCount()) % pageCount();
    if (index == m_active)
        return;
    if (PropertyPage* current = activePage(); !current->OnKillActive())
        return;
    showPage(index, true);
}

void PropertySheet::followTab()
{
    int index = tabControl().currentIndex();
    if (index != m_active)
        setActivePage(index);
}

void PropertySheet::OnOK()
{
    if (PropertyPage* current = activePage(); current && !current->OnKillActive())
        return;
    for (PropertyPage* each : m_pages)
        if (each->isCreated() && !each->OnApply())
            return;
    endDialog(IDOK);
}

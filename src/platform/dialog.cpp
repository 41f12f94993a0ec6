#include "platform/dialog.h"

#include "platform/data_exchange.h"
#include "platform/dialog_units.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

// The window of a Dialog: routes the keys and the close box the way dialogs expect them.
class DialogWindow : public QDialog {
public:
    DialogWindow(Dialog& dialog, QWidget* parent) : QDialog(parent), m_dialog(dialog) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        bool escape = event->key() == Qt::Key_Escape;
        // A page handles its own Enter and Escape too: its OK and Cancel decide what they do.
        if ((enter || escape) && event->modifiers() == Qt::NoModifier) {
            if (enter)
                m_dialog.pressEnter();
            else
                m_dialog.notify(IDCANCEL, Notification::Clicked);
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_dialog.isEnded())
            m_dialog.notify(IDCANCEL, Notification::Clicked);
        if (m_dialog.isEnded())
            event->accept();
        else
            event->ignore();
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        m_dialog.OnContextMenu(event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
    }
    void reject() override { m_dialog.notify(IDCANCEL, Notification::Clicked); }
    void accept() override { m_dialog.notify(IDOK, Notification::Clicked); }

private:
    Dialog& m_dialog;
};

namespace {

// A push button whose owner paints its face and watches where it is pressed.
class OwnerDrawPushButton : public QPushButton {
public:
    OwnerDrawPushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}
    OwnerDrawButton* control = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!control || !control->painter()) {
            QPushButton::paintEvent(event);
            return;
        }
        QPainter painter(this);
        OwnerDrawButton::DrawState state;
        state.pressed = isDown();
        state.focused = hasFocus();
        state.disabled = !isEnabled();
        state.hovered = underMouse();
        control->painter()(painter, state);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        bool alt = event->modifiers() & Qt::AltModifier;
        if (control && control->keyHook() && control->keyHook()(event->key(), alt))
            return;
        QPushButton::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (control && control->pressHook())
            control->pressHook()(int(event->position().x()), int(event->position().y()));
        QPushButton::mousePressEvent(event);
    }
};

// A group box whose mnemonic moves the focus to the control after it, as dialogs do.
class MnemonicGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;
    std::function<void()> onMnemonic;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut && onMnemonic) {
            onMnemonic();
            return true;
        }
        return QGroupBox::event(event);
    }
};

// The arrow keys in a spin button's edit field step it, as its arrows do.
class SpinKeys : public QObject {
public:
    SpinKeys(SpinButton* spin, QObject* parent) : QObject(parent), m_spin(spin) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            return false;
        m_spin->step(key == Qt::Key_Up ? 1 : -1);
        return true;
    }

private:
    SpinButton* m_spin;
};

// Backspace takes a byte that is not UTF-8 away whole. Left alone, the edit fields would take
// only the mark after the byte's character (see text_bytes.h) and leave the UTF-8 letter it looks
// like; the cursor and Delete already treat the two as one.
class ByteKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Backspace)
            return false;
        QLineEdit* line = qobject_cast<QLineEdit*>(watched);
        if (auto* combo = qobject_cast<QComboBox*>(watched))
            line = combo->lineEdit();
        if (line) {
            int at = line->cursorPosition();
            const QString& text = line->text();
            if (!line->hasSelectedText() && at >= 2 && byteBefore(text.at(at - 2), text.at(at - 1)))
                line->setSelection(at - 2, 2);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(watched)) {
            QTextCursor cursor = plain->textCursor();
            int at = cursor.position();
            const QTextDocument* document = plain->document();
            if (!cursor.hasSelection() && at >= 2 &&
                byteBefore(document->characterAt(at - 2), document->characterAt(at - 1))) {
                cursor.setPosition(at - 2);
                cursor.setPosition(at, QTextCursor::KeepAnchor);
                plain->setTextCursor(cursor);
            }
        }
        return false; // the field's own Backspace takes the selection away
    }

private:
    static bool byteBefore(QChar shown, QChar mark)
    {
        return mark.unicode() == platform::kByteMark &&
               platform::byteForCharacter(shown.unicode()) >= 0;
    }
};

Qt::Alignment textAlignment(unsigned style, Qt::Alignment vertical)
{
    Qt::Alignment horizontal = (style & ControlStyle::Centered)       ? Qt::AlignHCenter
                               : (style & ControlStyle::RightAligned) ? Qt::AlignRight
                                                                      : Qt::AlignLeft;
    return horizontal | ((style & ControlStyle::VCentered) ? Qt::AlignVCenter : vertical);
}

// The room a control's text needs, where the toolkit draws it larger than the template allows.
QSize textRoom(ControlKind kind, QWidget* widget)
{
    QFontMetrics metrics(widget->font());
    switch (kind) {
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        return widget->sizeHint();
    case ControlKind::Label:
        if (auto* label = static_cast<QLabel*>(widget);
            !label->wordWrap() && !label->text().isEmpty())
            return label->sizeHint();
        return {};
    case ControlKind::GroupBox:
        return {metrics.horizontalAdvance(static_cast<QGroupBox*>(widget)->title()) + 16, 0};
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::OwnerDrawButton: {
        QString text = static_cast<QAbstractButton*>(widget)->text().remove(QLatin1Char('&'));
        return {metrics.horizontalAdvance(text) + 8, metrics.height()};
    }
    default:
        return {};
    }
}

// Templates were drawn for one font; another font may need a little more room for the same
// text. A control whose text would be cut off grows, away from its aligned edge (vertically
// about its centre), as far as the dialog allows, so nothing is clipped at any font size.
QRect fitToText(ControlKind kind, unsigned style, QWidget* widget, QRect rect, const QRect& client)
{
    QSize needed = textRoom(kind, widget);
    int extraWidth = needed.width() - rect.width();
    if (extraWidth > 0) {
        if (style & ControlStyle::RightAligned)
            rect.setLeft(rect.left() - extraWidth);
        else if (style & ControlStyle::Centered)
            rect.adjust(-extraWidth / 2, 0, extraWidth - extraWidth / 2, 0);
        else
            rect.setRight(rect.right() + extraWidth);
    }
    int extraHeight = needed.height() - rect.height();
    if (extraHeight > 0)
        rect.adjust(0, -extraHeight / 2, 0, extraHeight - extraHeight / 2);
    return rect.intersected(client);
}

bool takesFocus(const ControlTemplate& tpl)
{
    switch (tpl.kind) {
    case ControlKind::GroupBox:
    case ControlKind::Label:
    case ControlKind::Icon:
    case ControlKind::SpinButton:
    case ControlKind::EtchedLine:
    case ControlKind::Picture:
        return false;
    default:
        return !(tpl.style & ControlStyle::NoTabStop);
    }
}

} // namespace

QSize Dialog::roomOnScreen(const QScreen& screen)
{
    // The window manager's frame and title bar take this much around the client area.
    constexpr int kFrameRoom = 40;
    QSize available = screen.availableGeometry().size();
    return {std::max(0, available.width() - kFrameRoom),
            std::max(0, available.height() - kFrameRoom)};
}

Dialog::Dialog(const DialogTemplate& tpl, Desktop& desktop) : m_tpl(tpl), m_desktop(desktop) {}

Dialog::~Dialog()
{
    destroyWindow();
}

void Dialog::destroyWindow()
{
    m_notifying = false;
    m_byId.clear();
    delete m_window.data();
    m_controls.clear();
    m_notifying = true;
}

QDialog* Dialog::window() const
{
    return m_window.data();
}

void Dialog::create(Dialog* parent)
{
    destroyWindow();
    m_parent = parent;
    m_ended = false;
    m_result = 0;
    bool child = m_tpl.style & DialogStyle::Child;
    m_window = new DialogWindow(*this, parent ? parent->window() : nullptr);
    if (child) {
        m_window->setWindowFlags(Qt::Widget);
    } else {
        // A fixed size: the window manager offers neither maximizing nor minimizing.
        m_window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
        m_window->setWindowModality(Qt::ApplicationModal);
    }
    if (m_fontSet)
        m_window->setFont(m_font);
    else if (parent)
        m_window->setFont(parent->window()->font());
    if (!child) {
        // A window that would not fit the screen it opens on is laid out in a smaller font.
        QScreen* screen = parent ? parent->window()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QFont fitted = fontToFit(m_window->font(), m_tpl.cx, m_tpl.cy, roomOnScreen(*screen));
            if (!(fitted == m_window->font()))
                m_window->setFont(fitted);
        }
    }
    m_window->setWindowTitle(toQString(m_tpl.caption));
    QRect client = dialogRect(0, 0, m_tpl.cx, m_tpl.cy);
    m_window->setFixedSize(client.size());
    buildControls();
    setUpMnemonics();
    if (!child && (m_tpl.style & DialogStyle::CenterOnScreen)) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - client.center());
    }
    UpdateData(false);
    OnInitDialog();
}

int Dialog::runModal(Dialog* owner)
{
    create(owner);
    platform::forgetListings(); // as for a question: the folders may change while it is up
    int result = m_desktop.runModal(*this);
    destroyWindow();
    return result;
}

void Dialog::endDialog(int result)
{
    m_ended = true;
    m_result = result;
    if (m_window)
        m_window->done(result);
}

bool Dialog::UpdateData(bool saveAndValidate)
{
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.failed();
}

void Dialog::on(int id, Notification what, std::function<void()> handler)
{
    m_handlers[{id, what}] = std::move(handler);
}

void Dialog::notify(int id, Notification what)
{
    if (!m_notifying)
        return;
    auto handler = m_handlers.find({id, what});
    if (handler != m_handlers.end()) {
        handler->second();
        return;
    }
    if (what != Notification::Clicked)
        return;
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

void Dialog::pressEnter()
{
    QWidget* focus = m_window ? m_window->focusWidget() : nullptr;
    for (const auto& control : m_controls) {
        if (control->widget() == focus && qobject_cast<QPushButton*>(focus)) {
            static_cast<QPushButton*>(focus)->click();
            return;
        }
    }
    for (const auto& control : m_controls) {
        if (control->kind() == ControlKind::DefaultPushButton) {
            if (control->isEnabled())
                notify(control->id(), Notification::Clicked);
            return;
        }
    }
    notify(IDOK, Notification::Clicked);
}

void Dialog::OnOK()
{
    if (UpdateData(true))
        endDialog(IDOK);
}

void Dialog::OnCancel()
{
    endDialog(IDCANCEL);
}

std::string Dialog::caption() const
{
    return m_window ? fromQString(m_window->windowTitle()) : std::string(m_tpl.caption);
}

void Dialog::setCaption(std::string_view caption)
{
    if (m_window)
        m_window->setWindowTitle(toQString(caption));
}

Control* Dialog::findControl(int id) const
{
    auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
}

Control& Dialog::control(int id) const
{
    Control* found = findControl(id);
    if (!found)
        qFatal("dialog %d has no control %d", m_tpl.id, id);
    return *found;
}

QRect Dialog::dialogRect(int x, int y, int cx, int cy) const
{
    QFont font = m_window ? m_window->font() : (m_fontSet ? m_font : QApplication::font());
    return DialogUnits(font).toPixels(x, y, cx, cy);
}

void Dialog::placePage(Dialog& page, const QPoint& at, int afterId)
{
    page.window()->move(at);
    page.window()->show();
    page.window()->raise();
    // Each control is moved in right after the one before it (setTabOrder moves only its second
    // widget), so the page's controls come one after another between `afterId` and the control
    // that followed it.
    QWidget* previous = control(afterId).widget();
    for (const auto& control : page.controls()) {
        if (control->widget()->focusPolicy() == Qt::NoFocus)
            continue;
        QWidget::setTabOrder(previous, control->widget());
        previous = control->widget();
    }
}

int Dialog::messageBox(std::string_view text, std::string_view caption, MessageIcon icon,
                       MessageButtons buttons) const
{
    if (m_desktop.unattended)
        return IDCANCEL;
    // While a question waits the player may change any folder: what was read of them before
    // is read again after it.
    platform::forgetListings();
    return m_desktop.messageBox(this, text, caption, icon, buttons);
}

std::unique_ptr<Control> Dialog::makeControl(const ControlTemplate& tpl, QWidget* parent)
{
    QString text = toQString(tpl.text);
    QRect rect = dialogRect(tpl.x, tpl.y, tpl.cx, tpl.cy);
    std::unique_ptr<Control> control;
    switch (tpl.kind) {
    case ControlKind::GroupBox: {
        auto* box = new MnemonicGroupBox(text, parent);
        control = std::make_unique<Control>(*this, tpl, box);
        break;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(textAlignment(tpl.style, Qt::AlignTop));
        // Left-aligned text wraps at blanks when the label has room for more than one line.
        bool roomForLines = rect.height() >= 2 * label->fontMetrics().height();
        label->setWordWrap(roomForLines &&
                           !(tpl.style & (ControlStyle::Centered | ControlStyle::RightAligned |
                                          ControlStyle::VCentered)));
        label->setTextFormat(Qt::PlainText);
        control = std::make_unique<Control>(*this, tpl, label);
        break;
    }
    case ControlKind::Icon: {
        auto* label = new QLabel(parent);
        label->setPixmap(QApplication::windowIcon().pixmap(rect.size()));
        control = std::make_unique<Control>(*this, tpl, label);
        break;
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        button->setDefault(tpl.kind == ControlKind::DefaultPushButton);
        control = std::make_unique<Button>(*this, tpl, button);
        break;
    }
    case ControlKind::OwnerDrawButton: {
        auto* button = new OwnerDrawPushButton(text, parent);
        button->setAutoDefault(false);
        auto owned = std::make_unique<OwnerDrawButton>(*this, tpl, button);
        button->control = owned.get();
        control = std::move(owned);
        break;
    }
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(text, parent);
        if (tpl.style & ControlStyle::LeftText)
            box->setLayoutDirection(Qt::RightToLeft);
        control = std::make_unique<Button>(*this, tpl, box);
        break;
    }
    case ControlKind::RadioButton: {
        auto* radio = new QRadioButton(text, parent);
        radio->setAutoExclusive(false);
        control = std::make_unique<Button>(*this, tpl, radio);
        break;
    }
    case ControlKind::Edit: {
        QWidget* widget;
        if (tpl.style & ControlStyle::Multiline) {
            auto* edit = new QPlainTextEdit(parent);
            edit->setReadOnly(tpl.style & ControlStyle::ReadOnly);
            edit->setLineWrapMode((tpl.style & ControlStyle::AutoHScroll)
                                      ? QPlainTextEdit::NoWrap
                                      : QPlainTextEdit::WidgetWidth);
            edit->setTabChangesFocus(true);
            widget = edit;
        } else {
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly(tpl.style & ControlStyle::ReadOnly);
            edit->setAlignment(textAlignment(tpl.style, Qt::AlignVCenter));
            if (tpl.style & ControlStyle::Password)
                edit->setEchoMode(QLineEdit::Password);
            if (tpl.style & ControlStyle::Number)
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), edit));
            widget = edit;
        }
        control = std::make_unique<Edit>(*this, tpl, widget);
        break;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        // The box's size comes from the template: measuring every entry for a size hint would
        // cost more than filling it with a few thousand maps.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(1);
        bool editable = !(tpl.style & ControlStyle::DropDownList);
        combo->setEditable(editable);
        if (editable) {
            // Dialogs' combo boxes neither complete what is typed nor add it to their list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCompleter(nullptr);
        }
        control = std::make_unique<ComboBox>(*this, tpl, combo);
        break;
    }
    case ControlKind::ListBox: {
        auto* list = new QListWidget(parent);
        if (tpl.style & ControlStyle::MultipleSelection)
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        control = std::make_unique<ListBox>(*this, tpl, list);
        break;
    }
    case ControlKind::ListView: {
        auto* view = new QTreeWidget(parent);
        view->setRootIsDecorated(false);
        view->setItemsExpandable(false);
        view->setAllColumnsShowFocus(true);
        view->setSelectionMode((tpl.style & ControlStyle::MultipleSelection)
                                   ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
        view->setColumnCount(0);
        control = std::make_unique<ListView>(*this, tpl, view);
        break;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setRange(0, 0);
        control = std::make_unique<ProgressBar>(*this, tpl, bar);
        break;
    }
    case ControlKind::EtchedLine: {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        control = std::make_unique<Control>(*this, tpl, line);
        break;
    }
    case ControlKind::Picture: {
        auto* label = new QLabel(parent);
        label->setFrameShape(QFrame::StyledPanel);
        control = std::make_unique<Picture>(*this, tpl, label);
        break;
    }
    case ControlKind::PictureGrid:
        control = std::make_unique<PictureGrid>(*this, tpl, new QListView(parent));
        break;
    case ControlKind::SpinButton: {
        auto* arrows = new QWidget(parent);
        auto owned = std::make_unique<SpinButton>(*this, tpl, arrows);
        SpinButton* spin = owned.get();
        int half = rect.height() / 2;
        for (int delta : {1, -1}) {
            auto* button = new QToolButton(arrows);
            button->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
            button->setFocusPolicy(Qt::NoFocus);
            button->setAutoRepeat(true);
            button->setGeometry(0, delta > 0 ? 0 : half, rect.width(),
                                delta > 0 ? half : rect.height() - half);
            QObject::connect(button, &QToolButton::clicked, arrows,
                             [spin, delta] { spin->step(delta); });
        }
        control = std::move(owned);
        break;
    }
    case ControlKind::TabControl: {
        auto* frame = new QWidget(parent);
        auto* panel = new QFrame(frame);
        panel->setFrameShape(QFrame::StyledPanel);
        auto* tabs = new QTabBar(frame);
        tabs->setDrawBase(false);
        tabs->setExpanding(false);
        // An empty bar has no height yet: measure it with a tab in it.
        tabs->addTab(QStringLiteral("Xg"));
        int tabHeight = tabs->sizeHint().height();
        tabs->removeTab(0);
        tabs->setGeometry(0, 0, rect.width(), tabHeight);
        panel->setGeometry(0, tabHeight - 1, rect.width(), rect.height() - tabHeight + 1);
        control = std::make_unique<TabControl>(*this, tpl, frame, tabs);
        break;
    }
    }
    QWidget* widget = control->widget();
    if (tpl.kind == ControlKind::ComboBox) {
        // The template's height includes the dropped-down list; the box itself is one line.
        int boxHeight = widget->sizeHint().height();
        int lineHeight = QFontMetrics(widget->font()).height() + 2;
        static_cast<QComboBox*>(widget)->setMaxVisibleItems(
            std::max(1, (rect.height() - boxHeight) / lineHeight));
        rect.setHeight(boxHeight);
    }
    widget->setGeometry(
        fitToText(control->kind(), tpl.style, widget, rect, dialogRect(0, 0, m_tpl.cx, m_tpl.cy)));
    widget->setFocusPolicy(takesFocus(tpl) ? Qt::StrongFocus : Qt::NoFocus);
    if (tpl.style & ControlStyle::Hidden)
        widget->hide();
    if (tpl.style & ControlStyle::Disabled)
        widget->setEnabled(false);
    return control;
}

void Dialog::buildControls()
{
    QButtonGroup* radioGroup = nullptr;
    QWidget* previous = nullptr;
    for (const ControlTemplate& tpl : m_tpl.controls) {
        std::unique_ptr<Control> control = makeControl(tpl, m_window);
        if (tpl.kind == ControlKind::RadioButton) {
            if (!radioGroup || (tpl.style & ControlStyle::Group)) {
                radioGroup = new QButtonGroup(m_window);
                radioGroup->setExclusive(true);
            }
            radioGroup->addButton(static_cast<QAbstractButton*>(control->widget()));
        } else {
            radioGroup = nullptr;
        }
        Control* raw = control.get();
        QWidget* widget = raw->widget();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            QObject::connect(button, &QAbstractButton::clicked, m_window,
                             [this, id = tpl.id] { notify(id, Notification::Clicked); });
        auto* combo = qobject_cast<QComboBox*>(widget);
        QLineEdit* comboEdit = combo ? combo->lineEdit() : nullptr;
        // An editable combo box hands its keys to its field past the field's own filters.
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) || comboEdit)
            widget->installEventFilter(new ByteKeys(widget));
        if (comboEdit)
            comboEdit->installEventFilter(new ByteKeys(comboEdit));
        if (combo) {
            QObject::connect(combo, &QComboBox::activated, m_window,
                             [this, id = tpl.id] { notify(id, Notification::SelChange); });
            if (QLineEdit* edit = combo->lineEdit())
                QObject::connect(edit, &QLineEdit::textEdited, m_window,
                                 [this, id = tpl.id] { notify(id, Notification::EditChange); });
        }
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            QObject::connect(edit, &QLineEdit::textChanged, m_window,
                             [this, id = tpl.id] { notify(id, Notification::EditChange); });
        if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
            QObject::connect(edit, &QPlainTextEdit::textChanged, m_window,
                             [this, id = tpl.id] { notify(id, Notification::EditChange); });
        if (auto* list = qobject_cast<QListWidget*>(widget)) {
            // Told when the selection itself has changed, not merely the current row (which Qt
            // moves before it selects).
            QObject::connect(list, &QListWidget::itemSelectionChanged, m_window,
                             [this, id = tpl.id] { notify(id, Notification::SelChange); });
            QObject::connect(list, &QListWidget::itemDoubleClicked, m_window,
                             [this, id = tpl.id] { notify(id, Notification::DoubleClick); });
        }
        if (auto* view = qobject_cast<QTreeWidget*>(widget)) {
            QObject::connect(view, &QTreeWidget::itemSelectionChanged, m_window,
                             [this, id = tpl.id] { notify(id, Notification::SelChange); });
            QObject::connect(view, &QTreeWidget::itemDoubleClicked, m_window,
                             [this, id = tpl.id] { notify(id, Notification::DoubleClick); });
            auto* listView = static_cast<ListView*>(raw);
            view->header()->setSectionsClickable(true);
            QObject::connect(view->header(), &QHeaderView::sectionClicked, m_window,
                             [this, listView, id = tpl.id](int column) {
                                 listView->setClickedColumn(column);
                                 notify(id, Notification::ColumnClick);
                             });
        }
        if (auto* grid = dynamic_cast<PictureGrid*>(raw)) {
            QObject::connect(grid->view()->selectionModel(), &QItemSelectionModel::selectionChanged,
                             m_window,
                             [this, id = tpl.id] { notify(id, Notification::SelChange); });
            QObject::connect(grid->view(), &QListView::doubleClicked, m_window,
                             [this, id = tpl.id] { notify(id, Notification::DoubleClick); });
        }
        if (auto* tab = dynamic_cast<TabControl*>(raw))
            QObject::connect(tab->tabs(), &QTabBar::currentChanged, m_window,
                             [this, id = tpl.id] { notify(id, Notification::SelChange); });
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
        if (auto* spin = dynamic_cast<SpinButton*>(raw); spin && !m_controls.empty()) {
            if (auto* buddy = dynamic_cast<Edit*>(m_controls.back().get())) {
                spin->setBuddy(buddy);
                buddy->widget()->installEventFilter(new SpinKeys(spin, buddy->widget()));
            }
        }
        if (tpl.id != -1)
            m_byId[tpl.id] = raw;
        m_controls.push_back(std::move(control));
    }
}

// A label's or group box's mnemonic moves the focus to the next control that takes it, in
// template order.
void Dialog::setUpMnemonics()
{
    for (size_t i = 0; i < m_controls.size(); ++i) {
        Control& control = *m_controls[i];
        if (control.kind() != ControlKind::Label && control.kind() != ControlKind::GroupBox)
            continue;
        QWidget* next = nullptr;
        for (size_t j = i + 1; j < m_controls.size() && !next; ++j)
            if (m_controls[j]->widget()->focusPolicy() != Qt::NoFocus)
                next = m_controls[j]->widget();
        if (auto* label = qobject_cast<QLabel*>(control.widget())) {
            if (next && control.tpl().text.find('&') != std::string_view::npos)
                label->setBuddy(next);
            else
                label->setText(label->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
        } else if (auto* box = dynamic_cast<MnemonicGroupBox*>(control.widget())) {
            box->onMnemonic = [next] {
                if (next)
                    next->setFocus(Qt::ShortcutFocusReason);
            };
        }
    }
}

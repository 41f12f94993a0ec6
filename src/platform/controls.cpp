#include "platform/controls.h"

#include "platform/ascii.h"
#include "platform/dialog.h"
#include "platform/qt_text.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTextDocument>
#include <QTreeWidget>
#include <algorithm>

namespace {

// Multi-line edit fields hold CR LF line ends, as the texts shown in them are built that way.
QString fromCrLf(std::string_view text)
{
    return toQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
std::string toCrLf(const QString& text)
{
    QString copy = text;
    return fromQString(copy.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

// A multi-line field's text as QPlainTextEdit::toPlainText() gives it (line ends as '\n',
// no-break spaces as blanks), except that the byte 0xA0, shown as a no-break space, stays.
QString plainText(const QPlainTextEdit& edit)
{
    QString text = edit.document()->toRawText();
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            text[i] = QLatin1Char('\n');
        else if (c == QChar::Nbsp &&
                 (i + 1 == text.size() || text.at(i + 1) != platform::kByteMark))
            text[i] = QLatin1Char(' ');
    }
    return text;
}

// Breaks a tip into lines no wider than maxWidth pixels, at blanks.
QString wrapToWidth(const QString& text, const QFont& font, int maxWidth)
{
    QFontMetrics metrics(font);
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > maxWidth) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    lines << line;
    return lines.join(QLatin1Char('\n'));
}

int sortedPosition(int count, const std::function<std::string(int)>& itemAt, std::string_view text)
{
    std::string key = platform::upperCopy(text);
    int position = 0;
    while (position < count && platform::upperCopy(itemAt(position)) <= key)
        ++position;
    return position;
}

} // namespace

Control::Control(Dialog& dialog, const ControlTemplate& tpl, QWidget* widget)
    : m_dialog(dialog), m_tpl(tpl), m_widget(widget)
{
}

std::string Control::text() const
{
    if (auto* label = qobject_cast<QLabel*>(m_widget))
        return fromQString(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(m_widget))
        return fromQString(button->text());
    if (auto* box = qobject_cast<QGroupBox*>(m_widget))
        return fromQString(box->title());
    return fromQString(m_widget->windowTitle());
}

void Control::setText(std::string_view text)
{
    if (auto* label = qobject_cast<QLabel*>(m_widget))
        label->setText(toQString(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(m_widget))
        button->setText(toQString(text));
    else if (auto* box = qobject_cast<QGroupBox*>(m_widget))
        box->setTitle(toQString(text));
    else
        m_widget->setWindowTitle(toQString(text));
}

bool Control::isEnabled() const
{
    return m_widget->isEnabled();
}
void Control::enable(bool enabled)
{
    m_widget->setEnabled(enabled);
}
bool Control::isShown() const
{
    return !m_widget->isHidden();
}
void Control::show(bool shown)
{
    m_widget->setVisible(shown);
}
void Control::setFocus()
{
    m_widget->setFocus(Qt::OtherFocusReason);
}
bool Control::hasFocus() const
{
    return m_widget->hasFocus() || m_widget->isAncestorOf(m_widget->focusWidget());
}

namespace {

// Wraps a control's tip when it is about to be shown: measuring the words of every tip of a
// window when it is built costs more than the rest of the window's start-up logic. Until then
// the widget holds the tip unwrapped (accessibility tools read it from there).
class ToolTipWrapper : public QObject {
public:
    ToolTipWrapper(QWidget* widget, int maxWidth) : QObject(widget), m_maxWidth(maxWidth) {}
    void setMaxWidth(int maxWidth)
    {
        m_maxWidth = maxWidth;
        m_wrapped = false;
    }
    void wrap(QWidget* widget)
    {
        if (m_wrapped)
            return;
        m_wrapped = true;
        widget->setToolTip(wrapToWidth(widget->toolTip(), widget->font(), m_maxWidth));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            wrap(static_cast<QWidget*>(watched));
        return false;
    }

private:
    int m_maxWidth;
    bool m_wrapped = false;
};

} // namespace

void Control::setToolTip(std::string_view text, int maxWidth)
{
    m_toolTip = text;
    m_widget->setToolTip(toQString(text));
    if (!m_toolTipWrapper) {
        m_toolTipWrapper = new ToolTipWrapper(m_widget, maxWidth);
        m_widget->installEventFilter(m_toolTipWrapper);
    }
    static_cast<ToolTipWrapper*>(m_toolTipWrapper)->setMaxWidth(maxWidth);
}

QString Control::shownToolTip() const
{
    if (m_toolTipWrapper)
        static_cast<ToolTipWrapper*>(m_toolTipWrapper)->wrap(m_widget);
    return m_widget->toolTip();
}

Button::Button(Dialog& dialog, const ControlTemplate& tpl, QAbstractButton* button)
    : Control(dialog, tpl, button)
{
}

QAbstractButton* Button::button() const
{
    return static_cast<QAbstractButton*>(widget());
}
bool Button::isChecked() const
{
    return button()->isChecked();
}
void Button::setChecked(bool checked)
{
    button()->setChecked(checked);
}
void Button::click()
{
    button()->click();
}

OwnerDrawButton::OwnerDrawButton(Dialog& dialog, const ControlTemplate& tpl,
                                 QAbstractButton* button)
    : Button(dialog, tpl, button)
{
}

void OwnerDrawButton::setPainter(Painter painter)
{
    m_painter = std::move(painter);
    widget()->update();
}

void OwnerDrawButton::setPressHook(PressHook hook)
{
    m_pressHook = std::move(hook);
}
void OwnerDrawButton::setKeyHook(KeyHook hook)
{
    m_keyHook = std::move(hook);
}
void OwnerDrawButton::notifyClicked()
{
    dialog().notify(id(), Notification::Clicked);
}

std::string Edit::text() const
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget()))
        return fromQString(edit->text());
    return toCrLf(plainText(*static_cast<QPlainTextEdit*>(widget())));
}

namespace {

// A line edit lays itself out again on every setText, the same text or not: a dialog showing its
// values again (most of them unchanged) then costs a layout per field for nothing.
void showLineText(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

void Edit::setText(std::string_view text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget()))
        showLineText(edit, toQString(text));
    else
        static_cast<QPlainTextEdit*>(widget())->setPlainText(fromCrLf(text));
}

void Edit::setReadOnly(bool readOnly)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget()))
        edit->setReadOnly(readOnly);
    else
        static_cast<QPlainTextEdit*>(widget())->setReadOnly(readOnly);
}

void Edit::selectAll()
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget()))
        edit->selectAll();
    else
        static_cast<QPlainTextEdit*>(widget())->selectAll();
}

void SpinButton::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void SpinButton::setBuddy(Edit* buddy)
{
    m_buddy = buddy;
}

void SpinButton::step(int delta)
{
    if (!m_buddy || !isEnabled())
        return;
    bool isNumber = false;
    int value = toQString(m_buddy->text()).trimmed().toInt(&isNumber);
    value = isNumber ? std::clamp(value + delta, m_minimum, m_maximum) : m_minimum;
    m_buddy->setText(std::to_string(value));
}

ComboBox::ComboBox(Dialog& dialog, const ControlTemplate& tpl, QComboBox* combo)
    : Control(dialog, tpl, combo), m_sorted(tpl.style & ControlStyle::Sorted),
      m_stale(std::make_shared<bool>(true))
{
    // The flag outlives whichever of this wrapper and the widget goes first.
    QAbstractItemModel* model = combo->model();
    auto markStale = [stale = m_stale] { *stale = true; };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model, markStale);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, markStale);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, model, markStale);
    QObject::connect(model, &QAbstractItemModel::dataChanged, model, markStale);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, model, markStale);
    QObject::connect(model, &QAbstractItemModel::modelReset, model, markStale);
}

const std::vector<std::string>& ComboBox::upperEntries() const
{
    if (*m_stale || m_upper.size() != size_t(count())) {
        m_upper.clear();
        m_upper.reserve(size_t(count()));
        for (int i = 0; i < count(); ++i)
            m_upper.push_back(platform::upperCopy(itemText(i)));
        *m_stale = false;
    }
    return m_upper;
}

bool ComboBox::indexInStep() const
{
    return !*m_stale && m_upper.size() == size_t(count());
}

void ComboBox::indexChanged(bool wasInStep)
{
    *m_stale = !wasInStep || m_upper.size() != size_t(count());
}

QComboBox* ComboBox::combo() const
{
    return static_cast<QComboBox*>(widget());
}

std::string ComboBox::text() const
{
    if (QLineEdit* edit = combo()->lineEdit())
        return fromQString(edit->text());
    return fromQString(combo()->currentText());
}

void ComboBox::setText(std::string_view text)
{
    if (QLineEdit* edit = combo()->lineEdit())
        showLineText(edit, toQString(text));
}

void ComboBox::selectOrSetText(std::string_view text)
{
    int match = findStringExact(text);
    if (match >= 0)
        setCurrentIndex(match);
    else
        setText(text);
}

int ComboBox::count() const
{
    return combo()->count();
}
std::string ComboBox::itemText(int index) const
{
    return fromQString(combo()->itemText(index));
}

int ComboBox::addString(std::string_view text)
{
    int position = m_sorted ? sortedPosition(
                                  count(), [this](int i) { return itemText(i); }, text)
                            : count();
    insertString(position, text);
    return position;
}

void ComboBox::insertString(int index, std::string_view text)
{
    // Inserting must not touch the edit text, which QComboBox would set for the first entry.
    QSignalBlocker blocker(combo());
    QString edit = combo()->lineEdit() ? combo()->lineEdit()->text() : QString();
    int current = combo()->currentIndex();
    bool inStep = indexInStep();
    int position = index < 0 || index > count() ? count() : index;
    combo()->insertItem(position, toQString(text));
    if (inStep)
        m_upper.insert(m_upper.begin() + position, platform::upperCopy(itemText(position)));
    indexChanged(inStep);
    if (current < 0)
        combo()->setCurrentIndex(-1);
    if (combo()->lineEdit())
        showLineText(combo()->lineEdit(), edit);
}

void ComboBox::addStrings(const std::vector<std::string>& texts)
{
    if (texts.empty())
        return;
    QSignalBlocker blocker(combo());
    QString edit = combo()->lineEdit() ? combo()->lineEdit()->text() : QString();
    int current = combo()->currentIndex();
    bool inStep = indexInStep();
    if (!m_sorted) {
        QStringList items;
        for (const std::string& text : texts)
            items << toQString(text);
        int first = count();
        combo()->addItems(items);
        if (inStep)
            for (int i = first; i < count(); ++i)
                m_upper.push_back(platform::upperCopy(itemText(i)));
    } else {
        struct Entry {
            std::string key;
            QString text;
        };
        std::vector<Entry> entries;
        entries.reserve(size_t(count()) + texts.size());
        for (int i = 0; i < count(); ++i)
            entries.push_back({platform::upperCopy(itemText(i)), combo()->itemText(i)});
        for (const std::string& text : texts)
            entries.push_back({platform::upperCopy(text), toQString(text)});
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.key < b.key; });
        QStringList items;
        items.reserve(qsizetype(entries.size()));
        std::vector<std::string> upper;
        upper.reserve(entries.size());
        for (Entry& entry : entries) {
            items << std::move(entry.text);
            upper.push_back(std::move(entry.key));
        }
        combo()->clear();
        combo()->addItems(items);
        m_upper = std::move(upper);
        inStep = true;
        current = -1;
    }
    indexChanged(inStep);
    combo()->setCurrentIndex(current);
    if (combo()->lineEdit())
        showLineText(combo()->lineEdit(), edit);
}

void ComboBox::selectPrefixOrSetText(std::string_view text)
{
    int match = text.empty() ? -1 : findString(text, -1);
    if (match >= 0)
        setCurrentIndex(match);
    else
        setText(text);
}

void ComboBox::deleteString(int index)
{
    QSignalBlocker blocker(combo());
    QString edit = combo()->lineEdit() ? combo()->lineEdit()->text() : QString();
    bool inStep = indexInStep();
    int before = count();
    combo()->removeItem(index);
    if (inStep && count() < before)
        m_upper.erase(m_upper.begin() + index);
    indexChanged(inStep);
    if (combo()->lineEdit())
        showLineText(combo()->lineEdit(), edit);
}

void ComboBox::resetContent()
{
    QSignalBlocker blocker(combo());
    combo()->clear();
    m_upper.clear();
    indexChanged(true);
    if (combo()->lineEdit())
        combo()->lineEdit()->clear();
}

namespace {

// The first of `entries` after `start` that `matches`, going round past the end to the top; -1
// when none does. One division, not two a step.
template <class Matches>
int firstMatchAfter(const std::vector<std::string>& entries, int start, Matches matches)
{
    int n = int(entries.size());
    if (n == 0)
        return -1;
    for (int step = 0, i = int(((static_cast<long long>(start) + 1) % n + n) % n); step < n;
         ++step, i = i + 1 == n ? 0 : i + 1)
        if (matches(entries[size_t(i)]))
            return i;
    return -1;
}

} // namespace

int ComboBox::findString(std::string_view prefix, int start) const
{
    const std::string wanted = platform::upperCopy(prefix);
    return firstMatchAfter(upperEntries(), start, [&](const std::string& entry) {
        return std::string_view(entry).starts_with(wanted);
    });
}

int ComboBox::findStringExact(std::string_view text, int start) const
{
    const std::string wanted = platform::upperCopy(text);
    return firstMatchAfter(upperEntries(), start,
                           [&](const std::string& entry) { return entry == wanted; });
}

int ComboBox::currentIndex() const
{
    return combo()->currentIndex();
}

void ComboBox::setCurrentIndex(int index)
{
    // A launch shows its values again; an entry shown already costs nothing.
    if (combo()->currentIndex() == index &&
        (!combo()->lineEdit() ||
         combo()->lineEdit()->text() == (index >= 0 ? combo()->itemText(index) : QString())))
        return;
    QSignalBlocker blocker(combo());
    combo()->setCurrentIndex(index);
    if (combo()->lineEdit())
        showLineText(combo()->lineEdit(), index >= 0 ? combo()->itemText(index) : QString());
}

ListBox::ListBox(Dialog& dialog, const ControlTemplate& tpl, QListWidget* list)
    : Control(dialog, tpl, list), m_sorted(tpl.style & ControlStyle::Sorted)
{
}

QListWidget* ListBox::list() const
{
    return static_cast<QListWidget*>(widget());
}
int ListBox::count() const
{
    return list()->count();
}
std::string ListBox::itemText(int index) const
{
    QListWidgetItem* item = list()->item(index);
    return item ? fromQString(item->text()) : std::string();
}

int ListBox::addString(std::string_view text)
{
    int position = m_sorted ? sortedPosition(
                                  count(), [this](int i) { return itemText(i); }, text)
                            : count();
    insertString(position, text);
    return position;
}

void ListBox::insertString(int index, std::string_view text)
{
    QSignalBlocker blocker(list());
    list()->insertItem(index < 0 ? count() : index, toQString(text));
}

void ListBox::deleteString(int index)
{
    QSignalBlocker blocker(list());
    delete list()->takeItem(index);
}

void ListBox::resetContent()
{
    QSignalBlocker blocker(list());
    list()->clear();
}

// The entry the player picked: Qt makes a row current (without selecting it) as soon as the list
// takes the focus, and that row is no choice of theirs.
int ListBox::currentIndex() const
{
    QListWidgetItem* item = list()->currentItem();
    return item && item->isSelected() ? list()->row(item) : -1;
}

void ListBox::setCurrentIndex(int index)
{
    QSignalBlocker blocker(list());
    if (index < 0) {
        list()->clearSelection();
        list()->setCurrentRow(-1);
    } else {
        list()->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
}

std::vector<int> ListBox::selectedIndexes() const
{
    std::vector<int> rows;
    for (int i = 0; i < count(); ++i)
        if (list()->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

bool ListBox::isSelected(int index) const
{
    QListWidgetItem* item = list()->item(index);
    return item && item->isSelected();
}

void ListBox::setSelected(int index, bool selected)
{
    if (QListWidgetItem* item = list()->item(index))
        item->setSelected(selected);
}

int ListBox::findStringExact(std::string_view text) const
{
    for (int i = 0; i < count(); ++i)
        if (platform::equalsNoCase(itemText(i), text))
            return i;
    return -1;
}

TabControl::TabControl(Dialog& dialog, const ControlTemplate& tpl, QWidget* frame, QTabBar* tabs)
    : Control(dialog, tpl, frame), m_tabs(tabs)
{
}

int TabControl::count() const
{
    return m_tabs->count();
}

void TabControl::insertItem(int index, std::string_view text)
{
    QSignalBlocker blocker(m_tabs);
    m_tabs->insertTab(index, toQString(text));
}

void TabControl::deleteAllItems()
{
    QSignalBlocker blocker(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
}

std::string TabControl::itemText(int index) const
{
    return fromQString(m_tabs->tabText(index));
}
int TabControl::currentIndex() const
{
    return m_tabs->currentIndex();
}

void TabControl::setCurrentIndex(int index)
{
    QSignalBlocker blocker(m_tabs);
    m_tabs->setCurrentIndex(index);
}

ListView::ListView(Dialog& dialog, const ControlTemplate& tpl, QTreeWidget* view)
    : Control(dialog, tpl, view)
{
}

QTreeWidget* ListView::view() const
{
    return static_cast<QTreeWidget*>(widget());
}

void ListView::insertColumn(int index, std::string_view title, int widthInPixels)
{
    QTreeWidgetItem* header = view()->headerItem();
    int columns = std::max(view()->columnCount(), index + 1);
    view()->setColumnCount(columns);
    header->setText(index, toQString(title));
    header->setTextAlignment(index, Qt::AlignLeft);
    // The widths were chosen for a small font; a column is never narrower than its heading.
    int heading = view()->header()->fontMetrics().horizontalAdvance(toQString(title)) + 12;
    view()->setColumnWidth(index, std::max(widthInPixels, heading));
}

int ListView::count() const
{
    return view()->topLevelItemCount();
}

int ListView::insertItem(int row, std::string_view text)
{
    QSignalBlocker blocker(view());
    if (row < 0 || row > count())
        row = count();
    auto* item = new QTreeWidgetItem;
    item->setText(0, toQString(text));
    view()->insertTopLevelItem(row, item);
    return row;
}

void ListView::setItemText(int row, int column, std::string_view text)
{
    if (QTreeWidgetItem* item = view()->topLevelItem(row))
        item->setText(column, toQString(text));
}

std::string ListView::itemText(int row, int column) const
{
    QTreeWidgetItem* item = view()->topLevelItem(row);
    return item ? fromQString(item->text(column)) : std::string();
}

void ListView::deleteItem(int row)
{
    QSignalBlocker blocker(view());
    delete view()->takeTopLevelItem(row);
}

void ListView::deleteAllItems()
{
    QSignalBlocker blocker(view());
    view()->clear();
}

bool ListView::isSelected(int row) const
{
    QTreeWidgetItem* item = view()->topLevelItem(row);
    return item && item->isSelected();
}

void ListView::setSelected(int row, bool selected)
{
    if (QTreeWidgetItem* item = view()->topLevelItem(row))
        item->setSelected(selected);
}

std::vector<int> ListView::selectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < count(); ++i)
        if (view()->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void ListView::setRows(const std::vector<std::vector<std::string>>& rows)
{
    QSignalBlocker blocker(view());
    view()->setUpdatesEnabled(false);
    view()->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const std::vector<std::string>& row : rows) {
        auto* item = new QTreeWidgetItem;
        for (size_t column = 0; column < row.size(); ++column)
            item->setText(int(column), toQString(row[column]));
        items.append(item);
    }
    view()->addTopLevelItems(items);
    view()->setUpdatesEnabled(true);
}

void ListView::setSortIndicator(int column, bool ascending)
{
    QHeaderView* header = view()->header();
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

ProgressBar::ProgressBar(Dialog& dialog, const ControlTemplate& tpl, QProgressBar* bar)
    : Control(dialog, tpl, bar)
{
}

QProgressBar* ProgressBar::bar() const
{
    return static_cast<QProgressBar*>(widget());
}

void ProgressBar::setRange(int minimum, int maximum)
{
    bar()->setRange(minimum, std::max(minimum, maximum));
}

void ProgressBar::setPosition(int position)
{
    bar()->setValue(std::clamp(position, bar()->minimum(), bar()->maximum()));
}

int ProgressBar::position() const
{
    return bar()->value();
}

int ProgressBar::maximum() const
{
    return bar()->maximum();
}

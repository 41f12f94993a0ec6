#pragma once

#include "platform/dialog_template.h"
#include "platform/string_list.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Dialog;
class QObject;
class QWidget;
class QString;
class QComboBox;
class QListWidget;
class QTabBar;
class QTreeWidget;
class QProgressBar;
class QPainter;
class QAbstractButton;
class QLabel;
class QListView;
class QPixmap;
class QSize;

// The controls of a dialog, looked up by id (dialog.control<ComboBox>(1001)). Each wraps one Qt
// widget and offers the operations the dialogs use, in the dialogs' own terms: texts are bytes
// (UTF-8, or cp1252 read from elsewhere) that come back out as they went in, indexes are ints,
// -1 means "none".
class Control {
public:
    Control(Dialog& dialog, const ControlTemplate& tpl, QWidget* widget);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    int id() const { return m_tpl.id; }
    ControlKind kind() const { return m_tpl.kind; }
    const ControlTemplate& tpl() const { return m_tpl; }
    Dialog& dialog() const { return m_dialog; }
    QWidget* widget() const { return m_widget; }

    // The window text: a button's caption, a label, a group box's title.
    virtual std::string text() const;
    virtual void setText(std::string_view text);

    bool isEnabled() const;
    void enable(bool enabled);
    bool isShown() const; // not hidden, whether or not the dialog itself is on screen
    void show(bool shown);
    void setFocus();
    bool hasFocus() const;

    // Tooltips wrap at the given width in pixels, when they are first shown.
    void setToolTip(std::string_view text, int maxWidth = 300);
    const std::string& toolTip() const { return m_toolTip; }
    // The tip as the player sees it, wrapped.
    QString shownToolTip() const;

private:
    Dialog& m_dialog;
    const ControlTemplate& m_tpl;
    QWidget* m_widget;
    std::string m_toolTip;
    QObject* m_toolTipWrapper = nullptr; // a child of the widget, made by the first setToolTip
};

class Button : public Control {
public:
    Button(Dialog& dialog, const ControlTemplate& tpl, QAbstractButton* button);
    bool isChecked() const;
    void setChecked(bool checked);
    void click();
    QAbstractButton* button() const;
};

// A push button whose face and presses its owner handles (menu buttons, links).
class OwnerDrawButton : public Button {
public:
    struct DrawState {
        bool pressed = false;
        bool focused = false;
        bool disabled = false;
        bool hovered = false;
    };
    using Painter = std::function<void(QPainter&, const DrawState&)>;
    using PressHook = std::function<void(int x, int y)>; // where the mouse pressed, in pixels
    // A key pressed on the button (a Qt key code, whether Alt was held); true when handled.
    using KeyHook = std::function<bool(int key, bool alt)>;

    OwnerDrawButton(Dialog& dialog, const ControlTemplate& tpl, QAbstractButton* button);
    void setPainter(Painter painter);
    void setPressHook(PressHook hook);
    void setKeyHook(KeyHook hook);
    const Painter& painter() const { return m_painter; }
    const PressHook& pressHook() const { return m_pressHook; }
    const KeyHook& keyHook() const { return m_keyHook; }
    // Tells the dialog the button was clicked, as a press would.
    void notifyClicked();

private:
    Painter m_painter;
    PressHook m_pressHook;
    KeyHook m_keyHook;
};

class Edit : public Control {
public:
    using Control::Control;
    std::string text() const override;
    void setText(std::string_view text) override;
    void setReadOnly(bool readOnly);
    void selectAll();
};

// Up and down arrows attached to the edit field before them: each press (or the arrow keys in
// that field) steps the integer in the field by one, within the range.
class SpinButton : public Control {
public:
    using Control::Control;
    void setRange(int minimum, int maximum);
    void setBuddy(Edit* buddy);
    Edit* buddy() const { return m_buddy; }
    void step(int delta);

private:
    Edit* m_buddy = nullptr;
    int m_minimum = 0;
    int m_maximum = 100;
};

class ComboBox : public Control, public StringListControl {
public:
    ComboBox(Dialog& dialog, const ControlTemplate& tpl, QComboBox* combo);
    QComboBox* combo() const;

    // The edit text (for a drop-down list: the selected entry's text).
    std::string text() const override;
    // Sets the edit text; the list and its selection stay as they are.
    void setText(std::string_view text) override;
    // Shows a text the way a dialog's fields are shown: selects the entry that equals it
    // without regard to case when there is one, else puts the text in the edit field.
    void selectOrSetText(std::string_view text);

    int count() const override;
    std::string itemText(int index) const override;
    // Adds at the end, or in order without case when the box is sorted; returns the index.
    int addString(std::string_view text) override;
    void insertString(int index, std::string_view text) override; // -1: at the end, unsorted
    // Adds many entries at once, in order without case when the box is sorted: one sort and one
    // insertion instead of a search and an insertion per entry.
    void addStrings(const std::vector<std::string>& texts);
    void deleteString(int index) override;
    void resetContent();
    // Shows a text the way a refreshed box keeps what was typed: selects the first entry that
    // begins with it without regard to case (so a part of a name comes back whole), else puts
    // the text in the edit field.
    void selectPrefixOrSetText(std::string_view text);
    int findString(std::string_view prefix, int start = -1) const override;
    int findStringExact(std::string_view text, int start = -1) const;
    int currentIndex() const;
    void setCurrentIndex(int index); // also puts the entry's text in the edit field

private:
    // The entries' texts with the letters in upper case, in list order: finding a text among
    // thousands of entries then reads no entry out of the widget. Kept in step by the changes
    // made here; any other change to the list (through the widget itself) marks it stale and the
    // next search builds it again.
    const std::vector<std::string>& upperEntries() const;
    // Before changing the list here: whether the index is in step, so the change can be applied
    // to it as well.
    bool indexInStep() const;
    void indexChanged(bool wasInStep); // after the change: the index is in step again if it was

    bool m_sorted;
    mutable std::vector<std::string> m_upper;
    std::shared_ptr<bool> m_stale;
};

class ListBox : public Control {
public:
    ListBox(Dialog& dialog, const ControlTemplate& tpl, QListWidget* list);
    // The selected entries, ascending (for a list with several selectable).
    std::vector<int> selectedIndexes() const;
    bool isSelected(int index) const;
    void setSelected(int index, bool selected);
    QListWidget* list() const;
    int count() const;
    std::string itemText(int index) const;
    int addString(std::string_view text);
    void insertString(int index, std::string_view text);
    void deleteString(int index);
    void resetContent();
    int currentIndex() const;
    void setCurrentIndex(int index);
    int findStringExact(std::string_view text) const;

private:
    bool m_sorted;
};

// Rows of columns, several rows selectable.
class ListView : public Control {
public:
    ListView(Dialog& dialog, const ControlTemplate& tpl, QTreeWidget* view);
    QTreeWidget* view() const;
    void insertColumn(int index, std::string_view title, int widthInPixels);
    int count() const;
    // Inserts a row with its first column's text; -1 or past the end appends. The row's index.
    int insertItem(int row, std::string_view text);
    void setItemText(int row, int column, std::string_view text);
    std::string itemText(int row, int column) const;
    void deleteItem(int row);
    void deleteAllItems();
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    std::vector<int> selectedRows() const; // ascending
    // Replaces every row at once, each a row of column texts: one insertion instead of one per
    // row, for tables of a thousand rows that change while they are shown.
    void setRows(const std::vector<std::vector<std::string>>& rows);
    // The heading arrow of a sorted column (-1: none).
    void setSortIndicator(int column, bool ascending);
    // The column whose heading was clicked last (ColumnClick), -1 before any.
    int clickedColumn() const { return m_clickedColumn; }
    void setClickedColumn(int column) { m_clickedColumn = column; }

private:
    int m_clickedColumn = -1;
};

class ProgressBar : public Control {
public:
    ProgressBar(Dialog& dialog, const ControlTemplate& tpl, QProgressBar* bar);
    QProgressBar* bar() const;
    void setRange(int minimum, int maximum);
    void setPosition(int position);
    int position() const;
    int maximum() const;
};

class TabControl : public Control {
public:
    TabControl(Dialog& dialog, const ControlTemplate& tpl, QWidget* frame, QTabBar* tabs);
    QTabBar* tabs() const { return m_tabs; }
    int count() const;
    void insertItem(int index, std::string_view text);
    void deleteAllItems();
    std::string itemText(int index) const;
    int currentIndex() const;
    void setCurrentIndex(int index);

private:
    QTabBar* m_tabs;
};

// An image shown whole in the control's rectangle, scaled to fit it and centred.
class Picture : public Control {
public:
    Picture(Dialog& dialog, const ControlTemplate& tpl, QLabel* label);
    // A null pixmap clears it.
    void setPicture(const QPixmap& picture);
    bool hasPicture() const;
};

// Tiles of a picture with a caption of a few lines under it, in rows that wrap (a browser of
// pictures). A tile keeps its row whether it is shown or hidden; one without a picture of its
// own shows the placeholder. One tile is current (the selection).
class PictureGrid : public Control {
public:
    PictureGrid(Dialog& dialog, const ControlTemplate& tpl, QListView* view);
    ~PictureGrid() override;
    QListView* view() const;

    // A tile's text, asked for by row when the view draws the tile or shows its tooltip: a
    // thousand tiles cost nothing until they are seen.
    using TileText = std::function<std::string(int row)>;
    // Replaces every tile with `count` new ones (all shown, none current, no pictures); the
    // caption's lines are separated by '\n' and each is cut to the tile's width.
    void setTiles(int count, TileText caption, TileText toolTip);
    int count() const;
    std::string caption(int row) const;

    // The size pictures are drawn at; a tile is that wide and high plus room for `captionLines`.
    void setPictureSize(const QSize& size, int captionLines);
    QSize pictureSize() const;
    void setPlaceholder(const QPixmap& picture);
    void setPicture(int row, const QPixmap& picture);
    bool hasPicture(int row) const;

    void showRow(int row, bool shown);
    bool isRowShown(int row) const;
    int currentIndex() const; // -1: none
    // Makes the tile current and scrolls it into view (once the view is shown); -1 clears the
    // selection.
    void setCurrentIndex(int row);
    // The shown tiles at least partly inside the visible area, in row order.
    std::vector<int> rowsInView() const;
    // Called, from the event loop, when other tiles may have come into view: the grid scrolled
    // or changed size.
    void setViewChangedHook(std::function<void()> hook);

private:
    class Model;
    Model* m_model;
    std::vector<char> m_shown; // by row: the view's hidden rows, without asking it
    std::function<void()> m_viewChanged;
    bool m_viewChangePending = false;
    bool m_scrollOnShow = false; // the current tile was set while the view was hidden
};

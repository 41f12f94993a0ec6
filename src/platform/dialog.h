#pragma once

#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/dialog_template.h"

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QRect>

class QScreen;

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DataExchange;

// The caption of the framework's own messages (a value that failed its check).
inline constexpr std::string_view kApplicationName = "Kroveth";
class DialogWindow;

// What a control tells its dialog.
enum class Notification {
    Clicked,    // a button was pressed
    EditChange, // the user changed an edit field or a combo box's edit text
    SelChange,  // the user picked another entry of a list, a combo box or a tab
    DoubleClick,
    ColumnClick, // a list view's column heading was clicked (ListView::clickedColumn)
};

// A dialog built from a template: its controls are created at their dialog-unit positions in
// template order (which is also the tab order), looked up by id, and exchanged with the
// dialog's fields in DoDataExchange. A page shown inside another dialog (a tab page) is a
// Dialog with the Child style.
class Dialog {
public:
    Dialog(const DialogTemplate& tpl, Desktop& desktop);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Builds the window and its controls, shows the fields in them and runs OnInitDialog.
    // A child page needs its parent dialog; a top-level one may have an owner.
    void create(Dialog* parent = nullptr);
    bool isCreated() const { return m_window != nullptr; }

    // Runs the dialog modally through the Desktop; returns the id that ended it.
    int runModal(Dialog* owner = nullptr);
    void endDialog(int result);
    bool isEnded() const { return m_ended; }
    int result() const { return m_result; }

    // Reads the controls into the fields (true) or shows the fields in the controls (false).
    // False when a value failed its check; the user has been told and the control has focus.
    bool UpdateData(bool saveAndValidate = true);

    // Acts on a control's notification: the registered handler, else the defaults (OK and
    // Cancel end the dialog).
    void notify(int id, Notification what);
    // The Enter key: presses the focused push button, else the default button (IDOK).
    void pressEnter();

    const DialogTemplate& tpl() const { return m_tpl; }
    Desktop& desktop() const { return m_desktop; }
    QDialog* window() const;
    Dialog* parent() const { return m_parent; }
    std::string caption() const;
    void setCaption(std::string_view caption);

    Control& control(int id) const;
    Control* findControl(int id) const;
    template <class T> T& control(int id) const { return dynamic_cast<T&>(control(id)); }
    const std::vector<std::unique_ptr<Control>>& controls() const { return m_controls; }

    // The font the dialog is laid out in; set before create() to lay it out in another.
    // A top-level dialog too large for its screen is laid out in a smaller font (see
    // fontToFit), its pages with it.
    void setFont(const QFont& font)
    {
        m_font = font;
        m_fontSet = true;
    }
    // The client area a top-level window can have on `screen`: its free area less the frame.
    static QSize roomOnScreen(const QScreen& screen);
    // A rectangle of the template in pixels of this dialog.
    QRect dialogRect(int x, int y, int cx, int cy) const;

    // Shows a child page at a place in this dialog, its controls taking their turn in the tab
    // order right after the control `afterId`.
    void placePage(Dialog& page, const QPoint& at, int afterId);

    int messageBox(std::string_view text, std::string_view caption, MessageIcon icon,
                   MessageButtons buttons = MessageButtons::Ok) const;

protected:
    virtual void DoDataExchange(DataExchange&) {}
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK();
    virtual void OnCancel();
    // The right mouse button or the menu key over the dialog (not over a control with a menu of
    // its own, such as an edit field); the point is on the screen.
    virtual void OnContextMenu(const QPoint& at, bool fromKeyboard)
    {
        (void)at, (void)fromKeyboard;
    }

    // Takes the window down; a derived dialog calls it from its destructor so that nothing the
    // widgets emit while they go reaches handlers whose members are already gone.
    void destroyWindow();

    void on(int id, Notification what, std::function<void()> handler);
    void onClick(int id, std::function<void()> handler)
    {
        on(id, Notification::Clicked, std::move(handler));
    }

private:
    friend class DialogWindow;
    void buildControls();
    std::unique_ptr<Control> makeControl(const ControlTemplate& tpl, QWidget* parent);
    void setUpMnemonics();

    const DialogTemplate& m_tpl;
    Desktop& m_desktop;
    Dialog* m_parent = nullptr;
    QPointer<QDialog> m_window;
    std::vector<std::unique_ptr<Control>> m_controls;
    std::map<int, Control*> m_byId;
    std::map<std::pair<int, Notification>, std::function<void()>> m_handlers;
    QFont m_font;
    bool m_fontSet = false;
    bool m_ended = false;
    int m_result = 0;
    bool m_notifying = true; // false while the window is being taken down
};

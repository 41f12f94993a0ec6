#pragma once

#include <QColor>
#include <QPointer>

#include <string>
#include <string_view>

class Control;
class Desktop;
class Dialog;
class QEvent;
class QObject;

// Turns a label of a dialog into a link: its text in link colours and underlined, a pointing
// hand over it, the target as its tooltip. A click or the space bar (it takes the focus with Tab)
// opens the target through the Desktop; a target that cannot be opened is reported with a beep
// and a message saying why.
//
// Only web and mail addresses (http, https, mailto) and documents are opened: a link's target
// may come from a file the user can edit (the about box's custom link), and it must not become a
// way to start programs. A web address without its scheme ("www.example.com/maps") is opened as
// https; an existing local file (an absolute path or a file: URL) with the desktop's handler for
// it, unless it is a program (executable, or a desktop entry that starts one).
class CHyperLink {
public:
    // The text colours: the link, a link opened once, the link that has the focus.
    static QColor linkColour() { return {0, 0, 255}; }
    static QColor visitedColour() { return {128, 0, 128}; }
    static QColor focusColour() { return {0, 128, 128}; }

    CHyperLink() = default;
    ~CHyperLink();
    CHyperLink(const CHyperLink&) = delete;
    CHyperLink& operator=(const CHyperLink&) = delete;

    // Takes over the label `id` of the dialog's window, once per window: without a target yet it
    // takes the label's text as target, and an empty label shows the target. The label is fitted
    // to its text in the underlined font. Not focused, not hovered, not visited afterwards.
    void attach(Dialog& dialog, int id);

    // Sets what the link opens; an attached label is fitted to its text again, takes the target
    // as its tooltip and is shown.
    void SetLinkTarget(std::string_view target);
    const std::string& GetLinkTarget() const { return m_strTarget; }

    // Opens the target: visited when that worked, else a beep and ShowLinkError.
    void OpenLink();
    // "Can't open link:" and the reason for a result code of OpenTarget.
    void ShowLinkError(int code);

    // Sizes the label to its text; a right-aligned label keeps its right edge, any other its
    // left edge.
    void FitToText();

    bool isFocused() const { return m_bFocused; }
    bool isMouseOver() const { return m_bMouseOver; }
    bool isVisited() const { return m_bVisited; }
    QColor textColour() const;

    // Opens a target with the user's default application. A result above 32 means it was
    // opened; anything else is a reason code of ShowLinkError: 2 for an empty target or a local
    // file that is not there, 31 when no application took it, kNotOpened for a target of a kind
    // that is not opened.
    static int OpenTarget(Desktop& desktop, std::string_view target);
    // Below every code of the operating system's opener.
    static constexpr int kNotOpened = -1;

private:
    class Events;
    bool handle(QEvent* event);
    bool attached() const { return !m_events.isNull(); }
    void redraw();

    Dialog* m_dialog = nullptr;
    Control* m_control = nullptr; // valid while attached(): it goes with the dialog's window
    QPointer<QObject> m_events;   // lives on the label, so it tells when the label is gone

    bool m_bFocused = false;
    bool m_bMouseOver = false;
    bool m_bVisited = false; // lasts as long as the window
    std::string m_strTarget;
};

#pragma once

#include "platform/menu.h"

class Dialog;
class OwnerDrawButton;

// A small square button showing a right-pointing arrow; its menu opens to its right, top
// edges aligned.
class CArrowButton {
public:
    // Takes over the face of the dialog's owner-drawn button `id`.
    void attach(Dialog& dialog, int id);
    // Shows the menu beside the button; the chosen command id, 0 when dismissed.
    int TrackMenu(const Menu& menu);

private:
    OwnerDrawButton* m_button = nullptr;
};

// A push button with a narrow drop-down part on its right: a press on the caption does the
// main action, a press on the rightmost 18 pixels opens a menu of alternatives. From the
// keyboard, Space and Enter do the main action and Alt+Down opens the menu.
class CSplitButton {
public:
    static constexpr int kArrowWidth = 18;

    void attach(Dialog& dialog, int id);
    // Whether the press that led to the current click landed on the drop-down part.
    bool arrowPressed() const { return m_arrowPressed; }
    // Shows the menu below the button, left- or (rightAligned) right-aligned with it.
    int TrackMenu(const Menu& menu, bool rightAligned);

private:
    OwnerDrawButton* m_button = nullptr;
    bool m_arrowPressed = false;
};

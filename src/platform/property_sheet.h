#pragma once

#include "platform/dialog.h"

#include <QPoint>

#include <string>
#include <vector>

class PropertySheet;

// One page of a property sheet: a child dialog built from its own template (style Child), whose
// caption is the text of its tab. The sheet creates it (and so runs its OnInitDialog) only when
// its tab is first shown. Enter and Escape pressed on the page act on the sheet's OK and Cancel.
class PropertyPage : public Dialog {
public:
    PropertyPage(const DialogTemplate& tpl, Desktop& desktop);

    // The text of the page's tab: its template's caption.
    std::string title() const { return std::string(tpl().caption); }
    PropertySheet* sheet() const { return m_sheet; }
    // Brings the page to the front of its sheet.
    void activate();

    // Each time the page becomes the one shown, the first time right after OnInitDialog.
    virtual void OnSetActive() {}
    // When another page is about to be shown instead; false keeps this one.
    virtual bool OnKillActive() { return true; }
    // When the sheet is confirmed, for every page that was created, in the order of the pages:
    // reads the controls into the fields and checks them. False keeps the sheet open; a page
    // that refuses brings itself to the front (activate()) before it tells the person why.
    virtual bool OnApply() { return UpdateData(true); }

protected:
    // Enter and Escape, and a page's own IDOK and IDCANCEL, belong to the sheet.
    void OnOK() override;
    void OnCancel() override;

private:
    friend class PropertySheet;
    void takeDown() { destroyWindow(); }

    PropertySheet* m_sheet = nullptr;
};

// The template of a sheet is made from its pages; it lives in front of the Dialog that refers
// to it.
class PropertySheetTemplate {
protected:
    PropertySheetTemplate(int templateId, std::string caption);
    std::string m_sheetCaption;
    DialogTemplate m_sheetTemplate;
};

// A modal dialog of pages under a row of tabs, with OK and Cancel below them. The first page is
// shown at once, every other one is created when its tab is first chosen. Ctrl+Tab and
// Ctrl+PgDown show the next page, Ctrl+Shift+Tab and Ctrl+PgUp the previous one (both wrap);
// Enter is OK and Escape Cancel. It runs through Desktop::runModal like every dialog, under the
// template id it was given. OK applies every created page (PropertyPage::OnApply) and ends the
// sheet with IDOK when all of them agree.
class PropertySheet : private PropertySheetTemplate, public Dialog {
public:
    // The id of the tab control among the sheet's own controls.
    static constexpr int kTabControlId = 0x3020;

    PropertySheet(int templateId, std::string caption, Desktop& desktop);
    ~PropertySheet() override;

    // Adds a page at the end, before the sheet is run; the page must outlive the sheet's window.
    void addPage(PropertyPage& page);

    // Creates the sheet, runs it, and takes its pages and its window down again.
    int runModal(Dialog* owner = nullptr);

    int pageCount() const { return int(m_pages.size()); }
    PropertyPage& page(int index) const { return *m_pages[size_t(index)]; }
    int pageIndex(const PropertyPage& page) const; // -1 when it is not one of the sheet's
    int activeIndex() const { return m_active; }
    PropertyPage* activePage() const { return m_active >= 0 ? m_pages[size_t(m_active)] : nullptr; }
    // Shows a page, creating it first when it has not been shown yet. False when the page shown
    // so far refused to be left.
    bool setActivePage(int index);
    TabControl& tabControl() const { return control<TabControl>(kTabControlId); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

    // Takes the pages and then the window down; a derived sheet whose pages are its members
    // calls it from its destructor, before the pages go.
    void destroySheet();

private:
    void layOut();
    void showPage(int index, bool focusIt);
    void step(int delta);
    void followTab();

    std::vector<PropertyPage*> m_pages;
    int m_active = -1;
    QPoint m_pageOrigin;
};

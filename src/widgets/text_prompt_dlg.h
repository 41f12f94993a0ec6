#pragma once

#include "platform/dialog.h"

#include <string>

// Asks for one line of text. OK is refused while the text is empty; a text of blanks counts.
// The caller sets the fields, runs the dialog and, after IDOK, finds the text in m_strText. It
// may run the dialog again, which then starts with the last text entered.
class CTextPromptDlg : public Dialog {
public:
    explicit CTextPromptDlg(Desktop& desktop);

    std::string m_strCaption;
    std::string m_strEmptyTextMessage = "You need to enter somthing";
    std::string m_strEmptyTextTitle = "No Text Entered!";
    std::string m_strLabel;
    std::string m_strText;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
};

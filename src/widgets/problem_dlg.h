#pragma once

#include "platform/dialog.h"

#include <string>

// Shows an error text too long for a message box, with a "Close" button.
class CProblemDlg : public Dialog {
public:
    explicit CProblemDlg(Desktop& desktop);

    std::string m_strText;

protected:
    void DoDataExchange(DataExchange& dx) override;
};

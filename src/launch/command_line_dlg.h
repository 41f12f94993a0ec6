#pragma once

#include "platform/dialog.h"

#include <string>

// Shows the assembled command line for reading and editing, with its length and, when the
// game would cut it short, a warning; "Launch" ends it with IDOK and the edited text.
class CCommandLineDlg : public Dialog {
public:
    explicit CCommandLineDlg(Desktop& desktop);

    std::string m_strCommandLine;
    // The whole command as it runs, when a wrapper, an environment or a sandbox changes it
    // (or why it cannot run); empty hides the line.
    std::string m_strRunsAs;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
};

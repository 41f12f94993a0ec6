#include "launch/command_line_dlg.h"

#include "launch/game_arguments.h"
#include "platform/data_exchange.h"
#include "resources/dialogs.h"
#include "resources/ids.h"

CCommandLineDlg::CCommandLineDlg(Desktop& desktop) : Dialog(commandLineTemplate(), desktop) {}

void CCommandLineDlg::DoDataExchange(DataExchange& dx)
{
    dx.text(IDC_TEXT, m_strCommandLine);
}

bool CCommandLineDlg::OnInitDialog()
{
    control(IDC_COMMAND_LENGTH)
        .setText("CommandLine Length: " + std::to_string(m_strCommandLine.size()));
    control(IDC_COMMAND_WARNING).setText(EngineLimitWarning(CheckEngineLimits(m_strCommandLine)));
    control(IDC_COMMAND_RUNS_AS)
        .setText(m_strRunsAs.empty() ? std::string() : "Runs as: " + m_strRunsAs);
    control(IDC_COMMAND_RUNS_AS).show(!m_strRunsAs.empty());
    return true;
}

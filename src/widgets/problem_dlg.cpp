#include "widgets/problem_dlg.h"

#include "platform/data_exchange.h"
#include "resources/dialogs.h"
#include "resources/ids.h"

CProblemDlg::CProblemDlg(Desktop& desktop) : Dialog(problemTemplate(), desktop) {}

void CProblemDlg::DoDataExchange(DataExchange& dx)
{
    dx.text(IDC_TEXT, m_strText);
}

#include "widgets/text_prompt_dlg.h"

#include "platform/data_exchange.h"
#include "resources/dialogs.h"
#include "resources/ids.h"

CTextPromptDlg::CTextPromptDlg(Desktop& desktop) : Dialog(textPromptTemplate(), desktop) {}

void CTextPromptDlg::DoDataExchange(DataExchange& dx)
{
    dx.text(IDC_PROMPT_LABEL, m_strLabel);
    dx.text(IDC_TEXT, m_strText);
}

bool CTextPromptDlg::OnInitDialog()
{
    setCaption(m_strCaption);
    return true;
}

void CTextPromptDlg::OnOK()
{
    UpdateData(true);
    if (m_strText.empty()) {
        messageBox(m_strEmptyTextMessage, m_strEmptyTextTitle, MessageIcon::Information);
        control(IDC_TEXT).setFocus();
        return;
    }
    endDialog(IDOK);
}

#include "content/doc_viewer_dlg.h"

#include "content/file_operations.h"
#include "content/path_helpers.h"
#include "platform/data_exchange.h"
#include "platform/paths.h"
#include "resources/dialogs.h"
#include "resources/ids.h"

namespace {

// The kinds of documents mods ship, in the order they are listed. The patterns match whole
// extensions, so "*.htm" leaves the ".html" files to their own turn and none is listed twice.
constexpr std::string_view kDocumentExtensions[] = {".txt", ".htm", ".html", ".readme"};

} // namespace

CDocViewerDlg::CDocViewerDlg(Desktop& desktop, std::string gamePath, std::string gameDir)
    : Dialog(docViewerTemplate(), desktop), m_strGamePath(std::move(gamePath)),
      m_strGameDir(std::move(gameDir))
{
    on(IDC_DOC_LIST, Notification::DoubleClick, [this] { OnOK(); });
}

void CDocViewerDlg::DoDataExchange(DataExchange& dx)
{
    dx.listSelection(IDC_DOC_LIST, m_nSelected);
}

int CDocViewerDlg::FillDocList()
{
    auto& list = control<ListBox>(IDC_DOC_LIST);
    list.resetContent();
    m_documents.clear();
    std::string gameDir = SafeGameDir(m_strGameDir);
    if (gameDir.empty())
        return -1;

    // Only the mod folder itself: documents deeper down belong to the files they sit with.
    std::string folder = m_strGamePath + "/" + gameDir;
    for (std::string_view extension : kDocumentExtensions)
        ListFiles(folder, extension, m_documents, false, false);
    for (const std::string& name : m_documents)
        list.addString(name);
    return int(m_documents.size());
}

void CDocViewerDlg::OpenDoc(int index)
{
    if (index < 0 || size_t(index) >= m_documents.size())
        return;
    // A path, not a command line: the Desktop hands it to the opener as one argument, so it
    // needs no quotes whatever it contains.
    std::string path = platform::resolvePath(m_strGamePath + "/" + SafeGameDir(m_strGameDir) + "/" +
                                             m_documents[size_t(index)]);
    desktop().openWithSystem(path);
}

bool CDocViewerDlg::OnInitDialog()
{
    int count = FillDocList();
    if (count >= 2)
        return true;
    // Without a choice to make the list is never shown: the one document opens at once.
    if (count == 1)
        OpenDoc(0);
    else
        messageBox("No documentation found.", "Error", MessageIcon::Error);
    endDialog(IDCANCEL);
    return true;
}

void CDocViewerDlg::OnOK()
{
    UpdateData(true);
    if (m_nSelected >= 0)
        OpenDoc(m_nSelected);
    endDialog(IDOK);
}

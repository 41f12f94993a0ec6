#include "content/doc_viewer_dlg.h"

#include "content/file_operations.h"
#include "content/path_helpers.h"
#include "platform/data_exchange.h"
#include "platform/paths.h"
#include "resources/dialogs.h"
#include "resources/ids.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace {

// The kinds of documents mods ship, in the order they are listed. The patterns match whole
// extensions, so "*.htm" leaves the ".html" files to their own turn and none is listed twice.
constexpr std::string_view kDocumentExtensions[] = {".txt", ".htm", ".html", ".readme"};

} // namespace

CDocViewerDlg::CDocViewerDlg(Desktop& desktop, std::string gamePath, std::string gameDir,
                             std::vector<std::string> homes)
    : Dialog(docViewerTemplate(), desktop), m_strGamePath(std::move(gamePath)),
      m_strGameDir(std::move(gameDir)), m_homes(std::move(homes))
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

    // The mod's folders in the order the engine reads them: each home's, then the game folder's.
    std::vector<std::string> folders;
    for (const std::string& home : m_homes)
        folders.push_back(platform::resolvePath(home + "/" + gameDir));
    folders.push_back(platform::resolvePath(m_strGamePath + "/" + gameDir));

    // Only the mod folders themselves: documents deeper down belong to the files they sit with.
    std::set<std::string> listed; // upper case
    for (std::string_view extension : kDocumentExtensions) {
        std::vector<Document> kind;
        for (const std::string& folder : folders) {
            std::vector<std::string> names;
            ListFiles(folder, extension, names, false, false);
            for (std::string& name : names)
                if (listed.insert(UpperCopy(name)).second)
                    kind.push_back({name, folder + "/" + name});
        }
        std::sort(kind.begin(), kind.end(),
                  [](const Document& a, const Document& b) { return a.name < b.name; });
        m_documents.insert(m_documents.end(), std::make_move_iterator(kind.begin()),
                           std::make_move_iterator(kind.end()));
    }
    for (const Document& document : m_documents)
        list.addString(document.name);
    return int(m_documents.size());
}

void CDocViewerDlg::OpenDoc(int index)
{
    if (index < 0 || size_t(index) >= m_documents.size())
        return;
    // A path, not a command line: the Desktop hands it to the opener as one argument, so it
    // needs no quotes whatever it contains.
    desktop().openWithSystem(m_documents[size_t(index)].path);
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

#pragma once

#include "platform/dialog.h"

#include <string>
#include <vector>

// Lists a mod folder's documents (".txt", then ".htm", ".html", ".readme") and opens the chosen
// one with the system's program for it. With one document it opens that at once; with none it
// says so. Either way the list is only shown when there is a choice.
class CDocViewerDlg : public Dialog {
public:
    // `gamePath`: the game folder; `gameDir`: the mod (the game dir text).
    CDocViewerDlg(Desktop& desktop, std::string gamePath, std::string gameDir);

    // Fills the list; the number of documents, or -1 when no mod is entered.
    int FillDocList();
    void OpenDoc(int index);

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_strGamePath;
    std::string m_strGameDir;
    std::vector<std::string> m_documents;
    int m_nSelected = -1;
};

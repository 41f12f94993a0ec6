#pragma once

#include "platform/dialog.h"

#include <string>
#include <vector>

// Lists a mod's documents (".txt", then ".htm", ".html", ".readme"; each kind in byte order)
// from every folder of the mod, in the engine's home folders and in the game folder, and opens
// the chosen one with the system's program for it. A name that several folders hold (in any
// case) is listed once, as the folder the engine reads first holds it: a home's before the game
// folder's. With one document it opens that at once; with none it says so. Either way the list
// is only shown when there is a choice.
class CDocViewerDlg : public Dialog {
public:
    // `gamePath`: the game folder; `gameDir`: the mod (the game dir text); `homes`: the engine's
    // home folders (absolute), in the order their files win.
    CDocViewerDlg(Desktop& desktop, std::string gamePath, std::string gameDir,
                  std::vector<std::string> homes = {});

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
    std::vector<std::string> m_homes;
    struct Document {
        std::string name;
        std::string path; // on disk
    };
    std::vector<Document> m_documents;
    int m_nSelected = -1;
};

#pragma once

#include "platform/desktop.h"

// The Desktop of the running launcher: Qt's message boxes, menus and modal loops.
class QtDesktop : public Desktop {
public:
    int messageBox(const Dialog* owner, std::string_view text, std::string_view caption,
                   MessageIcon icon, MessageButtons buttons) override;
    int trackMenu(const Menu& menu, QWidget* owner, const QPoint& at, bool rightAligned) override;
    int runModal(Dialog& dialog) override;
    std::optional<std::string> chooseFolder(const Dialog* owner, std::string_view title,
                                            std::string_view initialFolder) override;
    std::optional<ChosenFile> chooseFile(const Dialog* owner, const FileChoice& choice) override;
    platform::StartResult startProcess(const platform::ProcessSpec& spec) override;
    bool openWithSystem(std::string_view pathOrUrl) override;
    void beep() override;
};

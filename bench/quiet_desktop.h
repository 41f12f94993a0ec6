#pragma once

// A desktop with no person at it, for the benchmarks: every question gets one fixed answer,
// every chooser is cancelled, and nothing is started or opened.

#include "platform/dialog.h"

namespace bench_support {

class QuietDesktop : public Desktop {
public:
    explicit QuietDesktop(int answer) : m_answer(answer) {}

    int messageBox(const Dialog*, std::string_view, std::string_view, MessageIcon,
                   MessageButtons) override
    {
        return m_answer;
    }
    int trackMenu(const Menu&, QWidget*, const QPoint&, bool) override { return 0; }
    int runModal(Dialog& dialog) override { return dialog.result(); }
    std::optional<std::string> chooseFolder(const Dialog*, std::string_view,
                                            std::string_view) override
    {
        return std::nullopt;
    }
    std::optional<ChosenFile> chooseFile(const Dialog*, const FileChoice&) override
    {
        return std::nullopt;
    }
    platform::StartResult startProcess(const platform::ProcessSpec&) override { return {}; }
    bool openWithSystem(std::string_view) override { return false; }
    void beep() override {}

private:
    int m_answer;
};

} // namespace bench_support

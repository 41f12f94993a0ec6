#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

// Ends the program once a dialog window has really been painted (its first paint event), for
// measuring the start-up to what the player sees. The start-up ends with that paint, so the
// program exits 0 right after it without taking its windows down: what the teardown of a window
// costs is not part of the start-up. Every program measured this way (the launcher and the
// plain program it is compared with) ends alike. A message box that comes up first ends the
// program at once with its text on standard error (exit code 2) instead of waiting for an
// answer.
class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                std::fprintf(stderr, "a message came up during the start-up: %s: %s\n",
                             qPrintable(box->windowTitle()), qPrintable(box->text()));
                std::_Exit(2);
            }
        }
        if (event->type() == QEvent::Paint && !m_done) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow()) {
                m_done = true;
                // Once the paint has gone through to the window.
                QTimer::singleShot(0, dialog, [] {
                    std::fflush(nullptr);
                    std::_Exit(0);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

// Ends a dialog's modal loop once the window has really been painted (its first paint event),
// for measuring the start-up to what the player sees. A message box that comes up first ends the
// program at once with its text on standard error (exit code 2) instead of waiting for an answer.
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
                QTimer::singleShot(0, dialog, [dialog] { dialog->done(0); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

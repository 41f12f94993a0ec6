#include "platform/qt_desktop.h"

#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

namespace {

void fillMenu(QMenu& target, const Menu& source)
{
    for (const Menu::Item& item : source.items()) {
        if (item.separator) {
            target.addSeparator();
        } else if (item.subMenu) {
            QMenu* sub = target.addMenu(toQString(item.text));
            sub->setEnabled(item.enabled);
            fillMenu(*sub, *item.subMenu);
        } else {
            QAction* action = target.addAction(toQString(item.text));
            action->setData(item.id);
            action->setEnabled(item.enabled);
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
    }
}

} // namespace

int QtDesktop::messageBox(const Dialog* owner, std::string_view text, std::string_view caption,
                          MessageIcon icon, MessageButtons buttons)
{
    QMessageBox box(owner ? owner->window() : nullptr);
    box.setText(toQString(text));
    box.setWindowTitle(toQString(caption));
    switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return buttons == MessageButtons::YesNo ? IDNO : buttons == MessageButtons::Ok ? IDOK : IDCANCEL;
    }
}

int QtDesktop::trackMenu(const Menu& menu, QWidget* owner, const QPoint& at, bool rightAligned)
{
    QMenu popup(owner);
    fillMenu(popup, menu);
    QPoint position = at;
    if (rightAligned)
        position.rx() -= popup.sizeHint().width();
    QAction* chosen = popup.exec(position);
    return chosen ? chosen->data().toInt() : 0;
}

int QtDesktop::runModal(Dialog& dialog)
{
    if (!dialog.isEnded())
        dialog.window()->exec();
    return dialog.result();
}

bool QtDesktop::openWithSystem(std::string_view pathOrUrl)
{
    QString target = toQString(pathOrUrl);
    QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())
                                         : QUrl::fromUserInput(target);
    return QDesktopServices::openUrl(url);
}

void QtDesktop::beep() { QApplication::beep(); }

#include "platform/qt_desktop.h"

#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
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
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return buttons == MessageButtons::YesNo ? IDNO
               : buttons == MessageButtons::Ok  ? IDOK
                                                : IDCANCEL;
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

std::optional<std::string> QtDesktop::chooseFolder(const Dialog* owner, std::string_view title,
                                                   std::string_view initialFolder)
{
    QString start = toQtPath(initialFolder);
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    QString folder = QFileDialog::getExistingDirectory(owner ? owner->window() : nullptr,
                                                       toQString(title), start);
    if (folder.isEmpty())
        return std::nullopt;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return fromQtPath(folder);
}

std::optional<ChosenFile> QtDesktop::chooseFile(const Dialog* owner, const FileChoice& choice)
{
    QFileDialog dialog(owner ? owner->window() : nullptr, toQString(choice.title));
    bool saving = choice.kind == FileChoice::Kind::Save;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!choice.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (const FileFilter& filter : choice.filters)
        filters << toQString(filter.description);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(toQString(choice.defaultExtension));
    // A name typed without an extension takes the one of the filter in use, when it has one.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& selected) {
        int index = filters.indexOf(selected);
        QString pattern = index >= 0 ? toQString(choice.filters[size_t(index)].pattern) : QString();
        bool oneExtension =
            pattern.startsWith(QStringLiteral("*.")) && !pattern.mid(2).contains(QLatin1Char('*'));
        dialog.setDefaultSuffix(oneExtension ? pattern.mid(2) : toQString(choice.defaultExtension));
    });
    QString folder = toQtPath(choice.initialFolder);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    if (!choice.initialName.empty())
        dialog.selectFile(toQtPath(choice.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    ChosenFile chosen;
    chosen.path = fromQtPath(dialog.selectedFiles().front());
    chosen.filter = size_t(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())));
    return chosen;
}

platform::StartResult QtDesktop::startProcess(const platform::ProcessSpec& spec)
{
    return platform::startDetached(spec);
}

bool QtDesktop::openWithSystem(std::string_view pathOrUrl)
{
    QString target = toQtPath(pathOrUrl);
    QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())
                                         : QUrl::fromUserInput(target);
    return QDesktopServices::openUrl(url);
}

void QtDesktop::beep()
{
    QApplication::beep();
}

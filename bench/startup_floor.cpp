// The least a start-up of the launcher's window can cost: a plain Qt Widgets program that shows a
// dialog of about as many controls as the launcher's main window and its General tab hold, paints
// it once and exits 0. It reads no settings and lists no folder, so what it costs is Qt's own
// start-up, the building of the widgets, one layout and one paint.
//
// It ends the way `kroveth --quit-when-shown` does: once the window's first paint has happened.

#include "platform/first_paint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

namespace {

// The launcher's window is 297 x 330 dialog units; at the default font that is about this.
constexpr int kWidth = 446;
constexpr int kHeight = 540;

template <class W> W* place(W* widget, int x, int y, int cx, int cy)
{
    widget->setGeometry(x, y, cx, cy);
    return widget;
}

QComboBox* editableCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    return combo;
}

// 1 tab bar, 11 push buttons, 4 combo boxes, 16 check boxes, 8 radio buttons, 10 line edits,
// 8 labels and 6 group boxes: 64 controls, placed by hand as the launcher's templates place theirs.
void buildControls(QDialog& d)
{
    // The map box and its buttons.
    place(new QGroupBox(QStringLiteral("&Map/Demo"), &d), 8, 0, 430, 48);
    place(editableCombo(&d), 22, 16, 210, 24);
    place(new QPushButton(QStringLiteral("&Rename"), &d), 240, 16, 75, 24);
    place(new QPushButton(QStringLiteral("&Delete"), &d), 322, 16, 75, 24);
    place(new QPushButton(QStringLiteral(">"), &d), 404, 16, 20, 24);

    auto* tabs = place(new QTabBar(&d), 8, 56, 430, 28);
    tabs->addTab(QStringLiteral("&General"));

    // The General tab: limits, game type, host name, server options.
    place(new QGroupBox(QStringLiteral("L&imits"), &d), 20, 92, 150, 112);
    const char* const limits[] = {"&Frag:", "&Time:", "Ca&pture:", "C&lients:"};
    for (int i = 0; i < 4; ++i) {
        place(new QLabel(QString::fromLatin1(limits[i]), &d), 30, 112 + 22 * i, 55, 16);
        place(new QLineEdit(&d), 90, 110 + 22 * i, 48, 20);
    }
    place(new QGroupBox(QStringLiteral("&Game Type"), &d), 176, 92, 232, 112);
    const char* const types[] = {"Free For All",    "Tournament",       "Single Player",
                                 "Team Deathmatch", "Capture the Flag", "Custom"};
    for (int i = 0; i < 6; ++i)
        place(new QRadioButton(QString::fromLatin1(types[i]), &d), 186 + 108 * (i / 3),
              112 + 22 * (i % 3), 104, 18);
    place(new QLineEdit(&d), 352, 156, 44, 20);

    place(new QGroupBox(QStringLiteral("&Hostname"), &d), 20, 210, 388, 70);
    place(editableCombo(&d), 30, 228, 320, 24);
    place(new QPushButton(QStringLiteral(">"), &d), 356, 228, 20, 24);
    place(new QRadioButton(QStringLiteral("&Server"), &d), 30, 256, 66, 18);
    place(new QRadioButton(QStringLiteral("&Client"), &d), 104, 256, 66, 18);
    place(new QPushButton(QStringLiteral("&Address Book"), &d), 284, 254, 110, 24);

    place(new QGroupBox(QStringLiteral("Server &Options"), &d), 20, 286, 388, 110);
    const char* const options[] = {"&Dedicated",     "Pure Server",   "Public Server",
                                   "Team balancing", "Friendly Fire", "Enable Bots",
                                   "Enable Cheats",  "Warm-up",       "Force Respawn",
                                   "Spectators",     "&Port:",        "Pass&word:"};
    for (int i = 0; i < 12; ++i)
        place(new QCheckBox(QString::fromLatin1(options[i]), &d), 30 + 124 * (i % 3),
              304 + 20 * (i / 3), 118, 18);
    place(new QLineEdit(&d), 30, 370, 60, 20);
    QLineEdit* password = place(new QLineEdit(&d), 100, 370, 120, 20);
    password->setEchoMode(QLineEdit::Password);
    place(new QPushButton(QStringLiteral("+"), &d), 142, 110, 16, 20);
    place(new QPushButton(QStringLiteral("+"), &d), 142, 132, 16, 20);
    place(new QLineEdit(&d), 230, 370, 80, 20);
    place(new QLineEdit(&d), 320, 370, 80, 20);

    // Below the tab: the three check boxes, the command line and the buttons.
    place(new QCheckBox(QStringLiteral("E&xit On Launch"), &d), 8, 404, 100, 18);
    place(new QCheckBox(QStringLiteral("Save &On Exit"), &d), 116, 404, 90, 18);
    place(new QCheckBox(QStringLiteral("Use Map Cycle"), &d), 212, 404, 100, 18);
    place(new QCheckBox(QStringLiteral("Show Console"), &d), 318, 404, 110, 18);
    place(new QGroupBox(QStringLiteral("Additional &Command Line Parameters"), &d), 8, 426, 430,
          48);
    place(new QLabel(QStringLiteral("&Game Dir"), &d), 18, 446, 46, 16);
    place(editableCombo(&d), 70, 442, 98, 24);
    place(editableCombo(&d), 176, 442, 230, 24);
    place(new QPushButton(QStringLiteral(">"), &d), 412, 442, 20, 24);
    place(new QLabel(QStringLiteral("Frag limit reached ends the match"), &d), 8, 478, 220, 16);
    place(new QLabel(QStringLiteral("Kroveth"), &d), 236, 478, 60, 16);
    place(new QLabel(QString(), &d), 300, 478, 60, 16);
    place(new QLineEdit(&d), 366, 476, 70, 20);
    place(new QPushButton(QStringLiteral("&Edit <config>"), &d), 8, 504, 130, 24);
    place(new QPushButton(QStringLiteral("A&bout"), &d), 158, 504, 130, 24);
    place(new QPushButton(QStringLiteral("&Launch"), &d), 308, 504, 130, 24);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kroveth floor"));
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Kroveth v0.8"));
    dialog.setFixedSize(kWidth, kHeight);
    buildControls(dialog);
    application.installEventFilter(new QuitAfterFirstPaint(&application));
    dialog.exec();
    return 0;
}

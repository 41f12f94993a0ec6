#include "resources/app_icon.h"

QIcon applicationIcon()
{
    // The icons live in a static library, whose resources must be registered by hand.
    Q_INIT_RESOURCE(icons);
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/kroveth-%1.png").arg(size), QSize(size, size));
    return icon;
}

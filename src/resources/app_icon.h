#pragma once

#include <QIcon>

// Icon resource 128, the application's icon, in all its sizes.
QIcon applicationIcon();

#include "widgets/installed_plugins_dlg.h"

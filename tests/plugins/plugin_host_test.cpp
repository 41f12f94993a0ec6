#include "plugins/plugin_host.h"

#include "config/config_files.h"

#include "options/options_sheet.h"

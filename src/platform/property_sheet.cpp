#include "platform/property_sheet.h"

#include "widgets/hyperlink.h"

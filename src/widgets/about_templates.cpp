#include "widgets/about_box.h"

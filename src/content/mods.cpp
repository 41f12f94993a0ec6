#include "content/mods.h"

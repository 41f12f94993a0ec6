#include "support/engine_console.h"

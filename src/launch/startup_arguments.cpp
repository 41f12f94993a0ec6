#include "launch/startup_arguments.h"

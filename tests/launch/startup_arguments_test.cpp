#include "launch/startup_arguments.h"

#include <gtest/gtest.h>

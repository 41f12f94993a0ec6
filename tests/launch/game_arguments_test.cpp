#include "launch/game_arguments.h"

#include <gtest/gtest.h>

#include "content/mods.h"

#include <gtest/gtest.h>

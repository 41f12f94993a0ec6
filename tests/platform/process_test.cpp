#include "platform/process.h"

#include <gtest/gtest.h>

#include "launch/batch_file.h"

#include <gtest/gtest.h>

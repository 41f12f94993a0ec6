#include "content/file_operations.h"

#include <gtest/gtest.h>

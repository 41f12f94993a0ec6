#include "content/file_operations.h"

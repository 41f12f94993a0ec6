#include "launch/batch_file.h"

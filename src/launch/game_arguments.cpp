#include "launch/game_arguments.h"

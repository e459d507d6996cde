#include "snake.h"

#include "view/pane.h"

#include <vector>

#include <engine/maths.hpp>

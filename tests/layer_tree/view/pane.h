#pragma once
#include "engine/maths.hpp"

#pragma once
#include <cstdint>

#include "model/record.h"

#include "random_source.h"

namespace kresk {

SeededRandom::SeededRandom(uint64_t seed) : engine(seed) {}

double SeededRandom::Next()
{
    double r = uniform(engine);
    // Some standard libraries can round up to exactly 1.0.
    return r < 1.0 ? r : 0.0;
}

}  // namespace kresk

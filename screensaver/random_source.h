#pragma once

#include <cstdint>
#include <random>

namespace kresk {

// Where the saver's chance comes from; tests hand in a fixed sequence.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A number in [0, 1).
    virtual double Next() = 0;
};

// The seeded generator of a real run.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(uint64_t seed);
    double Next() override;

private:
    std::mt19937_64 engine;
    std::uniform_real_distribution<double> uniform{0.0, 1.0};
};

}  // namespace kresk

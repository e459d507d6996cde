#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "random_source.h"

// A random source that hands out a fixed list of numbers and counts how many were taken.
class FixedRandom final : public kresk::RandomSource {
public:
    FixedRandom(std::initializer_list<double> list) : values(list) {}
    explicit FixedRandom(std::vector<double> list) : values(std::move(list)) {}

    double Next() override
    {
        if (taken >= values.size()) {
            throw std::out_of_range("FixedRandom ran out of numbers");
        }
        return values[taken++];
    }

    void Add(double value) { values.push_back(value); }
    size_t Taken() const { return taken; }
    size_t Left() const { return values.size() - taken; }

private:
    std::vector<double> values;
    size_t taken = 0;
};

#include "numbers/read_number.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(ReadNumberTest, DecimalTakesTheLongestNumberAtTheStart)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string text;
        std::size_t length;
        double value;
    };
    for (const Case& c : std::vector<Case>{
             {"12", 2, 12}, {"1.5x", 3, 1.5}, {".5", 2, 0.5}, {"5.", 2, 5}, {"2e3", 3, 2000},
             {"2E-3+1", 4, 0.002}, {"2e+3", 4, 2000}, {"2e", 1, 2}, {"2e+", 1, 2}, {"1.2.3", 3, 1.2},
             {"1e400", 5, inf}, {"1e-400", 6, 0}, {"0.000e999", 9, 0},
             {"000000000000000000000000000000000000000001e-360", 47, 0},
             {"0.0000000000000000000000000000000000001e330", 43, 1e293},
         }) {
        double value = -7;
        EXPECT_EQ(ReadDecimal(c.text, value), c.length) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    for (const std::string text : {"", ".", "-1", "+1", "e5", ".e5", " 1"}) {
        double value = -7;
        EXPECT_EQ(ReadDecimal(text, value), 0u) << text;
        EXPECT_EQ(value, -7) << text;
    }
}

TEST(ReadNumberTest, DecimalIntSaturates)
{
    struct Case {
        std::string text;
        std::size_t length;
        int32_t value;
    };
    for (const Case& c : std::vector<Case>{
             {"0", 1, 0}, {"042x", 3, 42}, {"2147483647", 10, 2147483647},
             {"2147483648", 10, 2147483647}, {"99999999999999999999999", 23, 2147483647},
         }) {
        int32_t value = -7;
        EXPECT_EQ(ReadDecimalInt(c.text, value), c.length) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    int32_t value = -7;
    EXPECT_EQ(ReadDecimalInt("-1", value), 0u);
    EXPECT_EQ(value, -7);
}

}  // namespace
}  // namespace zel

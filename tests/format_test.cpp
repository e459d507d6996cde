#include "numbers/format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zel {
namespace {

struct IntCase {
    int32_t value;
    uint32_t flags;
    std::string expected;
};

// prefix followed by count copies of c.
std::string Repeated(const char* prefix, int count, char c)
{
    return std::string(prefix).append(std::size_t(count), c);
}

void CheckIntCases(const std::vector<IntCase>& cases)
{
    for (const IntCase& c : cases) {
        std::string text = FormatInt(c.value, c.flags);
        EXPECT_EQ(text, c.expected) << "value " << c.value << " flags 0x" << std::hex << c.flags;
        EXPECT_LE(text.size(), std::size_t(kFormatIntMax));
    }
}

TEST(FormatIntTest, Decimal)
{
    CheckIntCases({
        {0, 0, "0"},
        {42, 0, "42"},
        {-42, 0, "-42"},
        {2147483647, 0, "2147483647"},
        {-2147483647 - 1, 0, "-2147483648"},
        {-2147483647 - 1, FMT_BARE, "2147483648"},
        {42, FMT_ALT, "042"},
        {42, FMT_PLUS, "+42"},
        {42, FMT_PLUS | FMT_ALT, "042"},
        {0, FMT_PLUS, "+0"},
        {-42, FMT_BARE, "42"},
        {-42, FMT_BARE | FMT_PLUS, "42"},
        {-42, FMT_ALT, "-42"},
        {-42, FMT_PLUS, "-42"},
    });
}

TEST(FormatIntTest, DecimalWidthCutsWithMark)
{
    CheckIntCases({
        {123456, 4, "~456"},
        {1234, 4, "1234"},
        {-123, 4, "-123"},
        {-1234, 4, "~234"},
        {9999, 4, "9999"},
        {12345678, 7, "~345678"},
        {999999, 9, "999999"},
        {42, 1, "~"},
        // The lead character only goes in when there is room for it.
        {42, FMT_PLUS | 2, "42"},
        {42, FMT_PLUS | 3, "+42"},
        {42, FMT_ALT | 2, "42"},
    });
}

TEST(FormatIntTest, DecimalFill)
{
    CheckIntCases({
        {42, 0x40000005, "00042"},
        {-42, 0x40000005, "-0042"},
        {7, 0x40000200, "+0000000007"},
        {0, 0x40000200, "+0000000000"},
        {-5, 0x40000000, "-0000000005"},
        {0, 0x40000000, "00000000000"},
        {-5, 0x4000020b, "-0000000005"},
        {123, 0x4000020b, "+0000000123"},
        {1234, 0x40000003, "~34"},
        {5, 0x40000002, "05"},
        {123, 0x40000002, "~3"},
        {5, 0x40000003, "005"},
        {128, 0x40000003, "128"},
        {12345, 0x40000006, "012345"},
        {1234567, 0x40000008, "01234567"},
        {7, 0x40000405, "00007"},
        {-7, 0x40000105, "00007"},
        {-7, 0x40000305, "00007"},
        {2147483647, 0x40000026, Repeated("", 28, '0') + "2147483647"},
        // A width above 38 counts as 38.
        {5, 0x400000C8, Repeated("", 37, '0') + "5"},
    });
}

TEST(FormatIntTest, ExponentWidths)
{
    CheckIntCases({
        {5, 0x203, "+5"},
        {0, 0x203, "+0"},
        {-12, 0x203, "-12"},
        {301, 0x203, "301"},
        {-149, 0x203, "~49"},
        {-323, 0x203, "~23"},
        {21, 3, "21"},
        {-9, 3, "-9"},
    });
}

TEST(FormatIntTest, NegativeFlagsWordIsPlainDecimalOfMagnitude)
{
    CheckIntCases({
        {-7, uint32_t(-5), "7"},
        {123456789, uint32_t(-4), "~789"},
        {-55, uint32_t(-1), "~"},
        {-2147483647 - 1, 0x80000000, "2147483648"},
        // Radix, fill and sign bits of a negative word are ignored; its width is capped at 38.
        {255, 0xFFFFF000, "255"},
        {42, 0xBFFFFFFB, "42"},
        {42, uint32_t(-0x40000205), "42"},
    });
}

TEST(FormatIntTest, Hexadecimal)
{
    CheckIntCases({
        {0, FMT_HEX, "0x0"},
        {12, FMT_HEX, "0xC"},
        {12, FMT_HEX | FMT_PLUS, "0xc"},
        {12, FMT_HEX | FMT_ALT, "0XC"},
        {255, 0x40001000, "0x000000FF"},
        {255, 0x40001004, "0xFF"},
        {255, 0x1003, "xFF"},
        {255, 0x1403, "XFF"},
        {255, 0x40001403, "XFF"},
        {65535, 0x40001003, "~FF"},
        {255, 0x4000100a, "0x000000FF"},
        {2147483647, FMT_HEX, "0x7FFFFFFF"},
        {0x1234ABCD, 0x40001000, "0x1234ABCD"},
        {0x1234ABCD, FMT_HEX | FMT_ALT | FMT_PLUS, "0X1234abcd"},
        {255, 0x40001106, "0000FF"},
        {255, 0x1106, "FF"},
        {255, 0x1102, "FF"},
        {4095, 0x1102, "~F"},
    });
}

TEST(FormatIntTest, HexadecimalNegativeValuesShowTheirFill)
{
    CheckIntCases({
        {-1, FMT_HEX, "0xFF"},
        {-1, 0x40001000, "0xFFFFFFFF"},
        {-1, 0x4000100a, "0xFFFFFFFF"},
        {-1, FMT_HEX | FMT_PLUS, "0xff"},
        {-123, FMT_HEX, "0xF85"},
        {-123, 0x40001000, "0xFFFFFF85"},
        {-123, 0x40001200, "0xffffff85"},
        {-123, 0x1100, "F85"},
        {-123, 0x40001100, "FFFFFFFF85"},
        {-123, 0x1005, "0xF85"},
        // No room for a fill character: the digits and the prefix alone.
        {-123, 0x1004, "0x85"},
        {-123, 0x40001003, "x85"},
        {-123, 0x40001002, "85"},
        {-16, FMT_HEX, "0xF0"},
        {-16, 0x40001000, "0xFFFFFFF0"},
        {-256, FMT_HEX, "0xF00"},
        {-2147483647 - 1, FMT_HEX, "0x80000000"},
        {-2147483647 - 1, 0x40001000, "0x80000000"},
    });
}

TEST(FormatIntTest, Octal)
{
    CheckIntCases({
        {5, FMT_OCT, "05"},
        {5, FMT_OCT | FMT_PLUS, "o5"},
        {5, 0x40002005, "00005"},
        {5, 0x40002200, "o00000000005"},
        {5, 0x40002104, "0005"},
        {8, FMT_OCT, "010"},
        {0, FMT_OCT, "00"},
        {9, 0x2002, "11"},
        {64, 0x2002, "~0"},
        {-5, FMT_OCT, "037777777773"},
        {-5, FMT_OCT | FMT_BARE, "37777777773"},
        {-5, 0x2005, "~7773"},
        {-1, 0x40002000, "037777777777"},
    });
}

TEST(FormatIntTest, BinaryCutsWithoutMark)
{
    CheckIntCases({
        {5, FMT_BIN, "B101"},
        {5, FMT_BIN | FMT_PLUS, "b101"},
        {0, FMT_BIN, "B0"},
        {2147483647, FMT_BIN, Repeated("B", 31, '1')},
        {2147483647, 0x40004000, Repeated("B0", 31, '1')},
        {-1, FMT_BIN, Repeated("B", 32, '1')},
        {-2147483647 - 1, FMT_BIN, Repeated("B1", 31, '0')},
        {5, 0x4002, "01"},
        {5, 0x4003, "101"},
        {5, 0x4004, "B101"},
        {5, 0x40004006, "B00101"},
        {5, FMT_BIN | FMT_BARE, "101"},
        {5, 0x40004106, "000101"},
        {1024, 0x4004, "0000"},
    });
}

TEST(FormatIntTest, RadixField)
{
    CheckIntCases({
        {5, FMT_HEX | FMT_OCT, "?RADIX?"},
        {-5, FMT_HEX | FMT_OCT | FMT_BIN, "?RADIX?"},
        {5, 0x40003002, "?RADIX?"},
        {5, FMT_HEX | FMT_BIN, "0x5"},
        {5, FMT_OCT | FMT_BIN, "05"},
    });
}

TEST(FormatIntTest, FillReachesExactlyTheWidth)
{
    std::mt19937 random(3);
    const uint32_t radixes[] = {0, FMT_HEX, FMT_OCT, FMT_BIN};
    const uint32_t options[] = {0, FMT_BARE, FMT_PLUS, FMT_ALT, FMT_PLUS | FMT_ALT};
    for (int i = 0; i < 3000; ++i) {
        const auto value = int32_t(random());
        const int32_t small = value >> int(random() % 32);
        for (uint32_t radix : radixes)
            for (uint32_t option : options)
                for (uint32_t width = 1; width <= 40; width += 3) {
                    const std::size_t w = std::min<std::size_t>(width, kFormatIntMax);
                    const std::string plain = FormatInt(small, radix | option | width);
                    const std::string filled = FormatInt(small, FMT_FILL | radix | option | width);
                    EXPECT_LE(plain.size(), w) << small << " " << (radix | option | width);
                    EXPECT_EQ(filled.size(), w) << small << " " << (radix | option | width);
                }
    }
}

struct RealCase {
    double value;
    uint32_t flags;
    std::string expected;
};

void CheckRealCases(const std::vector<RealCase>& cases)
{
    for (const RealCase& c : cases)
        EXPECT_EQ(FormatReal(c.value, c.flags), c.expected)
            << "value " << c.value << " flags 0x" << std::hex << c.flags;
}

TEST(FormatRealTest, NoLeadingZeroAndTrimmedZeros)
{
    CheckRealCases({
        {0.25, 0, ".25"},
        {1.0, 0, "1.0"},
        {100.0, 0, "100.0"},
        {999.5, 0, "999.5"},
        {1000.0, 0, ".1e+4"},
        {0.0, 0, ".0"},
        {-0.0, 0, ".0"},
        {-0.0, FMT_PLUS, "+.0"},
        {-0.75, 0, "-.75"},
        {0.001, 0, ".001"},
        {0.0001, 0, ".0001"},
        {0.00001, 0, ".1e-4"},
        {123456.789, 0, ".123456789e+6"},
        {-1e10, 0, "-.1e+11"},
        {1e10, FMT_PLUS, "+.1e+11"},
        {-2.5, FMT_BARE, "2.5"},
        {0.0001234, 0, ".00012339999999999"},
        {std::sqrt(2.0), 0, "1.4142135623730951"},
    });
}

TEST(FormatRealTest, DigitCountsCutWithoutRounding)
{
    CheckRealCases({
        {2.0 / 3.0, 9, ".66666666"},
        {2.0 / 3.0, 0x40000009, ".66666666"},
        {-2.0 / 3.0, 0x40000209, "-.6666666"},
        {-1.5, 0x4000020f, "-1.500000000000"},
        {2.5, 0x40000209, "+2.500000"},
        {0.5, 2, ".5"},
    });
}

TEST(FormatRealTest, RoundingCarryAtDigitCount)
{
    CheckRealCases({
        {0.9999999999, 9, "1.0"},
        {-0.9999999999, 0x209, "-1.0"},
        // The carry moves the value from exponent form into plain form.
        {9.9999999999999991e-05, 9, ".0001"},
        {9.9999999999999991e-05, 0, ".99999999999999e-4"},
    });
}

TEST(FormatRealTest, ExpansionBeyondSeventeenDigits)
{
    CheckRealCases({
        {0.1, 0x40000214, "+.100000000000000010"},
        {0.7, 0x40000214, "+.699999999999999960"},
        {-0.7, 0x40000114, ".6999999999999999600"},
        {0.0, 0x40000214, Repeated("+.", 18, '0')},
        {1234.5678, 0x40000214, "+.123456780000000e+4"},
        // A tie at the 17th digit goes to the even digit: 0.000101566314697265625 exactly.
        {213.0 / 2097152.0, 0x40016, ".00010156631469726562"},
    });
}

TEST(FormatRealTest, Exponents)
{
    CheckRealCases({
        {1e20, 0x40016, ".1e21"},
        {1e20, 0, ".1e+21"},
        {1e-10, FMT_EXP_NOPLUS, ".1e-9"},
        {1e10, FMT_EXP_NOPLUS, ".1e11"},
        {1e10, 0x40000000, ".1000000000000e+11"},
        {1e-150, 0, ".1e~49"},
        {5e-324, 0, ".4940656458412e~23"},
        {1.7976931348623157e308, 0, ".1797693134862e309"},
        {-1.7976931348623157e308, 0x40016, "-.1797693134862315e309"},
    });
}

TEST(FormatRealTest, FlagsWordLimits)
{
    const std::string tenth48 = Repeated(".10000000000000001", 30, '0');
    CheckRealCases({
        // A negative flags word counts as 0.
        {-1.5, 0xFFFFFFFF, "-1.5"},
        {2.5, 0x80000209, "2.5"},
        // More than 48 digits count as 48.
        {0.1, 0x40000040, tenth48},
        {0.1, 0x400000FF, tenth48},
    });
}

TEST(FormatRealTest, NonFiniteValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    CheckRealCases({
        {inf, 0, "inf"},
        {-inf, 0, "-inf"},
        {inf, FMT_PLUS, "+inf"},
        {-inf, FMT_BARE, "inf"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "nan"},
        {inf, 2, "in"},
    });
}

TEST(FormatRealTest, NeverLongerThanDigitCount)
{
    const double values[] = {0.0,  0.5,    -0.5,  1.0,   -999.999, 100.0, 1234.5678,  1e-5,
                             1e22, -1e-300, 5e-324, 2.0 / 3, -1.7976931348623157e308};
    for (double v : values)
        for (uint32_t n = 1; n <= 60; ++n)
            for (uint32_t extra : {0u, FMT_FILL | FMT_PLUS, FMT_EXP_NOPLUS, FMT_BARE}) {
                const std::string text = FormatReal(v, n | extra);
                EXPECT_LE(text.size(), std::min<std::size_t>(n, kFormatRealMax))
                    << v << " N " << n;
                EXPECT_FALSE(text.empty()) << v << " N " << n;
            }
}

TEST(ExpandRealTest, SeventeenDigitsAndExponent)
{
    struct Case {
        double value;
        const char* digits;
        int exponent;
    };
    const Case cases[] = {
        {1.0, "10000000000000000", 1},
        {0.1, "10000000000000001", 0},
        {0.0001234, "12339999999999999", -3},
        {1e23, "99999999999999992", 23},
        {5e-324, "49406564584124654", -323},
        // 2^-25 = 2.98023223876953125e-8 exactly: the tie keeps the even digit 2.
        {std::ldexp(1.0, -25), "29802322387695312", -7},
        {0.0, "00000000000000000", 0},
    };
    for (const Case& c : cases) {
        const RealDigits r = ExpandReal(c.value);
        EXPECT_EQ(std::string(r.digits.data(), r.digits.size()), c.digits) << c.value;
        EXPECT_EQ(r.exponent, c.exponent) << c.value;
        EXPECT_FALSE(r.negative);
    }
    EXPECT_TRUE(ExpandReal(-2.5).negative);
}

// The C library's "%.16e" rounds the exact expansion to 17 digits too, ties to even.
TEST(ExpandRealTest, AgreesWithCorrectlyRoundedConversion)
{
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        if (i % 4 == 0)
            bits &= 0x800FFFFFFFFFFFFFull;   // subnormals
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value) || value == 0)
            continue;
        std::array<char, 40> text{};
        std::snprintf(text.data(), text.size(), "%.16e", std::fabs(value));
        std::string expected(1, text[0]);
        expected.append(text.data() + 2, 16);
        const int exponent = std::atoi(std::strchr(text.data(), 'e') + 1) + 1;
        const RealDigits r = ExpandReal(value);
        ASSERT_EQ(std::string(r.digits.data(), r.digits.size()), expected) << text.data();
        ASSERT_EQ(r.exponent, exponent) << text.data();
        ASSERT_EQ(r.negative, value < 0);
    }
}

TEST(FormatBufferTest, CutToTheRoomAndReturnsTheEnd)
{
    std::array<char, 8> buffer;
    buffer.fill('X');
    char* end = FormatInt(std::span(buffer).first(4), 123456, 0);
    EXPECT_EQ(end, buffer.data() + 3);
    EXPECT_STREQ(buffer.data(), "123");
    EXPECT_EQ(std::string(buffer.data() + 4, 4), "XXXX");

    buffer.fill('X');
    end = FormatReal(std::span(buffer).first(5), 0.25, 0x40000000);
    EXPECT_EQ(end, buffer.data() + 4);
    EXPECT_STREQ(buffer.data(), ".250");
    EXPECT_EQ(buffer[5], 'X');

    buffer.fill('X');
    EXPECT_EQ(FormatInt(std::span(buffer.data(), 0), 5, 0), buffer.data());
    EXPECT_EQ(FormatReal(std::span(buffer.data(), 0), 5.0, 0), buffer.data());
    EXPECT_EQ(buffer[0], 'X');
}

TEST(FormatBufferTest, TextsAreBuiltByFormattingAtTheReturnedEnd)
{
    std::array<char, 512> line;
    char* const last = line.data() + line.size();
    char* p = CopyText("Time\t", {line.data(), last});
    p = FormatInt({p, last}, 1234 / 1000, 4);
    p = CopyText(".", {p, last});
    p = FormatInt({p, last}, 1234 % 1000, 0x40000003);
    p = CopyText(" x=", {p, last});
    p = FormatReal({p, last}, -0.75, 0);
    EXPECT_STREQ(line.data(), "Time\t1.234 x=-.75");
    EXPECT_EQ(p, line.data() + std::strlen(line.data()));
}

TEST(CopyTextTest, BoundsAndLimit)
{
    struct Case {
        const char* source;
        std::size_t room;
        int32_t limit;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", 16, 0, "abcdef"},
        {"abcdef", 16, -3, "abcdef"},
        {"abcdef", 16, 3, "abc"},
        {"abcdef", 16, 6, "abcdef"},
        {"abcdef", 16, 60, "abcdef"},
        {"abcdef", 4, 0, "abc"},
        {"abcdef", 4, 2, "ab"},
        {"abcdef", 1, 0, ""},
        {"", 16, 0, ""},
        {nullptr, 16, 0, ""},
    };
    for (const Case& c : cases) {
        std::array<char, 17> buffer;
        buffer.fill('X');
        char* end = CopyText(c.source, std::span(buffer).first(c.room), c.limit);
        EXPECT_STREQ(buffer.data(), c.expected) << c.source << " " << c.room << " " << c.limit;
        EXPECT_EQ(end, buffer.data() + std::strlen(c.expected));
        EXPECT_EQ(buffer[c.room], 'X');
    }
    std::array<char, 2> untouched{'X', 'X'};
    EXPECT_EQ(CopyText("abc", std::span(untouched.data(), 0)), untouched.data());
    EXPECT_EQ(untouched[0], 'X');
}

TEST(SplitEvenTest, FirstCellsTakeTheRemainder)
{
    struct Case {
        int32_t total;
        int32_t count;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {10, 4, {3, 3, 2, 2, -1, -1}},
        {8, 4, {2, 2, 2, 2, -1, -1}},
        {0, 4, {0, 0, 0, 0, -1, -1}},
        {3, 5, {1, 1, 1, 0, 0, -1}},
        {7, 1, {7, -1, -1, -1, -1, -1}},
        {7, 0, {7, -1, -1, -1, -1, -1}},
        {7, -3, {7, -1, -1, -1, -1, -1}},
        {-10, 4, {-3, -3, -2, -2, -1, -1}},
        // No more cells than there are.
        {20, 9, {3, 3, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> cells(6, -1);
        SplitEven(cells, c.total, c.count);
        EXPECT_EQ(cells, c.expected) << c.total << " in " << c.count;
    }
}

struct Cell {
    int32_t left = -1;
    int32_t width = -1;
};

TEST(SplitEvenTest, OneFieldOfEachRecord)
{
    std::array<Cell, 4> cells{};
    SplitEven(std::span(cells), &Cell::width, 10, 3);
    EXPECT_EQ(cells[0].width, 4);
    EXPECT_EQ(cells[1].width, 3);
    EXPECT_EQ(cells[2].width, 3);
    EXPECT_EQ(cells[3].width, -1);
    for (const Cell& cell : cells)
        EXPECT_EQ(cell.left, -1);
}

struct FitCase {
    std::vector<int32_t> weights;
    int32_t target, maxValue, minValue;
    std::vector<int32_t> expected;
    int64_t sum;
};

TEST(FitToTotalTest, Cases)
{
    const FitCase cases[] = {
        // Proportional step alone.
        {{1, 1, 2}, 8, 6, 1, {2, 2, 4}, 8},
        // Even division, then the remaining unit goes to the first smallest.
        {{0, 0, 0}, 7, 5, 1, {3, 2, 2}, 7},
        // Already fitting: left as it is, even outside the bounds.
        {{10, 20}, 30, 5, 1, {10, 20}, 30},
        {{5}, 9, 20, 1, {9}, 9},
        {{5}, 30, 20, 1, {20}, 20},
        {{1, 1, 1}, 10, 10, 1, {4, 3, 3}, 10},
        {{3, 3, 3}, 7, 10, 1, {3, 2, 2}, 7},
        {{3, 3}, 0, 10, 0, {0, 0}, 0},
        {{3, 3}, 0, 10, 1, {1, 1}, 2},
        {{1, 1}, 100, 10, 1, {10, 10}, 20},
        // A weight raised to the lower bound is paid for by the others.
        {{1, 100}, 20, 100, 5, {5, 15}, 20},
        // Unit steps down take from the first largest.
        {{1, 100, 100}, 30, 100, 5, {5, 12, 13}, 30},
        // A weight clamped at the upper bound leaves the even step to the others.
        {{1, 1000}, 2000, 1100, 1, {900, 1100}, 2000},
        // Nothing to scale: the even share is kept within the bounds.
        {{0, 0}, 30, 10, 1, {10, 10}, 20},
        {{0, 0, 0}, 2, 5, 1, {1, 1, 1}, 3},
        {{}, 5, 10, 1, {}, 0},
    };
    for (const FitCase& c : cases) {
        std::vector<int32_t> weights = c.weights;
        EXPECT_EQ(FitToTotal(weights, c.target, c.maxValue, c.minValue), c.sum)
            << "target " << c.target;
        EXPECT_EQ(weights, c.expected) << "target " << c.target;
    }
}

TEST(FitToTotalTest, LargeRemaindersDoNotHang)
{
    std::vector<int32_t> weights = {2147483000, 1, 1};
    const int64_t sum = FitToTotal(weights, 2147483647, 2147483647, 0);
    EXPECT_EQ(sum, 2147483647);
    int64_t check = 0;
    for (int32_t w : weights)
        check += w;
    EXPECT_EQ(check, sum);

    std::vector<int32_t> many(16, 1);
    many[0] = 1000000000;
    EXPECT_EQ(FitToTotal(many, 2000000000, 2000000000, 1), 2000000000);
}

struct Entry {
    uint32_t color;
    int32_t weight;
};

TEST(FitToTotalTest, OneFieldOfEachRecord)
{
    std::array<Entry, 3> entries = {{{0x111111, 1}, {0x222222, 1}, {0x333333, 2}}};
    EXPECT_EQ(FitToTotal(std::span(entries), &Entry::weight, 8, 6, 1), 8);
    EXPECT_EQ(entries[0].weight, 2);
    EXPECT_EQ(entries[1].weight, 2);
    EXPECT_EQ(entries[2].weight, 4);
    EXPECT_EQ(entries[2].color, 0x333333u);
}

// The whole fit with its unit steps taken one at a time, to check the grouped steps against.
int64_t ReferenceFit(std::vector<int32_t>& w, int32_t target, int32_t maxValue, int32_t minValue)
{
    const auto sumOf = [&w] {
        int64_t s = 0;
        for (int32_t x : w)
            s += x;
        return s;
    };
    const int64_t sum = sumOf();
    if (sum == target || w.empty())
        return sum;
    const auto count = int64_t(w.size());
    int64_t up = count, down = count;
    for (int32_t& x : w) {
        const double scaled = sum != 0 ? std::trunc(x * (double(target) / double(sum)))
                                       : double(target / count);
        if (scaled < minValue) {
            x = minValue;
            --down;
        } else if (scaled > maxValue) {
            x = maxValue;
            --up;
        } else {
            x = int32_t(scaled);
        }
    }
    int64_t rest = target - sumOf();
    const int64_t step = rest / std::max<int64_t>(rest >= 0 ? up : down, 1);
    for (int32_t& x : w)
        x = int32_t(std::clamp<int64_t>(x + step, minValue, maxValue));
    rest = target - sumOf();
    while (rest != 0) {
        int movable = 0;
        for (int32_t x : w)
            movable += rest > 0 ? x < maxValue : x > minValue;
        if (movable == 0)
            break;
        std::size_t pick = 0;
        for (std::size_t i = 1; i < w.size(); ++i)
            if (rest > 0 ? w[i] < w[pick] : w[i] > w[pick])
                pick = i;
        w[pick] += rest > 0 ? 1 : -1;
        rest += rest > 0 ? -1 : 1;
    }
    return sumOf();
}

TEST(FitToTotalTest, GroupedUnitStepsMatchOneAtATime)
{
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const int count = 1 + int(random() % 8);
        const int32_t minValue = int32_t(random() % 5);
        const int32_t maxValue = minValue + int32_t(random() % 40);
        std::vector<int32_t> weights(static_cast<std::size_t>(count));
        for (int32_t& w : weights)
            w = int32_t(random() % 60);
        const int32_t target = int32_t(random() % 200);
        std::vector<int32_t> expected = weights;
        std::vector<int32_t> actual = weights;
        const int64_t expectedSum = ReferenceFit(expected, target, maxValue, minValue);
        ASSERT_EQ(FitToTotal(actual, target, maxValue, minValue), expectedSum) << "case " << i;
        ASSERT_EQ(actual, expected) << "case " << i;
    }
}

}  // namespace
}  // namespace zel

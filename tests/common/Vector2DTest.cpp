/*
 * Pins the integer arithmetic of Vector2D, where another rounding rule would give slightly
 * different whole numbers. Division and length each run through a table of inputs and expected
 * results, and a last test checks the remaining operators and Distance on single values.
 */
#include "common/Vector2D.h"

#include <gtest/gtest.h>

namespace ecosim {
namespace {

struct DivisionCase {
    Vector2D v;
    int k;
    Vector2D expected;
};

// Rounding down would pass the positive rows but turn -7 / 2 into -4 and -1 / 2 into -1, so the
// negative rows are what tell the two rules apart.
TEST(Vector2DTest, DivisionTruncatesEachComponentTowardZero) {
    const DivisionCase cases[] = {
        {{7, -7}, 2, {3, -3}},
        {{-1, 1}, 2, {0, 0}},
        {{-5, -9}, 3, {-1, -3}},
        {{3, 4}, 5, {0, 0}},
        {{-5, 0}, 5, {-1, 0}},
        {{9, -8}, -4, {-2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.v.x << ", " << c.v.y << ") / " << c.k);
        EXPECT_EQ(c.v / c.k, c.expected);
    }
}

struct LengthCase {
    Vector2D v;
    int expected;
};

// 46341 is the smallest integer whose square, 2147488281, exceeds 2^31 - 1; two of them sum to
// 4294976562, whose root of about 65536.07 is cut to 65536.
TEST(Vector2DTest, LengthIsTheTruncatedEuclideanLength) {
    const LengthCase cases[] = {
        {{0, 0}, 0},
        {{3, 4}, 5},
        {{-3, -4}, 5},
        {{1, 1}, 1},          // 1.41
        {{2, 2}, 2},          // 2.83
        {{1, 2}, 2},          // 2.24
        {{7, 7}, 9},          // 9.90
        {{31, 40}, 50},       // 50.61
        {{0, -51}, 51},
        // Squares that overflow 32-bit integers: the length is taken in floating point.
        {{50000, 50000}, 70710},
        {{-46341, 46341}, 65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.v.x << ", " << c.v.y << ")");
        EXPECT_EQ(c.v.length(), c.expected);
    }
}

TEST(Vector2DTest, ArithmeticAndDistance) {
    Vector2D a{5, -2};
    a += Vector2D{-7, 3};
    EXPECT_EQ(a, Vector2D(-2, 1));
    EXPECT_EQ(-a, Vector2D(2, -1));
    EXPECT_EQ(a * -3, Vector2D(6, -3));
    EXPECT_EQ(Vector2D(10, 10) - Vector2D(13, 14), Vector2D(-3, -4));
    EXPECT_EQ(Distance({10, 10}, {13, 14}), 5);
    EXPECT_EQ(Distance({13, 14}, {10, 10}), 5);
}

}  // namespace
}  // namespace ecosim

#include <gtest/gtest.h>

namespace ecosim::test {
namespace {

double ProductPlus(double a, double b, double c) { return a * b + c; }

// Records must come out the same on every machine: a build that fuses a * b + c into one
// multiply-add (as -march=native may) rounds once where the rules round twice, and the
// ethogram values then differ in their sixth decimal.
TEST(Rounding, ProductsAreRoundedBeforeTheyAreAdded) {
    volatile double a = 1.0 + 0x1p-30;
    volatile double b = 1.0 - 0x1p-30;
    volatile double c = -1.0;
    // a * b is 1 - 2^-60, which rounds to 1: the sum is 0, where a fused one gives -2^-60.
    EXPECT_EQ(ProductPlus(a, b, c), 0.0);
}

}  // namespace
}  // namespace ecosim::test

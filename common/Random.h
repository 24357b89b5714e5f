#pragma once

#include <cstdint>

namespace ecosim {

// The world's single pseudo-random source: a 32-bit linear congruential generator,
// s <- s * 22695477 + 1 (mod 2^32), giving (s >> 16) & 0x7FFF, a value in 0..32767.
// Each world owns one, so worlds replay independently from their seeds.
class Random {
public:
    static constexpr int kMax = 32767;

    explicit Random(std::uint32_t seed = 0) : state_(seed) {}

    void Seed(std::uint32_t seed) { state_ = seed; }
    std::uint32_t State() const { return state_; }

    // RandomInt: the next value in 0..32767.
    int RandomInt() {
        state_ = state_ * 22695477u + 1u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

    // UniformUnit: RandomInt / 32767, a real in [0, 1] with both ends included.
    double UniformUnit() { return static_cast<double>(RandomInt()) / kMax; }

    // A random index below n (n > 0).
    int Below(int n) { return RandomInt() % n; }

private:
    std::uint32_t state_;
};

}  // namespace ecosim

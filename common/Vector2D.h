#pragma once

#include <cmath>

namespace ecosim {

// An integer point or vector in world pixels: x to the right, y downwards.
// All geometry of the world is integer; distances compare the truncated length.
struct Vector2D {
    int x = 0;
    int y = 0;

    constexpr Vector2D() = default;
    constexpr Vector2D(int x_, int y_) : x(x_), y(y_) {}

    constexpr Vector2D operator-(Vector2D o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2D operator+(Vector2D o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2D operator-() const { return {-x, -y}; }
    constexpr Vector2D& operator+=(Vector2D o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2D operator*(int k) const { return {x * k, y * k}; }
    // Per component; C++ integer division already truncates toward zero.
    constexpr Vector2D operator/(int k) const { return {x / k, y / k}; }
    constexpr bool operator==(const Vector2D&) const = default;

    template <class A>
    void Fields(A& a) {
        a(x, y);
    }

    // The integer part of the Euclidean length, computed in floating point.
    int length() const {
        const double dx = x;
        const double dy = y;
        return static_cast<int>(std::sqrt(dx * dx + dy * dy));
    }
};

// The truncated distance between two points, the measure of every range test.
inline int Distance(Vector2D a, Vector2D b) { return (a - b).length(); }

}  // namespace ecosim

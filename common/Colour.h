#pragma once

#include <cstdint>

namespace ecosim {

// An opaque RGB colour, 0xRRGGBB.
struct Colour {
    std::uint32_t rgb = 0xFFFFFF;
    constexpr int Red() const { return (rgb >> 16) & 0xFF; }
    constexpr int Green() const { return (rgb >> 8) & 0xFF; }
    constexpr int Blue() const { return rgb & 0xFF; }
    constexpr bool operator==(const Colour&) const = default;

    template <class A>
    void Fields(A& a) {
        a(rgb);
    }
};

// The named colours the world and the window use, with their customary values.
inline constexpr Colour clBlack{0x000000};
inline constexpr Colour clMaroon{0x800000};
inline constexpr Colour clGreen{0x008000};
inline constexpr Colour clOlive{0x808000};
inline constexpr Colour clNavy{0x000080};
inline constexpr Colour clPurple{0x800080};
inline constexpr Colour clTeal{0x008080};
inline constexpr Colour clGray{0x808080};
inline constexpr Colour clSilver{0xC0C0C0};
inline constexpr Colour clRed{0xFF0000};
inline constexpr Colour clLime{0x00FF00};
inline constexpr Colour clYellow{0xFFFF00};
inline constexpr Colour clBlue{0x0000FF};
inline constexpr Colour clFuchsia{0xFF00FF};
inline constexpr Colour clAqua{0x00FFFF};
inline constexpr Colour clWhite{0xFFFFFF};
// System colours of a classic desktop theme.
inline constexpr Colour clBtnFace{0xF0F0F0};
inline constexpr Colour clInactiveBorder{0xF4F7FC};
inline constexpr Colour cl3DDkShadow{0x696969};

}  // namespace ecosim

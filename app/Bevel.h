#pragma once

#include <QFrame>

namespace ecosim {

// The tool strip's groups are framed by bevels this high, standing at its top; each is at
// least as wide as designed and grows when the desktop's font needs more room.
inline constexpr int kBevelHeight = 108;
inline constexpr int kGroupMargin = 4;      // above and below the controls
inline constexpr int kGroupSideMargin = 2;  // left and right of them, inside the frame

inline void StyleAsBevel(QFrame* bevel, const char* name, int minimumWidth) {
    bevel->setObjectName(name);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setFixedHeight(kBevelHeight);
    bevel->setMinimumWidth(minimumWidth);
}

// A group's inner layout, close to its frame.
template <typename L>
L* GroupLayout(QFrame* bevel) {
    auto* layout = new L(bevel);
    layout->setContentsMargins(kGroupSideMargin, kGroupMargin - 1, kGroupSideMargin,
                               kGroupMargin - 1);
    layout->setSpacing(0);
    return layout;
}

}  // namespace ecosim

#pragma once

#include <QFrame>

#include "common/Colour.h"

namespace ecosim {

// A small coloured square with a lowered inner bevel: a status lamp or a legend swatch.
class ColourPanel final : public QFrame {
    Q_OBJECT

public:
    static constexpr int kSide = 10;

    explicit ColourPanel(Colour colour, QWidget* parent = nullptr);

    Colour GetColour() const { return colour_; }
    void SetColour(Colour colour);

private:
    Colour colour_;
};

}  // namespace ecosim

/*
 * Shows a colour as a small framed square by setting it as the palette's window colour, which Qt
 * paints as the widget's background.
 */
#include "app/ColourPanel.h"

#include <QPalette>

#include "app/QtColour.h"

namespace ecosim {

ColourPanel::ColourPanel(Colour colour, QWidget* parent) : QFrame(parent), colour_(colour) {
    setFixedSize(kSide, kSide);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // Without this Qt would not paint the palette's colour.
    setAutoFillBackground(true);
    SetColour(colour);
}

void ColourPanel::SetColour(Colour colour) {
    colour_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(colour));
    setPalette(p);
}

}  // namespace ecosim

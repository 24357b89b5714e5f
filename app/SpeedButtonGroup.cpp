/*
 * Keeps at most one button down: a press lifts the others, whose own toggled(false) signals do
 * nothing, so the handling ends there.
 */
#include "app/SpeedButtonGroup.h"

#include <QAbstractButton>

namespace ecosim {

void SpeedButtonGroup::Add(QAbstractButton* button) {
    button->setCheckable(true);
    buttons_.push_back(button);
    connect(button, &QAbstractButton::toggled, this, [this, button](bool down) {
        if (down) LiftOthers(button);
    });
}

void SpeedButtonGroup::LiftOthers(QAbstractButton* down) {
    for (QAbstractButton* other : buttons_) {
        if (other != down) other->setChecked(false);
    }
}

}  // namespace ecosim

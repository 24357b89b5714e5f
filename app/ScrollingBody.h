#pragma once

class QWidget;

namespace ecosim {

// A dock's contents inside a frameless scroll area: the dock then asks the window for
// little more than its title's height, and scrolls when it is lower than its contents
// need. Without it a dock's minimum adds to the window's, which may then be taller than
// the screen and lose its maximised state.
QWidget* ScrollingBody(QWidget* contents, QWidget* parent);

}  // namespace ecosim

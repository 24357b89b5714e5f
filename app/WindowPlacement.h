#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace ecosim {

// How long the window waits for a window manager to give it its maximised size, and then
// for its own sizing to the screen to arrive.
inline constexpr std::chrono::milliseconds kWaitForWindowManager{2000};
inline constexpr std::chrono::milliseconds kWaitForOwnSizing{1000};
// A size that holds this long is taken as final: a manager may resize a window more than
// once while it maximises and decorates it.
inline constexpr std::chrono::milliseconds kSizeSettles{150};

// Shows the window maximised and calls ready, once, when the window has its final size:
// when a window manager has made it fill its screen's available area and the size has
// settled, or, where none does within kWaitForWindowManager, after the window has sized
// itself to that area. Never waits longer than both waits together.
void ShowMaximisedThen(QWidget& window, std::function<void()> ready);

}  // namespace ecosim

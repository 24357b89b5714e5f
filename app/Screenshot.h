#pragma once

#include <QString>

class QApplication;

namespace ecosim {

class TFormRL;

// A hidden mode that pictures the window for the documentation: start the run the
// window's controls describe, let it tick, inspect a swarm leader, save the window as a
// PNG and quit. Runs the message loop until the picture is saved; returns the exit code.
int TakeScreenshot(QApplication& app, TFormRL& form, const QString& file, int seconds);

}  // namespace ecosim

#pragma once

#include <optional>
#include <string>

#include <QString>
#include <QStringList>

#include "common/Types.h"

class QApplication;

namespace ecosim {

class TFormRL;

// A hidden mode that pictures the window for the documentation: start a run with an
// algorithm, let it tick, save the window as a PNG and quit.
//   --screenshot FILE [--start-algorithm N] [--screenshot-after SECONDS]
struct ScreenshotRequest {
    QString file;
    ControllerKind algorithm = ControllerKind::EGreedy;
    int seconds = 4;
};

struct ScreenshotArguments {
    std::optional<ScreenshotRequest> request;  // none: open the window as usual
    std::string error;                         // a bad argument, for the terminal
};

ScreenshotArguments ParseScreenshotArguments(const QStringList& arguments);

// Runs the message loop until the picture is saved; returns the exit code.
int TakeScreenshot(QApplication& app, TFormRL& form, const ScreenshotRequest& request);

}  // namespace ecosim

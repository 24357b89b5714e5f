#include "app/Screenshot.h"

#include <cstdio>

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include "app/FormRL.h"

namespace ecosim {
namespace {

// A fixed size, so that the picture does not depend on the screen it was taken on.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kMaxSeconds = 600;

bool ReadInt(const QString& text, int low, int high, int& value) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace

ScreenshotArguments ParseScreenshotArguments(const QStringList& arguments) {
    ScreenshotArguments result;
    ScreenshotRequest request;
    bool wanted = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        if (i + 1 >= arguments.size()) {
            result.error = name.toStdString() + " needs a value";
            return result;
        }
        const QString& value = arguments[++i];
        int number = 0;
        if (name == "--screenshot") {
            request.file = value;
            wanted = true;
        } else if (name == "--start-algorithm") {
            if (!ReadInt(value, 0, kControllerKindCount - 1, number)) {
                result.error = "--start-algorithm takes an index from 0 to 11";
                return result;
            }
            request.algorithm = static_cast<ControllerKind>(number);
        } else if (name == "--screenshot-after") {
            if (!ReadInt(value, 0, kMaxSeconds, number)) {
                result.error = "--screenshot-after takes whole seconds from 0 to 600";
                return result;
            }
            request.seconds = number;
        } else {
            result.error = "unknown argument " + name.toStdString();
            return result;
        }
    }
    if (wanted) result.request = request;
    return result;
}

int TakeScreenshot(QApplication& app, TFormRL& form, const ScreenshotRequest& request) {
    int exitCode = 1;
    // No one is there to press OK: messages go to the terminal and end the mode.
    form.SetMessageSink([&](const Message& message) {
        std::fprintf(stderr, "ecosim: %s\n", message.text.c_str());
        app.exit(1);
    });
    form.setWindowState(Qt::WindowNoState);
    form.resize(kWidth, kHeight);
    form.show();
    QTimer::singleShot(0, &form, [&] {
        form.CheckAlgorithm(request.algorithm);
        form.ButtonEcoStartClick();
        if (!form.IsRunning()) return;
        QTimer::singleShot(request.seconds * 1000, &form, [&] {
            if (form.grab().save(request.file, "PNG")) {
                exitCode = 0;
            } else {
                std::fprintf(stderr, "ecosim: cannot write %s\n", qPrintable(request.file));
            }
            app.quit();
        });
    });
    app.exec();
    return exitCode;
}

}  // namespace ecosim

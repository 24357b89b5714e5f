// The ecosim program: the main window, maximised, until it is closed.
#include <cstdio>
#include <exception>

#include "app/Application.h"
#include "app/FormRL.h"
#include "app/Screenshot.h"
#include "app/VersionOption.h"

int main(int argc, char** argv) {
    if (ecosim::PrintVersionIfAsked(argc, argv)) return 0;
    ecosim::Application app(argc, argv);
    try {
        const ecosim::ScreenshotArguments arguments =
            ecosim::ParseScreenshotArguments(QApplication::arguments());
        if (!arguments.error.empty()) {
            std::fprintf(stderr, "ecosim: %s\n", arguments.error.c_str());
            return 2;
        }
        ecosim::TFormRL form;
        if (arguments.request) return ecosim::TakeScreenshot(app, form, *arguments.request);
        form.showMaximized();
        QApplication::exec();
    } catch (...) {
        ecosim::ShowException(std::current_exception());
    }
    return 0;
}

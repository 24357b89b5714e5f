// The ecosim program: the main window, maximised, until it is closed or an ending signal
// comes. The command line fills the window's controls (ecosim --help); it is read before
// the application object exists, so that help and refusals need no display.
#include <csignal>
#include <cstdio>
#include <exception>
#include <variant>

#include <QApplication>

#include "app/Application.h"
#include "app/Bench.h"
#include "app/CommandLine.h"
#include "app/ExitSignals.h"
#include "app/FormRL.h"
#include "app/Screenshot.h"
#include "app/VersionOption.h"
#include "app/WindowPlacement.h"

namespace {

QStringList ArgumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    if (ecosim::PrintVersionIfAsked(argc, argv)) return 0;
    const auto parsed = ecosim::ParseWindowCommandLine(ArgumentList(argc, argv));
    if (const auto* exit = std::get_if<ecosim::CommandLineExit>(&parsed)) {
        std::fprintf(exit->status == 0 ? stdout : stderr, "%s\n", exit->text.c_str());
        return exit->status;
    }
    const ecosim::WindowOptions& options = std::get<ecosim::WindowOptions>(parsed);
    for (const std::string& warning : options.warnings) {
        std::fprintf(stderr, "ecosim: warning: %s\n", warning.c_str());
    }
    // Past a file size limit a record is then skipped, as any that cannot be written,
    // instead of the window being ended.
    std::signal(SIGXFSZ, SIG_IGN);

    ecosim::Application app(argc, argv);
    int status = 0;
    try {
        ecosim::TFormRL form;
        ecosim::ApplyWindowOptions(form, options);
        if (options.benchTicks > 0) return ecosim::RunBench(app, form, options.benchTicks);
        if (options.screenshotFile) {
            return ecosim::TakeScreenshot(app, form,
                                          QString::fromStdString(*options.screenshotFile),
                                          options.screenshotSeconds);
        }
        // An ending signal closes the window between two main ticks, as the user would.
        const ecosim::ExitSignals endingSignals([&](int signal) {
            status = 128 + signal;
            form.close();
            QApplication::exit(status);
        });
        // Started once the window has its final size, which decides the world's size.
        ecosim::ShowMaximisedThen(form, [&] {
            form.ShareDockHeight();
            if (options.start) form.ButtonEcoStartClick();
        });
        QApplication::exec();
    } catch (...) {
        ecosim::ShowException(std::current_exception());
    }
    return status;
}

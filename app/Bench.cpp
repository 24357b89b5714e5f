/*
 * Drives the window through one timed run and reports it on standard output. The handlers are
 * connected first; a zero timer then presses Start once the event loop turns, and each clock tick
 * checks whether the target is reached. They share the locals by reference, which works because
 * exec() blocks here until the loop ends.
 */
#include "app/Bench.h"

#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QTimer>

#include "app/FormRL.h"
#include "app/RunClock.h"

namespace ecosim {
namespace {

constexpr const char* kStandardWorld = "1000x700";
// Room for the standard world's image beside the docks, so that all of it is shown.
constexpr int kWindowWidth = 1400;
constexpr int kWindowHeight = 950;

}  // namespace

int RunBench(QApplication& app, TFormRL& form, long long ticks) {
    // Stays 1 until the result line is printed, so a loop that ends early counts as failure.
    int exitCode = 1;
    form.SetMessageSink([&](const Message& message) {
        std::fprintf(stderr, "ecosim: %s\n", message.text.c_str());
        app.exit(1);
    });
    // The mode's own output is all it prints: no closing report.
    form.SetReportSink({});
    form.setWindowState(Qt::WindowNoState);
    form.resize(kWindowWidth, kWindowHeight);
    form.show();
    QApplication::processEvents();
    form.SetWorldText(kStandardWorld);
    form.SetSpeed(RunSpeed::Fastest);

    Ecosystem& ecosystem = form.GetEcosystem();
    std::chrono::steady_clock::time_point began;
    QObject::connect(&form.Clock(), &RunClock::Ticked, &form, [&] {
        // A tick that still arrives after the pause must not print a second line.
        if (ecosystem.MainTicks() < ticks || form.Clock().IsPaused()) return;
        form.Clock().SetPaused(true);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("ticks=%lld objects=%zu episodes=%lld seconds=%.3f ticks_per_second=%.0f\n",
                    ecosystem.MainTicks(), ecosystem.GetWorld().Objects().size(), ecosystem.Episodes(),
                    seconds, seconds > 0 ? ecosystem.MainTicks() / seconds : 0.0);
        std::fflush(stdout);
        exitCode = 0;
        QTimer::singleShot(0, &app, &QApplication::quit);
    });
    QTimer::singleShot(0, &form, [&] {
        // Timing begins just before Start, which leaves out building the window.
        began = std::chrono::steady_clock::now();
        form.ButtonEcoStartClick();
    });
    app.exec();
    return exitCode;
}

}  // namespace ecosim

#include "app/Screenshot.h"

#include <cstdio>

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include "app/FormRL.h"
#include "app/WindowPlacement.h"
#include "world/Agent.h"

namespace ecosim {
namespace {

// Shows the first leader of a swarm in the inspector, as a press on it would.
void InspectALeader(TFormRL& form) {
    for (const auto& object : form.GetEcosystem().GetWorld().Objects()) {
        const auto* agent = dynamic_cast<const Agent*>(object.get());
        if (agent != nullptr && agent->perception.isLeader && agent->perception.inSwarm) {
            form.ImageMainMouseDown(agent->position.x, agent->position.y);
            return;
        }
    }
}

}  // namespace

int TakeScreenshot(QApplication& app, TFormRL& form, const QString& file, int seconds) {
    int exitCode = 1;
    // No one is there to press OK: messages go to the terminal and end the mode.
    form.SetMessageSink([&](const Message& message) {
        std::fprintf(stderr, "ecosim: %s\n", message.text.c_str());
        app.exit(1);
    });
    // The mode's own output is all it prints: no closing report.
    form.SetReportSink({});
    // The window as a user gets it: maximised on its screen, started once it has its size.
    ShowMaximisedThen(form, [&] {
        form.ShareDockHeight();
        form.ButtonEcoStartClick();
        if (!form.IsRunning()) return;
        QTimer::singleShot(seconds * 1000, &form, [&] {
            InspectALeader(form);
            QApplication::processEvents();
            if (form.grab().save(file, "PNG")) {
                exitCode = 0;
            } else {
                std::fprintf(stderr, "ecosim: cannot write %s\n", qPrintable(file));
            }
            app.quit();
        });
    });
    app.exec();
    return exitCode;
}

}  // namespace ecosim

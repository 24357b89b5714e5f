// ecosim-plot: draws the learning curves of 'ecosim-run collect' (its curves.csv) into a
// PNG, without a display. A program of its own so that ecosim-run needs no Qt.

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtCharts/QChartView>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "plot/CurveDisplay.h"
#include "plot/CurveFile.h"
#include "plot/LearningCurveChart.h"

namespace {

constexpr const char* kUsage =
    "Usage: ecosim-plot CURVES.csv PICTURE.png [--title TEXT] [--size WIDTHxHEIGHT]\n"
    "Draws the learning curves of 'ecosim-run collect' (its curves.csv): mean reward over\n"
    "episodes, one line per algorithm or parameter point, a band of one standard deviation\n"
    "over the seeds. Each line goes as far as every seed of it went, and at most 400\n"
    "points are drawn per line, each the mean of a run of consecutive episodes.\n"
    "Default size 1400x800 pixels.";

// About one point per three pixels of a line: finer detail is noise at this size.
constexpr std::size_t kMaxPointsPerLine = 400;

bool HasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    QString title =
        "Learning curves: mean reward over episodes (band: one standard deviation over seeds)";
    int width = 1400, height = 800;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "-h" || word == "--help") {
            std::cout << kUsage << '\n';
            return 0;
        }
        if (word == "--title" && i + 1 < argc) {
            title = QString::fromLocal8Bit(argv[++i]);
        } else if (word == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 200 ||
                height < 150) {
                std::cerr << "ecosim-plot: --size: expected WIDTHxHEIGHT, at least 200x150\n";
                return 2;
            }
        } else if (word.starts_with("-")) {
            std::cerr << "ecosim-plot: unknown option '" << word << "'\n" << kUsage << '\n';
            return 2;
        } else {
            positional.emplace_back(word);
        }
    }
    if (positional.size() != 2) {
        std::cerr << kUsage << '\n';
        return 2;
    }

    std::vector<ecosim::Curve> curves;
    std::string problem;
    if (!ecosim::ReadCurveFile(positional[0], curves, problem)) {
        std::cerr << "ecosim-plot: " << problem << '\n';
        return 2;
    }
    // No window is shown: without a display Qt draws on its offscreen platform.
    if (!HasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder and warns without one; a batch job seldom has it.
    QTemporaryDir runtimeFolder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.isValid()) {
        QFile::setPermissions(runtimeFolder.path(), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().toLocal8Bit());
    }
    QApplication application(argc, argv);

    for (auto& curve : curves) curve = ecosim::CurveForDisplay(curve, kMaxPointsPerLine);
    QChartView view(ecosim::MakeLearningCurveChart(curves, title));
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(width, height);
    if (!view.grab().save(QString::fromStdString(positional[1]), "PNG")) {
        std::cerr << "ecosim-plot: cannot write '" << positional[1] << "'\n";
        return 1;
    }
    return 0;
}

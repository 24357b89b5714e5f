// ecosim-plot: draws the learning curves of 'ecosim-run collect' (its curves.csv) into a
// PNG, SVG or PDF file, without a display. A program of its own so that ecosim-run needs
// no Qt.

#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "analysis/CurveTable.h"
#include "common/Version.h"
#include "plot/CurveDisplay.h"
#include "plot/LearningCurveChart.h"

namespace {

// Several numbers here are written out by hand: the 400 points repeat kMaxPointsPerLine, and
// 1400x800 and ci95 repeat the starting values in main. A change to one of those needs the same
// change in this text.
constexpr const char* kUsage =
    "Usage: ecosim-plot CURVES.csv PICTURE [--band ci95|se|sd] [--title TEXT]\n"
    "                   [--size WIDTHxHEIGHT]\n"
    "Draws the learning curves of 'ecosim-run collect' (its curves.csv): one line per\n"
    "curve, the mean over the seeds, each to the end of its longest seed, and around it a\n"
    "band over the seeds: ci95, the 95 % confidence interval of the mean (Student's t,\n"
    "the default), se, one standard error, or sd, one standard deviation. No band where a\n"
    "single seed is left. PICTURE ends in .png, .svg or .pdf, which decides the form: SVG\n"
    "and PDF are drawn as vectors. At most 400 points are drawn per line, each the mean of\n"
    "a run of consecutive points. Default size 1400x800 (pixels; for a PDF, points at\n"
    "96 per inch).\n"
    "  --version  Print the version and exit";

// About one point per three pixels of a line: finer detail is noise at this size.
constexpr std::size_t kMaxPointsPerLine = 400;

// A variable that is set but empty counts as unset. QT_QPA_PLATFORM stands beside the two display
// variables so that a platform the caller chose is not overwritten with "offscreen" in main.
bool HasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

enum class Form { Png, Svg, Pdf };
// Only the text after the last dot counts, in any mix of cases: "out/Run.SVG" gives "svg" and so
// Form::Svg, while "plot.v2" or a path without a dot gives nullopt, which main reports before it
// reads any data.
std::optional<Form> FormOf(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string extension = path.substr(dot + 1);
    // std::tolower is undefined for negative values, and a plain char above 127 may be negative,
    // hence the step through unsigned char.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png") return Form::Png;
    if (extension == "svg") return Form::Svg;
    if (extension == "pdf") return Form::Pdf;
    return std::nullopt;
}

// Any column other than kEpisodeEndColumn is labelled as time.
QString AxisTitle(const std::string& xColumn) {
    if (xColumn == ecosim::kEpisodeEndColumn) return "episode ends since the start (count)";
    return "time (main ticks; 5 per second in the window at 1x)";
}

// The last return serves "episode_reward", which main assumes when the table names no measure, and
// also any name not listed here.
QString MeasureTitle(const std::string& measure) {
    if (measure == "mean_reward") return "leader's running mean reward (per learning tick)";
    if (measure == "summary") return "summary of the swarm data (value sum or mean reward)";
    if (measure == "rms") return "RMS change of the action values (value units)";
    return "reward per learning tick (mean over each episode)";
}

// Ci95 leaves the switch and takes the return below it, so the function has a result on every
// path. Without a default label the compiler can still warn when a new Band value is not handled.
QString BandWords(ecosim::Band band) {
    switch (band) {
        case ecosim::Band::Sd: return "one standard deviation";
        case ecosim::Band::Se: return "one standard error";
        case ecosim::Band::Ci95: break;
    }
    return "95 % confidence interval (Student's t)";
}

// Draws the scene into the file; the reason when it cannot.
std::optional<std::string> Render(QGraphicsScene& scene, const std::string& path, Form form,
                                  int width, int height, const QString& title) {
    // Used as both target and source of scene.render, so one scene unit becomes one unit of the
    // picture and nothing is scaled. This holds because main gives the scene the same width and
    // height.
    const QRectF area(0, 0, width, height);
    const QString name = QString::fromStdString(path);
    if (form == Form::Png) {
        QImage image(width, height, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is filled before anything is painted on it.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, area, area);
        // The painter has to let go of the image before the image is saved.
        painter.end();
        if (!image.save(name, "PNG")) return "cannot write '" + path + "'";
        return std::nullopt;
    }
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return "cannot write '" + path + "'";
    // The painter is declared before the two devices and so is destroyed after them. The explicit
    // end() further down detaches it while its device still exists.
    QPainter painter;
    QSvgGenerator svg;
    // At 96 per inch a pixel of the picture is 0.75 points of the page.
    QPdfWriter pdf(&file);
    if (form == Form::Svg) {
        svg.setOutputDevice(&file);
        svg.setSize(QSize(width, height));
        // A view box equal to the size makes one SVG user unit one pixel, so the scene's
        // coordinates hold as they are.
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setTitle(title);
        svg.setDescription("ecosim learning curves");
        if (!painter.begin(&svg)) return "cannot draw into '" + path + "'";
    } else {
        pdf.setTitle(title);
        pdf.setCreator("ecosim-plot");
        // Resolution and page size work together: a width of 1400 gives a page of 1050 points,
        // which is 14.58 inches, and at 96 per inch that is 1400 units again, the width of the
        // area drawn.
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(width * 0.75, height * 0.75), QPageSize::Point));
        // Margins would shift the painter's origin and shrink the paintable area, so the chart
        // would no longer fill the page exactly.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (!painter.begin(&pdf)) return "cannot draw into '" + path + "'";
    }
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, area, area);
    // Ending the painter completes the document, which still writes to the file, so it must come
    // before the close.
    painter.end();
    file.close();
    // Closing flushes what is still buffered, so asking for the error only afterwards also catches
    // a failure on the last bytes, such as a full disk.
    if (file.error() != QFileDevice::NoError) return "cannot write all of '" + path + "'";
    return std::nullopt;
}

}  // namespace

// Checks all arguments first, then reads the table, prepares Qt's environment, builds the chart
// and renders it. The exit status is 0 on success, 2 for bad arguments or a table that cannot be
// read, and 1 when the picture cannot be produced.
int main(int argc, char** argv) {
    std::vector<std::string> positional;
    QString title;
    std::string bandText = "ci95";
    int width = 1400, height = 800;
    // Returns the exit status, so that a caller can print and leave with one "return fail(...)".
    auto fail = [](const std::string& text) {
        std::cerr << "ecosim-plot: " << text << " (see 'ecosim-plot --help')\n";
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "-h" || word == "--help") {
            std::cout << kUsage << '\n';
            return 0;
        }
        if (word == "--version") {
            std::cout << "ecosim-plot " << ecosim::kProgramVersion << " (commit "
                      << ecosim::kSourceCommit << ")\n";
            return 0;
        }
        // An option that comes last without its value matches none of the value branches and ends
        // in the "-" branch, whose message covers that case. When a word does follow, it is taken
        // as the value even if it begins with a dash.
        const bool hasValue = i + 1 < argc;
        if (word == "--title" && hasValue) {
            title = QString::fromLocal8Bit(argv[++i]);
        } else if (word == "--band" && hasValue) {
            bandText = argv[++i];
        } else if (word == "--size" && hasValue) {
            const std::string size = argv[++i];
            char extra = 0;
            // The trailing %c detects leftovers: "800x600" converts two items and passes,
            // "800x600px" converts three and "800x" only one, so both are refused. The range tests
            // run only after both numbers were converted.
            if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &extra) != 2 || width < 200 ||
                height < 150 || width > 20000 || height > 20000) {
                return fail("--size: expected WIDTHxHEIGHT, from 200x150 to 20000x20000");
            }
        } else if (word.starts_with("-")) {
            return fail("unknown option, or one without its value: '" + std::string(word.substr(0, 60)) + "'");
        } else {
            positional.emplace_back(word);
        }
    }
    if (positional.size() != 2) return fail("expected CURVES.csv and PICTURE");
    const auto band = ecosim::ParseBand(bandText);
    if (!band) return fail("--band: '" + bandText.substr(0, 60) + "' is none of ci95, se, sd");
    const auto form = FormOf(positional[1]);
    if (!form) return fail("PICTURE must end in .png, .svg or .pdf, which decides its form");

    ecosim::CurveTable table;
    std::string problem;
    if (!ecosim::ReadCurveTable(positional[0], table, problem)) {
        std::cerr << "ecosim-plot: " << problem << '\n';
        return 2;
    }
    std::string measure = "episode_reward";
    const auto measureAt = std::find(table.keyColumns.begin(), table.keyColumns.end(), "measure");
    if (measureAt != table.keyColumns.end() && !table.curves.empty()) {
        // The key values are taken to stand in the order of keyColumns: with "measure" as the
        // second column, the index is 1 and key[1] is read. The first curve decides the axis title
        // for the whole chart.
        measure = table.curves.front().key[static_cast<std::size_t>(measureAt - table.keyColumns.begin())];
    }
    // An empty --title counts as none given and gets this default too.
    if (title.isEmpty()) {
        title = "Learning curves, mean over seeds; band: " + BandWords(*band);
    }

    // No window is shown: without a display Qt draws on its offscreen platform.
    if (!HasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder and warns without one; a batch job seldom has it.
    QTemporaryDir runtimeFolder;
    // Qt expects this folder to be accessible to its owner alone, hence the permissions. If no
    // folder could be made, the variable stays unset. The folder is declared before the
    // application so that it is removed only after the application is gone.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.isValid()) {
        QFile::setPermissions(runtimeFolder.path(), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().toLocal8Bit());
    }
    // Reads the environment as it is constructed, so both variables must be set above. It must
    // also exist before the scene and chart, which need a running application.
    QApplication application(argc, argv);

    std::vector<ecosim::ShownCurve> curves;
    for (const auto& curve : table.curves) {
        curves.push_back(ecosim::CurveForDisplay(curve, *band, kMaxPointsPerLine));
    }
    // Declared after the application, so the scene and the chart it owns are destroyed first.
    QGraphicsScene scene;
    QChart* chart = ecosim::MakeLearningCurveChart(
        curves, {title, AxisTitle(table.xColumn), MeasureTitle(measure)});
    scene.addItem(chart);  // the scene owns it
    scene.setBackgroundBrush(Qt::white);
    chart->setGeometry(0, 0, width, height);
    scene.setSceneRect(0, 0, width, height);
    // The chart lays itself out through posted events.
    QApplication::processEvents();
    if (const auto failed = Render(scene, positional[1], *form, width, height, title)) {
        std::cerr << "ecosim-plot: " << *failed << '\n';
        return 1;
    }
    return 0;
}

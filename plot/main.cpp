// ecosim-plot: draws the learning curves of 'ecosim-run collect' (its curves.csv) into a
// PNG, SVG or PDF file, without a display. A program of its own so that ecosim-run needs
// no Qt.

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/CurveTable.h"
#include "common/NumberText.h"
#include "common/Version.h"
#include "plot/CurveDisplay.h"
#include "plot/Facets.h"
#include "plot/FigureLayout.h"
#include "plot/FigurePainter.h"
#include "plot/FigureSize.h"

namespace {

// The defaults named here are set separately in main and in DefaultFontSize, so a change there
// needs one here.
constexpr const char* kUsage =
    "Usage: ecosim-plot CURVES.csv PICTURE [--band ci95|se|sd] [--size WIDTHxHEIGHT]\n"
    "                   [--font-size POINTS] [--dpi N] [--facet COLUMN] [--smooth N]\n"
    "                   [--legend best|right|below|none] [--title TEXT] [--x-label TEXT]\n"
    "                   [--y-label TEXT]\n"
    "Draws the learning curves of 'ecosim-run collect' (its curves.csv): one line per\n"
    "curve, the mean over the seeds, each to the end of its longest seed, and around it a\n"
    "band over the seeds: ci95, the 95 % confidence interval of the mean (Student's t,\n"
    "the default), se, one standard error, or sd, one standard deviation. No band where a\n"
    "single seed is left. PICTURE ends in .png, .svg or .pdf, which decides the form: SVG\n"
    "and PDF are drawn as vectors, with their texts as text.\n"
    "  --size        in, mm, cm, pt or px (none: px): 3.5inx2.5in, 89x60mm, 1400x800 (the\n"
    "                default); a PDF or SVG is that size to the point, at 96 px per inch\n"
    "  --font-size   of the axis titles in points (default: one that reads well at the\n"
    "                size, 8 at 3.5 inches wide, 10 at 7); tick labels are 0.9 of it\n"
    "  --dpi         the pixels per inch of a PNG whose size is not in pixels (default 300)\n"
    "  --facet       one panel per value of a column of the table (epsilon, algorithm ...),\n"
    "                sharing their axes; a curve without a value there is in every panel\n"
    "  --smooth      each line and band a centred moving mean over N points (bins), as\n"
    "                the default title says\n"
    "  --legend      best (the default: inside where it covers no data, else beside or\n"
    "                below the panels), right, below, or none\n"
    "  --title       the title (default: what the lines, the band and any smoothing show;\n"
    "                \"\" for none); --x-label, --y-label: the axis titles\n"
    "Nothing is cut: texts wrap, tick labels are thinned, and a figure too small for its\n"
    "texts at the font size is refused.\n"
    "  --version     Print the version and exit";

// About one point per three pixels of a line: finer detail is noise at this size.
constexpr std::size_t kMaxPointsPerLine = 400;
constexpr double kDefaultDpi = 300;

enum class Form { Png, Svg, Pdf };
// Only what follows the last dot counts, in any case: run.v2.PNG is a PNG. The cast to unsigned
// char is needed because tolower is undefined for negative values, which a plain char of a
// non-ASCII name can have.
std::optional<Form> FormOf(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png") return Form::Png;
    if (extension == "svg") return Form::Svg;
    if (extension == "pdf") return Form::Pdf;
    return std::nullopt;
}

std::string AxisTitle(const std::string& xColumn) {
    if (xColumn == ecosim::kEpisodeEndColumn) return "episode ends since the start (count)";
    return "simulation time (main ticks)";
}

// An unknown measure gets the episode reward's title, as does main's own default, episode_reward.
std::string MeasureTitle(const std::string& measure) {
    if (measure == "mean_reward") return "leader's running mean reward (per learning tick)";
    if (measure == "summary") return "summary of the swarm data (value sum or mean reward)";
    if (measure == "rms") return "RMS change of the action values (value units)";
    return "reward per learning tick (mean over each episode)";
}

// The switch has no default, so a compiler can warn when a new band lacks its words. Ci95 leaves
// it for the return at the end.
std::string BandWords(ecosim::Band band) {
    switch (band) {
        case ecosim::Band::Sd: return "one standard deviation";
        case ecosim::Band::Se: return "one standard error";
        case ecosim::Band::Ci95: break;
    }
    return "95 % confidence interval (Student's t)";
}

std::optional<ecosim::LegendPlace> ParseLegend(std::string_view text) {
    if (text == "best") return ecosim::LegendPlace::Best;
    if (text == "right") return ecosim::LegendPlace::Right;
    if (text == "below") return ecosim::LegendPlace::Below;
    if (text == "none") return ecosim::LegendPlace::None;
    return std::nullopt;
}

// The ranges every panel shows: time from 0 (or below, were there such points), and values
// where the lines fill at least a third of the height, so that a band that reaches far
// beyond them (a point that rests on two seeds, t = 12.7) is cut at the edge.
void Ranges(const std::vector<std::vector<ecosim::PanelCurve>>& panels, ecosim::FigureSpec& spec) {
    // One pass over the points gathers three things: the time range, the range of the means alone,
    // and the range with the bands. The means decide afterwards how much of the bands is kept.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // xLow starts at 0 so that time 0 is in the range even when the first point is later. The
    // others start at the infinities, so the first point replaces them.
    double xLow = 0, xHigh = -kInf, meanLow = kInf, meanHigh = -kInf, low = kInf, high = -kInf;
    spec.panelPoints.clear();
    for (const auto& panel : panels) {
        // Made for an empty panel too, so that panelPoints keeps the same indices as panels.
        auto& points = spec.panelPoints.emplace_back();
        for (const auto& curve : panel) {
            for (const auto& point : curve.shown.points) {
                xLow = std::min(xLow, point.x), xHigh = std::max(xHigh, point.x);
                meanLow = std::min(meanLow, point.mean), meanHigh = std::max(meanHigh, point.mean);
                low = std::min(low, point.mean), high = std::max(high, point.mean);
                points.emplace_back(point.x, point.mean);
                // A half width that is not finite means no band at this point, and only the mean
                // counts. Otherwise both edges of the band also become points that the legend must
                // not cover.
                if (std::isfinite(point.halfWidth)) {
                    low = std::min(low, point.mean - point.halfWidth);
                    high = std::max(high, point.mean + point.halfWidth);
                    points.emplace_back(point.x, point.mean + point.halfWidth);
                    points.emplace_back(point.x, point.mean - point.halfWidth);
                }
            }
        }
    }
    // Still at its start value: no panel has a point. The other bounds are infinite then and would
    // give useless axes, so both run from 0 to 1.
    if (!(xHigh > -kInf)) {
        spec.x = {0, 1}, spec.y = {0, 1};
        return;
    }
    // With means from 2 to 5 the spread is 3, so the bands may widen the range to -1 and 8 at
    // most; one reaching 20 is cut at 8, while one ending at 5.5 is shown whole.
    const double spread = std::max(meanHigh - meanLow, 1e-9);
    low = std::max(low, meanLow - spread);
    high = std::min(high, meanHigh + spread);
    // Four percent on either side keeps lines off the frame: -1 to 8 becomes -1.36 to 8.36. Time
    // gets no margin.
    const double margin = 0.04 * (high - low);
    spec.x = {xLow, xHigh};
    spec.y = {low - margin, high + margin};
}

// Draws the figure into the file; the reason when it cannot.
std::optional<std::string> Render(const std::string& path, Form form, const ecosim::FigureSize& size,
                                  double dpi, const ecosim::FigureLayout& layout,
                                  const ecosim::FigureFont& font,
                                  const std::vector<std::vector<ecosim::PanelCurve>>& panels,
                                  const QString& title, const QString& caption) {
    const QString name = QString::fromStdString(path);
    // A PNG is painted in memory and saved in one go. The vector forms below write through an open
    // file, which is truncated before any drawing starts.
    if (form == Form::Png) {
        QImage image(size.widthPixels, size.heightPixels, QImage::Format_ARGB32);
        if (image.isNull()) return "no memory for a PNG of that size";
        image.fill(Qt::white);
        // Painted at 72 per inch, a unit a point, as measured; the file says its own.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        QPainter painter(&image);
        // Stretches the layout's points over the image's pixels, 1050 points over 1400 pixels
        // being 4/3 a point. Each direction has its own factor, so rounding to whole pixels leaves
        // no unpainted rim.
        painter.scale(size.widthPixels / layout.width, size.heightPixels / layout.height);
        ecosim::PaintFigure(painter, layout, font, panels);
        painter.end();
        // A size with just one side in pixels is not givenInPixels, so its file carries the chosen
        // resolution.
        const double pixelsPerInch = size.givenInPixels ? ecosim::kPixelsPerInch : dpi;
        // Must wait until the painting is done: font sizes in points follow the image's
        // resolution, so setting it earlier would enlarge the texts a second time on top of the
        // scale. 96 per inch is stored as 3780 per metre, 300 as 11811.
        image.setDotsPerMeterX(static_cast<int>(std::lround(pixelsPerInch / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(pixelsPerInch / 0.0254)));
        image.setText("Title", title);
        image.setText("Description", caption);
        if (!image.save(name, "PNG")) return "cannot write '" + path + "'";
        return std::nullopt;
    }
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return "cannot write '" + path + "'";
    // The painter is declared before both devices and so is destroyed after them; it has to be
    // ended while they still exist. Both devices are built whatever the form, and only the one
    // given to begin is drawn on.
    QPainter painter;
    QSvgGenerator svg;
    QPdfWriter pdf(&file);
    // The casts cut off any fraction. They rely on main having rounded the size of an SVG or PDF
    // before the layout was made.
    const int width = static_cast<int>(layout.width), height = static_cast<int>(layout.height);
    if (form == Form::Svg) {
        // A unit of the picture is a point: its width and height come out in millimetres.
        svg.setOutputDevice(&file);
        // At 72 per inch a font size in points equals the same number of layout units, as when it
        // was measured.
        svg.setResolution(72);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setTitle(title);
        svg.setDescription(caption);
        if (!painter.begin(&svg)) return "cannot draw into '" + path + "'";
    } else {
        // The caption has no field of its own here, so it serves only when the title is empty.
        pdf.setTitle(title.isEmpty() ? caption : title);
        pdf.setCreator("ecosim-plot");
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
        // Margins would shift the painter's origin away from the page's corner, and the whole
        // figure with it.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (!painter.begin(&pdf)) return "cannot draw into '" + path + "'";
    }
    ecosim::PaintFigure(painter, layout, font, panels);
    // Ending the painter completes the document, so it has to come before the file is closed.
    painter.end();
    file.close();
    // Asked only after close, because writes are buffered and a full disk may show no earlier than
    // the last flush.
    if (file.error() != QFileDevice::NoError) return "cannot write all of '" + path + "'";
    return std::nullopt;
}

}  // namespace

// Arguments are all checked before the table is read, and the picture's file is touched only once
// the layout has succeeded. Returns 0 when done or after --help and --version, 2 for refused
// arguments, an unreadable table or a figure too small for its texts, and 1 when drawing or
// writing fails.
int main(int argc, char** argv) {
    std::vector<std::string> positional;
    // Optional, so that a text given as empty differs from one not given: --title "" leaves the
    // title out, while no --title at all means the caption.
    std::optional<std::string> title, xLabel, yLabel, sizeText, fontText, dpiText, smoothText;
    std::string bandText = "ci95", facet, legendText = "best";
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
        // At most one of the two pointers is set for a word, and it says where the value goes. The
        // next word is taken as the value whatever it looks like, so --title --help makes a title
        // of --help. Of a repeated option the last one counts.
        const bool hasValue = i + 1 < argc;
        std::optional<std::string>* text = nullptr;
        std::string* plain = nullptr;
        if (word == "--title") text = &title;
        if (word == "--x-label") text = &xLabel;
        if (word == "--y-label") text = &yLabel;
        if (word == "--size") text = &sizeText;
        if (word == "--font-size") text = &fontText;
        if (word == "--dpi") text = &dpiText;
        if (word == "--smooth") text = &smoothText;
        if (word == "--band") plain = &bandText;
        if (word == "--facet") plain = &facet;
        if (word == "--legend") plain = &legendText;
        if ((text || plain) && hasValue) {
            if (text) {
                *text = std::string(argv[++i]);
            } else {
                *plain = argv[++i];
            }
        } else if (word.starts_with("-") && word.size() > 1) {
            // Also reached by a known option at the end of the line, where no value follows. A
            // lone "-" is not an option but a file name.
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
    const auto legend = ParseLegend(legendText);
    if (!legend) return fail("--legend: '" + legendText.substr(0, 60) + "' is none of best, right, below, none");
    // The default passes through the same parser and bounds as a typed value. It must be known
    // before the size, whose pixels may depend on it.
    const auto dpi = ecosim::ParseFiniteDecimal(dpiText.value_or("300"));
    if (!dpi || *dpi < 50 || *dpi > 2400) return fail("--dpi: a number from 50 to 2400");
    std::string problem;
    auto size = ecosim::ParseFigureSize(sizeText.value_or("1400x800"), *dpi, problem);
    if (!size) return fail(problem);
    // Done before the font size and the layout are derived, so that both fit the real page:
    // 89x60mm becomes 252 by 170 points. A PNG keeps its fractions, which the painter's scale
    // takes up.
    if (*form != Form::Png) size = ecosim::InWholePoints(*size);
    const auto fontSize = fontText ? ecosim::ParseFiniteDecimal(*fontText)
                                   : std::optional<double>(ecosim::DefaultFontSize(*size));
    if (!fontSize || *fontSize < 4 || *fontSize > 72) return fail("--font-size: points, from 4 to 72");
    std::size_t smooth = 1;
    if (smoothText) {
        const auto bins = ecosim::ParseFiniteDecimal(*smoothText);
        // The comparison with floor refuses fractions such as 2.5. A value of 1 is the same as no
        // smoothing.
        if (!bins || *bins < 1 || *bins > 100000 || *bins != std::floor(*bins)) {
            return fail("--smooth: a whole number of points, 1 or more");
        }
        smooth = static_cast<std::size_t>(*bins);
    }

    ecosim::CurveTable table;
    if (!ecosim::ReadCurveTable(positional[0], table, problem)) {
        std::cerr << "ecosim-plot: " << problem << '\n';
        return 2;
    }
    auto faceted = ecosim::FacetCurves(table, facet);
    if (auto* refused = std::get_if<std::string>(&faceted)) return fail(*refused);
    // Refers into faceted, which therefore has to live until the panels are built. std::get would
    // throw on a refusal, hence the check before it.
    const auto& figure = std::get<ecosim::FacetedCurves>(faceted);
    std::string measure = "episode_reward";
    const auto measureAt = std::find(table.keyColumns.begin(), table.keyColumns.end(), "measure");
    // A curve's key holds its values in the order of keyColumns, so the column's position finds
    // the measure. The first curve decides the axis title for the whole figure.
    if (measureAt != table.keyColumns.end() && !table.curves.empty()) {
        measure = table.curves.front().key[static_cast<std::size_t>(measureAt - table.keyColumns.begin())];
    }
    // Serves as the default title and as the description in the file. With --smooth 5 and --band
    // se it reads "Learning curves, mean over seeds, moving mean over 5 points; band: one standard
    // error".
    std::string caption = "Learning curves, mean over seeds";
    if (smooth > 1) caption += ", moving mean over " + std::to_string(smooth) + " points";
    caption += "; band: " + BandWords(*band);

    // No window is ever shown: Qt draws on its offscreen platform, whatever the display, so
    // that the fonts' measures do not follow a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder and warns without one; a batch job seldom has it.
    QTemporaryDir runtimeFolder;
    // A folder already set is respected. The temporary one is declared before the application, so
    // it is removed only after Qt has shut down.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.isValid()) {
        QFile::setPermissions(runtimeFolder.path(), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().toLocal8Bit());
    }
    // Comes after the environment is set, since Qt picks its platform on construction, and before
    // FigureFont, since fonts need the application.
    QGuiApplication application(argc, argv);

    std::vector<std::vector<ecosim::PanelCurve>> panels;
    ecosim::FigureSpec spec;
    for (const auto& panel : figure.panels) {
        auto& shown = panels.emplace_back();
        for (const auto& curve : panel.curves) {
            // The style comes with the curve rather than from its place in the panel, so a panel
            // that lacks some curves does not change the looks of the others.
            shown.push_back({ecosim::CurveForDisplay(*curve.curve, *band, kMaxPointsPerLine, smooth),
                             curve.style});
        }
        // A single panel leaves panelTitles empty, and so gets no title strip.
        if (figure.panels.size() > 1) spec.panelTitles.push_back(panel.title);
    }
    spec.width = size->widthPoints;
    spec.height = size->heightPoints;
    spec.fontSize = *fontSize;
    spec.title = title.value_or(caption);
    spec.xTitle = xLabel.value_or(AxisTitle(table.xColumn));
    spec.yTitle = yLabel.value_or(MeasureTitle(measure));
    spec.legend = figure.legend;
    spec.legendPlace = *legend;
    // Needs the panels complete, because it reads the smoothed and thinned points that will be
    // drawn, and must precede the layout, which uses the ranges and the points to avoid.
    Ranges(panels, spec);
    // The same font measures here and draws in Render; another one there would break the fit of
    // the texts.
    const ecosim::FigureFont font;
    const auto laidOut = ecosim::LayOutFigure(spec, font.Metrics());
    // A refusal ends the program before Render, so a picture already at that path stays as it was.
    if (const auto* refused = std::get_if<std::string>(&laidOut)) {
        std::cerr << "ecosim-plot: " << *refused << '\n';
        return 2;
    }
    if (const auto failed = Render(positional[1], *form, *size, *dpi, std::get<ecosim::FigureLayout>(laidOut),
                                   font, panels, QString::fromStdString(spec.title),
                                   QString::fromStdString(caption))) {
        std::cerr << "ecosim-plot: " << *failed << '\n';
        return 1;
    }
    return 0;
}

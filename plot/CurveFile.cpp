/*
 * Reads a CSV table of curve points into one Curve per label. The first line that is neither empty
 * nor a comment fixes the column positions; each later row is read through them and appended to
 * the curve of its label, so rows of different curves may be interleaved.
 */
#include "plot/CurveFile.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>

#include "common/NumberText.h"
#include "analysis/Csv.h"

namespace ecosim {
namespace {

double Number(const std::string& text) {
    return ParseDecimal(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

bool ReadCurveFile(const std::string& path, std::vector<Curve>& curves, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot read '" + path + "'";
        return false;
    }
    std::vector<std::string> names;
    std::map<std::string, std::size_t> curveIndex;
    std::string line;
    std::size_t label = 0, episode = 0, mean = 0, sd = 0, seeds = 0;
    while (std::getline(in, line)) {
        // Binary mode can leave the \r of a CRLF line end, which would otherwise stick to the last
        // column name or field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.starts_with("#")) continue;
        const auto fields = SplitCsvLine(line);
        if (names.empty()) {
            names = fields;
            const auto column = [&](const char* name) {
                return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) -
                                                names.begin());
            };
            label = column("curve"), episode = column("episode"), mean = column("mean_reward"),
            sd = column("sd"), seeds = column("seeds");
            // A name that is not found gets the position names.size(), so the largest position
            // shows whether one is missing.
            if (std::max({label, episode, mean, sd, seeds}) >= names.size()) {
                problem =
                    "'" + path + "' has not the columns curve, episode, seeds, mean_reward and sd";
                return false;
            }
            continue;
        }
        if (fields.size() != names.size()) continue;
        // The size before the push is the new curve's index. Curves already in the caller's vector
        // are kept, and their labels are not matched.
        const auto [found, added] = curveIndex.try_emplace(fields[label], curves.size());
        if (added) curves.push_back({fields[label], {}});
        curves[found->second].points.push_back({Number(fields[episode]), Number(fields[mean]),
                                                Number(fields[sd]),
                                                static_cast<int>(Number(fields[seeds]))});
    }
    // A header without rows is accepted and adds no curve.
    if (names.empty()) {
        problem = "'" + path + "' is empty";
        return false;
    }
    return true;
}

}  // namespace ecosim

#pragma once

#include <string>
#include <vector>

namespace ecosim {

// One learning curve of curves.csv: a point's mean reward at each episode index, with the
// standard deviation over the seeds (not a number for a single seed).
struct CurvePoint {
    double episode;
    double mean;
    double sd;
    int seeds;  // how many seeds reached this episode
};
struct Curve {
    std::string label;
    std::vector<CurvePoint> points;
};

// Reads the table that 'ecosim-run collect' writes (comment lines skipped; columns found by
// name). Curves in the order of their first row. Refuses a file without the columns.
bool ReadCurveFile(const std::string& path, std::vector<Curve>& curves, std::string& problem);

}  // namespace ecosim

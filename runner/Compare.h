#pragma once

namespace ecosim {

// "ecosim-run compare DIR": the points of DIR/per_seed.csv (collect's table of every run)
// tested pair by pair on one measure into DIR/compare.csv, compare.md and compare.tex, the
// Markdown also on standard output. Returns 0, or 2 when the table cannot be read or
// written or the measure is not one of its columns.
int RunCompareCommand(int argc, char** argv);

}  // namespace ecosim

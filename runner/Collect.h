#pragma once

namespace ecosim {

// "ecosim-run collect DIR": the finished runs of a sweep's folder gathered into
// DIR/episodes.csv, DIR/summary.csv and DIR/curves.csv, and with --plot the learning
// curves drawn by ecosim-plot into DIR/learning-curves.png. The runs' files stay as they
// are. Returns 0, 1 when the picture could not be made, 2 when there is nothing to collect
// or a table cannot be written.
int RunCollectCommand(int argc, char** argv);

}  // namespace ecosim

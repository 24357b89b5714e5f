#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ecosim {

// What a sweep shows while it goes: a bar of the main ticks made of all its runs', the runs
// done, running and left, an estimate of the time left, and a line per running run with
// its ticks:
//   [##########          ]  50% 10/20 runs done, 4 running, 6 left; about 1 min 20 s left
//      900/1500 ticks  q-learning_eps0.05_alpha0.1_discount0.1_seed3
struct RunningRun {
    std::string name;
    long long tick = 0;  // 0 until the run has told its first
    long long total = 0;
};
struct SweepProgressState {
    std::size_t runs = 0;
    std::size_t done = 0;  // finished, before this sweep or in it
    std::size_t failed = 0;
    std::vector<RunningRun> running;
    long long ticks = 0;      // of all the runs
    long long ticksDone = 0;  // of the runs done, and what the running ones have made
    long long ticksLeft = 0;  // what this sweep still has to make
    std::optional<double> secondsLeft;
};

// The lines, each cut to width characters.
std::vector<std::string> SweepProgressLines(const SweepProgressState& state, std::size_t width);

// The ticks still to make at the pace of those made since the sweep began; nothing before
// a second has gone or a tick was made.
std::optional<double> SecondsLeft(long long ticksMade, long long ticksLeft, double seconds);

// "7 s", "1 min 20 s", "2 h 05 min".
std::string DurationText(double seconds);

// Lines drawn on standard error (a terminal), each drawing over the last.
class ProgressBlock {
  public:
    explicit ProgressBlock(bool shown) : shown_(shown) {}
    void Draw(const std::vector<std::string>& lines);
    // Takes the block away, so that other text can be written; the next Draw starts anew.
    void Clear();
    // Leaves the first line of the last drawing, and nothing else.
    void End();
    bool Shown() const { return shown_; }

  private:
    bool shown_;
    std::size_t drawn_ = 0;
    std::string first_;
};

// The width of the terminal on standard error; 80 when it cannot tell.
std::size_t TerminalWidth();

}  // namespace ecosim

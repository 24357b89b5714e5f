/*
 * Turns the state of a sweep into lines of text and keeps them redrawn in place on standard error
 * with terminal escape sequences. ProgressBlock remembers how many lines it last drew and moves
 * the cursor up by that many before the next drawing. This works only while each line fills one
 * terminal row, which is why SweepProgressLines cuts to a width such as TerminalWidth gives. Other
 * text needs a Clear first, or the next Draw would start from the wrong row.
 */
#include "runner/SweepProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ecosim {
namespace {

constexpr int kBarWidth = 20;

std::string Cut(std::string line, std::size_t width) {
    if (line.size() > width) line.resize(width);
    return line;
}

}  // namespace

std::vector<std::string> SweepProgressLines(const SweepProgressState& state, std::size_t width) {
    // Measured in ticks when their total is known, else in runs done; a sweep with neither counts
    // as complete.
    const double share = state.ticks > 0 ? static_cast<double>(state.ticksDone) / static_cast<double>(state.ticks)
                         : state.runs > 0 ? static_cast<double>(state.done) / static_cast<double>(state.runs)
                                          : 1.0;
    const double clamped = std::clamp(share, 0.0, 1.0);
    // Rounded down, so the bar is full only at a share of 1: 0.99 * 20 gives 19 marks.
    const int filled = static_cast<int>(clamped * kBarWidth);
    // The min keeps the unsigned subtraction from wrapping. With 20 runs, 10 done and 4 running, 6
    // are left.
    const std::size_t left = state.runs - std::min(state.runs, state.done + state.failed + state.running.size());
    std::string first = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                        std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] ";
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(clamped * 100));
    first += std::string(percent) + " " + std::to_string(state.done) + "/" + std::to_string(state.runs) +
             " runs done, " + std::to_string(state.running.size()) + " running, " + std::to_string(left) + " left";
    if (state.failed > 0) first += ", " + std::to_string(state.failed) + " failed";
    if (state.secondsLeft && state.ticksLeft > 0 && !state.running.empty()) first += "; about " + DurationText(*state.secondsLeft) + " left";
    std::vector<std::string> lines{Cut(first, width)};
    for (const auto& run : state.running) {
        char ticks[64];
        std::snprintf(ticks, sizeof ticks, "  %9lld/%lld ticks  ", run.tick, run.total);
        lines.push_back(Cut(ticks + run.name, width));
    }
    return lines;
}

std::optional<double> SecondsLeft(long long ticksMade, long long ticksLeft, double seconds) {
    // For example, 300 ticks in 60 seconds with 900 to go gives 180 seconds.
    if (seconds < 1 || ticksMade <= 0) return std::nullopt;
    return static_cast<double>(ticksLeft) * seconds / static_cast<double>(ticksMade);
}

std::string DurationText(double seconds) {
    // Rounded before the unit is chosen, so 59.6 reads "1 min 0 s" and not "60 s". 7500 gives "2 h
    // 05 min".
    const long long whole = std::llround(std::max(0.0, seconds));
    char text[64];
    if (whole < 60) {
        std::snprintf(text, sizeof text, "%lld s", whole);
    } else if (whole < 3600) {
        std::snprintf(text, sizeof text, "%lld min %lld s", whole / 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, whole % 3600 / 60);
    }
    return text;
}

void ProgressBlock::Draw(const std::vector<std::string>& lines) {
    if (!shown_) return;
    std::string text;
    // Back to the first line of the last drawing, and everything below it away.
    if (drawn_ > 0) text += "\x1b[" + std::to_string(drawn_) + "A";
    // Erasing to the end of the screen removes leftover rows when the new drawing has fewer lines.
    text += "\r\x1b[J";
    for (const auto& line : lines) text += line + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    drawn_ = lines.size();
    first_ = lines.empty() ? "" : lines.front();
}

void ProgressBlock::Clear() {
    if (!shown_ || drawn_ == 0) return;
    std::fprintf(stderr, "\x1b[%zuA\r\x1b[J", drawn_);
    std::fflush(stderr);
    // With no lines counted as drawn, the next Draw starts at the cursor and moves up over
    // nothing.
    drawn_ = 0;
}

void ProgressBlock::End() {
    if (!shown_ || drawn_ == 0) return;
    const std::string first = first_;
    Draw({first});
    // Forgets the line just drawn, so that a later Draw goes below it instead of over it.
    drawn_ = 0;
}

std::size_t TerminalWidth() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10) return size.ws_col;
    return 80;
}

}  // namespace ecosim

#pragma once

#include <string>
#include <string_view>

namespace ecosim::fuzz {

// What the checkpoint reader made of some bytes.
struct Outcome {
    bool accepted = false;
    std::string message;  // the refusal
};

// Feeds bytes to the checkpoint reader as a checkpoint file whose checksums are right, so
// that every change reaches the world's values: the bytes' header fields are kept (tick,
// algorithm, command, build), and the layout hash, the working directory (a scratch folder
// of the harness's own), the world's size and both checksums are made right; bytes without
// a readable header go in as they are. A world it accepts is run on for some ticks, saved
// and loaded again, which must succeed. Any breach aborts: a refusal without a message, a
// file changed outside the scratch folder, a world run on that its own reader refuses.
class CheckpointHarness {
public:
    CheckpointHarness();
    ~CheckpointHarness();
    CheckpointHarness(const CheckpointHarness&) = delete;
    CheckpointHarness& operator=(const CheckpointHarness&) = delete;

    Outcome Run(std::string_view bytes, long long ticks);

    // The bytes as the reader gets them: the header made right around the world.
    std::string Sealed(std::string_view bytes) const;

private:
    void EmptyWorkFolder() const;
    void CheckNothingElseChanged() const;

    std::string root_;  // holds the work folder and the checkpoint files, nothing else
    std::string work_;
};

// Where the world's bytes begin in a checkpoint file, or 0 when its header cannot be read.
std::size_t BodyOffset(std::string_view bytes);

}  // namespace ecosim::fuzz

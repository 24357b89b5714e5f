#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "storage/RunningHash.h"

namespace ecosim {

// The beginning of a record file as a saved world remembers it: how many bytes the run had
// written into it, and their hash.
struct FilePrefix {
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t digest = 0;

    template <class A>
    void Fields(A& a) {
        a(name, size, digest);
    }
};

// The files are named inside a folder open as a descriptor and never reached through a
// symbolic link; each must be a regular file with no other hard link. The problems are
// phrases to follow the file's name: "is missing", "was changed after ...".

// Reads the first prefix.size bytes of the file and gives their hash, to be continued as
// the run goes on, or what is wrong when they are not the bytes the prefix says.
std::variant<RunningHash, std::string> CheckPrefix(int folder, const FilePrefix& prefix);
// The same, copying those bytes into a new file of that name in the folder open as toFolder.
std::variant<RunningHash, std::string> CopyPrefix(int folder, int toFolder, const FilePrefix& prefix);
// As CopyPrefix, with the copy's line number `line` (from 0) replaced by `text` and a line
// feed; the size of the copy and its hash.
std::variant<std::pair<std::uint64_t, RunningHash>, std::string> CopyPrefixReplacingLine(
    int folder, int toFolder, const FilePrefix& prefix, std::size_t line, std::string_view text);
// The file's first prefix.size bytes, when they are the ones the prefix says.
std::optional<std::string> PrefixText(int folder, const FilePrefix& prefix);
// Cuts the file back to its first size bytes; false when it cannot.
bool CutBack(int folder, std::string_view name, std::uint64_t size);
// Makes the file hold exactly text, creating it when missing; false when it cannot.
bool WriteWhole(int folder, std::string_view name, std::string_view text);
// Whether nothing of that name stands in the folder, or a regular file with one link: a
// name a run may write.
bool WritableName(int folder, std::string_view name);

}  // namespace ecosim

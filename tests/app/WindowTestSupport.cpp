/*
 * Turns what tests need to compare into plain text: a command's output with its exit status, a
 * folder's files as names mapped to bytes, and a world's state as its trace.
 */
#include "tests/app/WindowTestSupport.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "storage/FolderLock.h"
#include "ecosystem/Trace.h"

namespace ecosim::test {

ProgramResult RunProgram(const std::string& command) {
    ProgramResult result;
    // popen captures standard output alone, so the redirection adds standard error; in a list of
    // commands it applies to the last one.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, n);
    const int raw = pclose(pipe);
    // A program ended by a signal has no exit code and gives -1, as a failed popen does.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

std::map<std::string, std::string> ReadFolder(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() == FolderLock::kFileName) continue;  // a run's, not a record
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        files[entry.path().filename().string()] = content.str();
    }
    return files;
}

std::string WorldTrace(const Ecosystem& ecosystem) {
    std::ostringstream out;
    WriteTrace(out, ecosystem, "now", ecosystem.MainTicks());
    return out.str();
}

}  // namespace ecosim::test

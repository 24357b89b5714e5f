#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ecosim {

// The folder "Program_Data" inside a working directory, where swarm leaders keep their
// run records. Every file operation here fails silently: a record that cannot be written
// is skipped and the run goes on.
class DataFolder {
public:
    static constexpr std::string_view kFolderName = "Program_Data";

    // workingDirectory: where Program_Data lives; "" or "." is the process's own.
    explicit DataFolder(std::string workingDirectory = ".");

    const std::string& Path() const { return path_; }
    std::string PathOf(std::string_view fileName) const;

    // At every Start: creates the folder when nothing of that name exists; otherwise deletes
    // its regular files whose names end in ".txt" and do not contain ".m", clearing a
    // read-only mode first. Symbolic links, folders and other files are left alone.
    void Prepare() const;

    // Appends text to the file, creating it when missing.
    void Append(std::string_view fileName, std::string_view text) const;

    // The whole content of the file, or nothing when it cannot be read.
    std::optional<std::string> Read(std::string_view fileName) const;

    // Leaves the file existing and empty (creates it when missing).
    void Truncate(std::string_view fileName) const;

private:
    std::string path_;
};

// File names of the three run records of a swarm: "SwarmData_24.txt" and so on.
std::string SwarmDataFileName(int swarmNumber);
std::string EthogramFileName(int swarmNumber);
std::string RmsFileName(int swarmNumber);

}  // namespace ecosim

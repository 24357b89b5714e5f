/*
 * Runs the collect command inside the Python process and returns what it would have printed.
 * RunCollect builds an argument vector in the form of main's, redirects the two standard streams
 * through a CapturedOutput for the length of the call, and hands back the status with both texts.
 * The redirection changes streams shared by the whole process, so output that other threads write
 * meanwhile lands in the same strings.
 */
#include <pybind11/stl.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "python/binding/Bindings.h"
#include "runner/Collect.h"

namespace ecosim::python {
namespace {

namespace py = pybind11;

// Sends std::cout and std::cerr into strings while it lives.
class CapturedOutput {
public:
    // The string streams are declared before the saved pointers and so exist when their buffers
    // are installed here. Moving them below the pointers would break that order.
    CapturedOutput() : out_(std::cout.rdbuf(output.rdbuf())), err_(std::cerr.rdbuf(errors.rdbuf())) {}
    // Puts the old buffers back before the string streams die, also when an exception ends the
    // command.
    ~CapturedOutput() {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::ostringstream output, errors;

private:
    std::streambuf* out_;
    std::streambuf* err_;
};

// "ecosim-run collect ARGUMENTS": its exit status, standard output and standard error.
py::tuple RunCollect(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"ecosim-run collect"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer into words, which must not grow or change after this.
    for (auto& word : words) argv.push_back(word.data());
    // Like main's argv, the array ends in a null pointer that the count leaves out.
    argv.push_back(nullptr);
    CapturedOutput captured;
    const int status = RunCollectCommand(static_cast<int>(words.size()), argv.data());
    return py::make_tuple(status, captured.output.str(), captured.errors.str());
}

}  // namespace

void BindCommands(py::module_& module) {
    module.def("run_collect", &RunCollect, py::arg("arguments"),
               "ecosim-run collect with these arguments: (status, output, errors).");
}

}  // namespace ecosim::python

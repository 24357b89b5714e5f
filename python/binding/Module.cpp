// ecosim._ecosim: the compiled part of the Python package ecosim, which holds the
// documented interface; this part is its thin layer over the core.

#include "common/Version.h"
#include "python/binding/Bindings.h"

PYBIND11_MODULE(_ecosim, module) {
    module.doc() = "The compiled core of the Python package ecosim (use ecosim itself).";
    ecosim::python::BindSimulation(module);
    ecosim::python::BindCommands(module);
    ecosim::python::BindController(module);
    ecosim::python::BindVector(module);
    module.attr("VERSION") = ecosim::kProgramVersion;
    module.attr("COMMIT") = ecosim::kSourceCommit;
}

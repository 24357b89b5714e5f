#pragma once

#include <pybind11/pybind11.h>

namespace ecosim::python {

// The world driven from Python: its start, its ticks, its objects and agents.
void BindSimulation(pybind11::module_& module);
// ecosim-run's subcommands run inside the interpreter, their output captured.
void BindCommands(pybind11::module_& module);
// A built-in algorithm driven from Python with a world's generator.
void BindController(pybind11::module_& module);
// Many external worlds stepped together on threads of their own.
void BindVector(pybind11::module_& module);

}  // namespace ecosim::python

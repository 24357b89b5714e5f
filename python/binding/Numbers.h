#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace ecosim::python {

namespace py = pybind11;

// Python's numbers as the core's: a TypeError for what is not a number of the kind, a
// ValueError naming the argument for one outside the range (an int beyond 64 bits, a float
// beyond a double), never pybind11's "Unable to cast".

// A value's text for a message, cut when it is long (10**400 has 401 digits).
std::string ShortRepr(const py::handle& value);

// A whole number (bools refused) in lowest..highest.
long long WholeArgument(const py::handle& value, const std::string& name, long long lowest,
                        long long highest);

// A real number as a double (bools refused); one too large for a double is a ValueError.
double RealArgument(const py::handle& value, const std::string& name);

}  // namespace ecosim::python

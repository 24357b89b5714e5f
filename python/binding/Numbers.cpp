/*
 * Converts Python numbers through the C API, so numpy scalars and other number-like objects pass
 * as well as int and float. Its own refusals name the argument and show the value, shortened by
 * ShortRepr.
 */
#include "python/binding/Numbers.h"

namespace ecosim::python {

std::string ShortRepr(const py::handle& value) {
    std::string text = py::repr(value);
    constexpr std::size_t kShown = 40;
    if (text.size() > kShown) text = text.substr(0, kShown) + "... (" + std::to_string(text.size()) + " characters)";
    return text;
}

long long WholeArgument(const py::handle& value, const std::string& name, long long lowest,
                        long long highest) {
    // bool is a subclass of int and has __index__, so it is refused by its type; 3.0 has no
    // __index__ and is refused too.
    if (py::isinstance<py::bool_>(value) || !py::hasattr(value, "__index__")) {
        throw py::type_error(name + " must be a whole number, not " + ShortRepr(value));
    }
    const py::object index = value.attr("__index__")();
    int overflow = 0;
    const long long whole = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    // -1 is also a valid value, so it means failure only with a Python error set. An int beyond 64
    // bits sets overflow instead and falls to the range check.
    if (whole == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || whole < lowest || whole > highest) {
        throw py::value_error(name + ": " + ShortRepr(index) + " is not a whole number in " +
                              std::to_string(lowest) + ".." + std::to_string(highest));
    }
    return whole;
}

double RealArgument(const py::handle& value, const std::string& name) {
    if (py::isinstance<py::bool_>(value) ||
        !(py::isinstance<py::float_>(value) || py::hasattr(value, "__float__") || py::hasattr(value, "__index__"))) {
        throw py::type_error(name + " must be a number, not " + ShortRepr(value));
    }
    const double real = PyFloat_AsDouble(value.ptr());
    if (real == -1.0 && PyErr_Occurred()) {
        // Only an overflow is reworded, its Python error cleared first; an error from the value's
        // own conversion passes on unchanged.
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
        PyErr_Clear();
        throw py::value_error(name + ": " + ShortRepr(value) + " is beyond the range of a number here (a double)");
    }
    return real;
}

}  // namespace ecosim::python

/*
 * Exposes VectorWorlds, a set of worlds that is reset and stepped as one batch. Seeds cross the
 * border as two plain arguments, and both the constructor and reset join them into a SeedSequence
 * with the same helper. The stl header is what turns Python lists and None into the vectors and
 * optionals used here.
 */
#include <pybind11/stl.h>

#include "python/binding/Bindings.h"
#include "python/binding/VectorWorlds.h"

namespace ecosim::python {
namespace {

// Both values are kept, but At reads first only when there is no list: with the list 5, 9 the runs
// take 5 and 9, whatever first is.
SeedSequence SeedsOf(std::uint32_t first, std::optional<std::vector<std::uint32_t>> list) {
    return SeedSequence{first, std::move(list)};
}

}  // namespace

void BindVector(py::module_& module) {
    py::class_<VectorWorlds>(module, "VectorWorlds",
                             "Many external worlds on threads; ecosim.VectorEnvironment is its "
                             "documented face.")
        .def(py::init([](int worlds, long long ticks, std::uint32_t first,
                         std::optional<std::vector<std::uint32_t>> list,
                         const RunSettings& settings, std::optional<std::string> records,
                         const std::string& label, int threads, bool perception) {
                 // Constructing starts no world, so Python has to call reset before the first
                 // step.
                 return std::make_unique<VectorWorlds>(worlds, ticks, SeedsOf(first, std::move(list)),
                                                       settings, std::move(records), label,
                                                       threads, perception);
             }),
             py::arg("worlds"), py::arg("ticks"), py::arg("first_seed"), py::arg("seed_list"),
             py::arg("settings"), py::arg("records"), py::arg("label"), py::arg("threads"),
             py::arg("perception"))
        .def("reset",
             [](VectorWorlds& worlds, std::uint32_t first, std::optional<std::vector<std::uint32_t>> list) {
                 return worlds.Reset(SeedsOf(first, std::move(list)));
             },
             py::arg("first_seed"), py::arg("seed_list"))
        .def("step", &VectorWorlds::Step, py::arg("actions"), py::arg("value") = py::none(),
             py::arg("probabilities") = py::none(), py::arg("action_values") = py::none())
        .def("close", &VectorWorlds::Close)
        .def("records", &VectorWorlds::RecordsOf, py::arg("world"))
        .def_property_readonly("closed", &VectorWorlds::Closed)
        .def_property_readonly("threads", &VectorWorlds::Threads)
        .def_property_readonly("warnings", &VectorWorlds::Warnings);
}

}  // namespace ecosim::python

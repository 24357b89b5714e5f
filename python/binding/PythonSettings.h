#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "ecosystem/RunSettings.h"

namespace ecosim::python {

namespace py = pybind11;

// A run's settings in Python's spelling: World's keywords (lambda_ for lambda, discount for
// the discount rate, records for the data folder, record_kinds for the runner's --records).
std::string KeywordOf(RunSetting setting);
std::string PythonSentence(const SettingProblem& problem);

// The settings of World's keywords: a number (or the text the runner reads) for each of
// algorithm, seed, width, height, scale and the five parameters, record_kinds as a text or
// a list of texts, records a folder or None (no records), and the population switches True
// or False; a keyword left out or None keeps the setting's default. A value of the wrong
// type is a TypeError, one that is none of its setting's values a ValueError in World's
// words.
RunSettings SettingsOfKeywords(const py::kwargs& keywords);

// The one check of the settings: a ValueError in World's words for what keeps them from
// making a run; what it would warn of, in those words.
std::vector<std::string> CheckedWarnings(const RunSettings& settings);

}  // namespace ecosim::python

/*
 * Turns World's Python keyword arguments into RunSettings. One table ties each keyword to the way
 * its value is read and to the setting or population switch it fills. Numbers, kinds and the
 * folder become texts that ReadSettings parses together, so only the Python type is judged here
 * and the value itself there. Switches skip the texts and are written straight into the settings.
 * Problems are raised as sentences that use the keywords' own names.
 */
#include "python/binding/PythonSettings.h"

#include <array>
#include <optional>
#include <string_view>

namespace ecosim::python {
namespace {

// How World takes each keyword's value.
enum class Given { Whole, Real, Kinds, Folder, Switch };

// A row fills either a setting or a population member: switch rows carry nullopt and a member
// pointer, the others a setting and a null pointer.
struct Keyword {
    std::string_view name;
    Given given;
    std::optional<RunSetting> setting;  // none for a switch
    bool PopulationOptions::*population = nullptr;
};

constexpr std::array<Keyword, 15> kKeywords{{
    {"algorithm", Given::Whole, RunSetting::Algorithm},
    {"seed", Given::Whole, RunSetting::Seed},
    {"width", Given::Whole, RunSetting::Width},
    {"height", Given::Whole, RunSetting::Height},
    {"scale", Given::Whole, RunSetting::Scale},
    {"epsilon", Given::Real, RunSetting::Epsilon},
    {"alpha", Given::Real, RunSetting::Alpha},
    {"discount", Given::Real, RunSetting::DiscountRate},
    {"lambda_", Given::Real, RunSetting::Lambda},
    {"beta", Given::Real, RunSetting::Beta},
    {"record_kinds", Given::Kinds, RunSetting::Records},
    {"records", Given::Folder, RunSetting::DataDir},
    {"generate_agents", Given::Switch, std::nullopt, &PopulationOptions::generateAgents},
    {"kill_agents", Given::Switch, std::nullopt, &PopulationOptions::killAgents},
    {"generate_adversaries", Given::Switch, std::nullopt, &PopulationOptions::generateAdversaries},
}};

const Keyword* FindKeyword(std::string_view name) {
    for (const Keyword& keyword : kKeywords) {
        if (keyword.name == name) return &keyword;
    }
    return nullptr;
}

// numpy's bool_ is not a subclass of Python's bool, so it needs a test of its own.
bool IsTruthValue(const py::handle& value) {
    return py::isinstance<py::bool_>(value) ||
           py::isinstance(value, py::module_::import("numpy").attr("bool_"));
}

std::string TypeName(const py::handle& value) {
    return py::str(py::type::handle_of(value).attr("__name__"));
}

// The text the runner reads for a number, or the runner's own text as given.
std::string TextOfNumber(const std::string& name, const py::handle& value, bool whole) {
    if (py::isinstance<py::str>(value)) return value.cast<std::string>();
    if (IsTruthValue(value)) throw py::type_error(name + " must be a number, not a truth value");
    // An integer goes by its digits, not through a double, so a large seed keeps every digit.
    // Taking the index first makes a numpy integer print as a plain one.
    if (whole && py::hasattr(value, "__index__")) {
        return py::str(py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr())));
    }
    // A float given for a whole setting ends here as well: 2.5 becomes "2.5", and ReadSettings
    // decides on it.
    if (py::isinstance(value, py::module_::import("numbers").attr("Real"))) {
        return py::repr(py::float_(py::reinterpret_borrow<py::object>(value)));
    }
    throw py::type_error(name + " must be a number, not " + TypeName(value));
}

// "swarm,rms" as given, or a list of kinds ([] is none).
std::string TextOfKinds(const py::handle& value) {
    if (py::isinstance<py::str>(value)) return value.cast<std::string>();
    std::string text;
    // Any iterable will do, a tuple for example; list() raises a TypeError for what cannot be
    // iterated.
    for (const py::handle kind : py::list(py::reinterpret_borrow<py::object>(value))) {
        if (!py::isinstance<py::str>(kind)) {
            throw py::type_error("record_kinds must be a text or a list of texts, not " +
                                 std::string(py::repr(value)));
        }
        text += (text.empty() ? "" : ",") + kind.cast<std::string>();
    }
    return text.empty() ? "none" : text;
}

}  // namespace

std::string KeywordOf(RunSetting setting) {
    for (const Keyword& keyword : kKeywords) {
        // A switch's nullopt equals no setting, so the population rows never match here.
        if (keyword.setting == setting) return std::string(keyword.name);
    }
    return std::string(setting == RunSetting::Ticks ? "ticks" : "settings");
}

std::string PythonSentence(const SettingProblem& problem) { return Sentence(problem, KeywordOf); }

RunSettings SettingsOfKeywords(const py::kwargs& keywords) {
    RunSettings settings;
    SettingTexts texts;
    for (const auto& [key, value] : keywords) {
        const std::string name = py::str(key);
        const Keyword* keyword = FindKeyword(name);
        if (keyword == nullptr) throw py::type_error("unexpected keyword argument '" + name + "'");
        // Switches come before the test for None, so None is refused for them, while the other
        // keywords accept it.
        if (keyword->given == Given::Switch) {
            if (!IsTruthValue(value)) {
                throw py::type_error(name + " must be True or False, not " + std::string(py::repr(value)));
            }
            settings.population.*keyword->population = value.cast<bool>();
            continue;
        }
        if (value.is_none()) {
            // For the folder None is a choice of its own, no records. For the others it leaves no
            // text behind, and the default in settings stands.
            if (keyword->given == Given::Folder) settings.noRecords = true;
            continue;
        }
        switch (keyword->given) {
            case Given::Whole: texts[*keyword->setting] = TextOfNumber(name, value, true); break;
            case Given::Real: texts[*keyword->setting] = TextOfNumber(name, value, false); break;
            case Given::Kinds: texts[*keyword->setting] = TextOfKinds(value); break;
            case Given::Folder:
                if (!py::isinstance<py::str>(value)) {
                    throw py::type_error("records must be a folder, or None, not " + TypeName(value));
                }
                texts[*keyword->setting] = value.cast<std::string>();
                break;
            case Given::Switch: break;
        }
    }
    // The texts are read into the same settings that already hold the switches and noRecords. When
    // several values are wrong, only the first problem is raised.
    if (auto problems = ReadSettings(settings, texts); !problems.empty()) {
        throw py::value_error(PythonSentence(problems.front()));
    }
    return settings;
}

// Warnings are returned only when there is no problem; otherwise the first problem is raised and
// the warnings are dropped.
std::vector<std::string> CheckedWarnings(const RunSettings& settings) {
    const SettingsCheck check = CheckRunSettings(settings);
    if (!check.problems.empty()) throw py::value_error(PythonSentence(check.problems.front()));
    std::vector<std::string> warnings;
    for (const SettingProblem& warning : check.warnings) warnings.push_back(PythonSentence(warning));
    return warnings;
}

}  // namespace ecosim::python

/*
 * Reads a sweep's TOML file into the same texts the command line would give, so that both go
 * through one later check. ReadExperimentFile keeps the file's bytes and their hash, parses them,
 * and then matches each key against the fixed names and the two axis tables. ListText and ItemText
 * turn a value into text according to a kind word such as "number" or "switch". The first key or
 * value that does not fit ends the reading with a sentence in problem.
 */
#include "runner/ExperimentFile.h"

#include <nettle/sha2.h>

#include <fstream>
#include <sstream>
#include <toml++/toml.h>

namespace ecosim {
namespace {

std::string LineOf(const toml::node& node) {
    return "line " + std::to_string(node.source().begin.line);
}

// One item of a list as the command line would have it.
std::optional<std::string> ItemText(const toml::node& node, std::string_view kind) {
    // value_exact does not convert between types, so whole numbers are tried first and 1 becomes
    // "1", while 0.5 goes through ParameterText. A quoted "0.5" matches neither and is refused.
    if (kind == "number") {
        if (const auto value = node.value_exact<std::int64_t>()) return std::to_string(*value);
        if (const auto value = node.value_exact<double>()) return ParameterText(*value);
    } else if (kind == "whole") {
        if (const auto value = node.value_exact<std::int64_t>()) return std::to_string(*value);
    } else if (kind == "switch") {
        if (const auto value = node.value_exact<bool>()) return std::string(*value ? "on" : "off");
        // A text is passed on unchecked, so "on,off" can stand for a list here.
        if (const auto value = node.value_exact<std::string>()) return *value;
    } else if (kind == "word") {
        if (const auto value = node.value_exact<std::string>()) return *value;
        // Lets seeds = 5 be written without quotes.
        if (const auto value = node.value_exact<std::int64_t>()) return std::to_string(*value);
    }
    return std::nullopt;
}

// A value or an array of them, joined by commas as the command line takes a list.
std::optional<std::string> ListText(const toml::node& node, std::string_view kind) {
    // [1, 2] becomes "1,2". One item of the wrong kind, a nested array among them, refuses the
    // whole list. An empty array gives an empty text, which still counts as a value given.
    if (const toml::array* array = node.as_array()) {
        std::string text;
        for (const toml::node& item : *array) {
            const auto itemText = ItemText(item, kind);
            if (!itemText) return std::nullopt;
            text += (text.empty() ? "" : ",") + *itemText;
        }
        return text;
    }
    return ItemText(node, kind);
}

// Must name the same types that ItemText accepts for the kind, since the user reads this when
// ItemText refuses.
const char* KindWords(std::string_view kind) {
    if (kind == "number") return "a number or an array of numbers";
    if (kind == "whole") return "a whole number or an array of them";
    if (kind == "switch") return "true, false or an array of them";
    return "a text or an array of texts";
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) {
        // The high four bits come first, so the byte 0x3c gives "3" and then "c".
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

std::optional<Experiment> ReadExperimentFile(const std::filesystem::path& file,
                                             std::string& problem) {
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf())) {
        problem = "cannot read the experiment file '" + name + "'";
        return std::nullopt;
    }
    Experiment experiment;
    experiment.text = bytes.str();
    // Taken over the bytes as read, before parsing: a changed comment or space in the file gives
    // another hash, even though the plan stays the same.
    experiment.sha256 = Sha256Hex(experiment.text);
    toml::table table;
    try {
        table = toml::parse(experiment.text, name);
    } catch (const toml::parse_error& error) {
        problem = name + ", line " + std::to_string(error.source().begin.line) +
                  ": not TOML: " + std::string(error.description());
        return std::nullopt;
    }
    PlanTexts& plan = experiment.plan;
    // toml++ keeps a table sorted by key, so of several mistakes the one reported belongs to the
    // first key in that order, not to the first line of the file.
    for (const auto& [key, node] : table) {
        const std::string k(key.str());
        const std::string where = name + ", " + LineOf(node) + ": " + k + ": ";
        // Stores the text in the plan's slot for this key, or fills problem and returns false. It
        // uses the node and the position of the current turn of the loop.
        auto take = [&](std::optional<std::string>& into, std::string_view kind) {
            into = ListText(node, kind);
            if (!into) problem = where + "must be " + KindWords(kind);
            return into.has_value();
        };
        // known says that some branch claimed the key, taken that its value had the right type.
        // They are apart because an unknown key and a bad value get different messages.
        bool known = false, taken = true;
        if (k == "out") {
            known = true;
            if (const auto out = node.value_exact<std::string>()) {
                experiment.outputFolder = *out;
            } else {
                problem = where + "must be a text, the output folder";
                taken = false;
            }
        } else if (k == "algorithms") {
            known = true, taken = take(plan.algorithms, "word");
        } else if (k == "seeds") {
            known = true, taken = take(plan.seeds, "word");
        } else if (k == "records") {
            known = true, taken = take(plan.records, "word");
        } else if (k == "cross-all") {
            known = true;
            if (const auto value = node.value_exact<bool>()) {
                plan.crossAll = *value;
            } else {
                problem = where + "must be true or false";
                taken = false;
            }
        } else if (k == "run-options") {
            known = true;
            const toml::array* array = node.as_array();
            taken = array != nullptr;
            // taken is tested before the array is touched, so a value that is not an array never
            // reaches array->size(). The loop stops at the first item that is not a text.
            for (std::size_t i = 0; taken && i < array->size(); ++i) {
                const auto word = (*array)[i].value_exact<std::string>();
                taken = word.has_value();
                if (taken) plan.runArguments.push_back(*word);
            }
            if (!taken) {
                problem = where + "must be an array of texts, the options of every run";
            }
        }
        // The remaining names come from the axis tables, and the index found there is also the
        // slot in the plan. Both loops are skipped once a key is known.
        for (std::size_t axis = 0; !known && axis < kParameterAxes.size(); ++axis) {
            if (k == kParameterAxes[axis].option) known = true, taken = take(plan.parameters[axis], "number");
        }
        for (std::size_t axis = 0; !known && axis < kRunAxes.size(); ++axis) {
            if (k != kRunAxes[axis].option) continue;
            known = true;
            taken = take(plan.runAxes[axis],
                         kRunAxes[axis].values == AxisValues::Whole ? "whole" : "switch");
        }
        // Refusing the key keeps a misspelt axis from dropping silently out of the sweep. The list
        // in the message is written by hand and has to follow the axis tables and the branches
        // above.
        if (!known) {
            problem = name + ", " + LineOf(node) + ": unknown key '" + k +
                      "'; the keys are out, algorithms, seeds, epsilon, alpha, discount-rate, "
                      "lambda, beta, ticks, width, height, scale, generate-agents, kill-agents, "
                      "generate-adversaries, records, cross-all and run-options";
            return std::nullopt;
        }
        if (!taken) return std::nullopt;
    }
    return experiment;
}

}  // namespace ecosim

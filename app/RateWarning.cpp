/*
 * Collects the rates outside 0 to 1 and joins them into one sentence.
 */
#include "app/RateWarning.h"

#include <vector>

#include "common/NumberText.h"

namespace ecosim {

std::string RatesWarning(const AgentParameters& p) {
    const struct {
        const char* name;
        double value;
    } rates[] = {{"epsilon", p.epsilon},
                 {"alpha", p.alpha},
                 {"discount rate", p.discountRate},
                 {"lambda", p.lambda},
                 {"beta", p.beta}};
    std::vector<std::string> outside;
    for (const auto& rate : rates) {
        // Negated so that NaN, which fails both comparisons, is reported too; 0 and 1 themselves
        // pass.
        if (!(rate.value >= 0.0 && rate.value <= 1.0)) {
            outside.push_back(std::string(rate.name) + " " + FormatGeneral6(rate.value));
        }
    }
    if (outside.empty()) return "";
    std::string text;
    for (std::size_t i = 0; i < outside.size(); ++i) {
        // The last of several follows " and ", the ones between a comma: three give "a, b and c".
        if (i > 0) text += i + 1 == outside.size() ? " and " : ", ";
        text += outside[i];
    }
    return text + (outside.size() == 1 ? " lies" : " lie") +
           " outside 0 to 1; the run uses " + (outside.size() == 1 ? "it" : "them") +
           " as given";
}

}  // namespace ecosim

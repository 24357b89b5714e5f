#pragma once

#include <string>

#include "ecosystem/ParameterTexts.h"

namespace ecosim {

// The label of a parameter's field as the window shows it, without its colon: "Epsilon",
// "Discount Rate".
const char* FieldCaption(ParameterField field);

// What the window says of a text its field refused: the field, and what it takes, such as
// "Epsilon: '0,3' is not a number; write it with a decimal point, e.g. 0.3".
std::string ParameterAdvice(ParameterField field, const std::string& text);

}  // namespace ecosim

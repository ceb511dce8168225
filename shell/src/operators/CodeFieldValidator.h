#pragma once
// The validator of the operator code fields: a code is stored scrambled in the system's
// code page, so the fields take only characters that code page holds (after the capitals
// the fields make of what is typed). Anything else would be stored as "?" and two codes
// would become one.

#include "OperatorCodes.h"

#include <QValidator>

namespace velmor {

class CodeFieldValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return unstorableCodeCharacters(input).isEmpty() ? Acceptable : Invalid;
    }
};

} // namespace velmor

#pragma once
// A run-time error of the programs, with what the error report needs to say about it.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <stdexcept>

namespace velmor {

// General error codes the program-wide handler treats apart.
enum GeneralCode : int {
    kZeroDivision = 5,
    kOpenError = 21,
    kAppendLock = 40,
};
inline constexpr int kSharingViolation = 32; // operating-system code of a file in use

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const QString &description, int generalCode = 0);

    QString subsystem = QStringLiteral("VELMOR");
    int generalCode = 0;
    int subCode = 0;
    bool canDefault = false;
    QString description;
    QString operation;
    QVariantList arguments;
    QString fileName;
    int osCode = 0;
    QStringList callStack; // innermost first, captured where the error was raised
};

// The call stack of the caller, innermost first, without the error system's own frames.
QStringList captureCallStack();

// Division that yields 0 for a zero divisor, as the reports and computations expect.
inline double safeDiv(double dividend, double divisor)
{
    return divisor == 0.0 ? 0.0 : dividend / divisor;
}

} // namespace velmor

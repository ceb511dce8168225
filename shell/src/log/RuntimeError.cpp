/*
 * Builds the error object the programs throw and records the call stack at the moment it is
 * constructed. The stack is read with backtrace, each frame is turned into a readable name, and
 * frames whose name contains one of the error system's own names are dropped.
 */
#include "RuntimeError.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace velmor {

RuntimeError::RuntimeError(const QString &text, int code)
    : std::runtime_error(text.toStdString()), generalCode(code), description(text),
      callStack(captureCallStack())
{
}

namespace {
QString demangle(const char *symbol)
{
    // "binary(mangled+0x1f) [0x...]"
    const QString line = QString::fromLocal8Bit(symbol);
    // For "app(_Z3foov+0x1f)" open is 3 and plus is 11, so the 7 characters between them are the
    // mangled name. A frame without a name, "app(+0x1f)", is returned whole.
    const int open = line.indexOf('(');
    const int plus = line.indexOf('+', open);
    if (open < 0 || plus <= open + 1)
        return line;
    const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status),
                                                  std::free);
    // A plain C name such as main does not demangle, so status is not 0 and the name is kept as it
    // stands.
    return status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(mangled);
}

bool isErrorSystemFrame(const QString &name)
{
    static const char *const own[] = {"captureCallStack", "RuntimeError::RuntimeError", "ErrorHandler",
                                      "LOGERROR", "XSERROR", "ERRORSYS"};
    for (const char *o : own)
        if (name.contains(QLatin1String(o)))
            return true;
    return false;
}
} // namespace

QStringList captureCallStack()
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    // backtrace_symbols allocates one block for the array and its strings, so a single free
    // releases it all.
    std::unique_ptr<char *, void (*)(void *)> symbols(backtrace_symbols(frames, count), std::free);
    QStringList stack;
    if (!symbols)
        return stack;
    for (int i = 0; i < count; ++i) {
        const QString name = demangle(symbols.get()[i]);
        if (!isErrorSystemFrame(name))
            stack.append(name);
    }
    return stack;
}

} // namespace velmor

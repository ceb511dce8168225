#pragma once
// A fault in a template or in its evaluation, with the template line when known.

#include <QString>
#include <stdexcept>

namespace velmor::reports {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message, int line = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_line(line)
    {
    }
    QString message() const { return m_message; }
    int line() const { return m_line; }
    // "line 12: ..." when the line is known.
    QString describe() const
    {
        return m_line > 0 ? QStringLiteral("line %1: %2").arg(m_line).arg(m_message) : m_message;
    }

private:
    QString m_message;
    int m_line;
};

} // namespace velmor::reports

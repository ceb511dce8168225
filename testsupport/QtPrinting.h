/*
 * GoogleTest picks these PrintTo overloads by argument type when a failed assertion prints its
 * values.
 */
#pragma once
// Readable Qt texts in test failure output.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const QVariant &value, std::ostream *os)
{
    // Tested first, since toString() would turn a null into an empty text.
    if (value.isNull())
        *os << "NULL";
    else
        *os << '"' << value.toString().toStdString() << '"';
}

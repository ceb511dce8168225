/*
 * Pure text rules over the controller's fixed-width lines and the grid's rows; cards and codes are
 * compared by value, so text that is no number counts as 0.
 */
#include "CardRegister.h"

#include <QRegularExpression>

namespace velmor {

QList<TerminalCard> terminalCards(const QString &resultText)
{
    const QStringList lines = resultText.split(QRegularExpression(QStringLiteral("\r?\n")));
    QList<TerminalCard> out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString code = lines.at(i).left(8).trimmed();
        if (!code.isEmpty())
            out.append(TerminalCard{code, lines.at(i).mid(34, 15).trimmed()});
    }
    return out;
}

bool holdsCard(const QString &card)
{
    const QString c = card.trimmed();
    return !c.isEmpty() && c.toLongLong() != 0;
}

bool cardAbove100000(const QString &card)
{
    return card.trimmed().toLongLong() > 100000;
}

QString userNumber(const QString &code)
{
    return QString::number(code.trimmed().toLongLong());
}

bool duplicateCard(const QList<CardRow> &rows, int row, const QString &card)
{
    const qlonglong value = card.trimmed().toLongLong();
    // Blank, zero and non-numeric cards do not clash, so several employees may be without one;
    // "00123" and "123" do clash.
    if (value <= 0)
        return false;
    for (int i = 0; i < rows.size(); ++i)
        if (i != row && rows.at(i).card.trimmed().toLongLong() == value)
            return true;
    return false;
}

} // namespace velmor

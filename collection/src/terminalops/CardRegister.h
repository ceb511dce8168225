#pragma once
// The rules of the card register: the users and cards of a "TARJ" result, the card
// values a transfer writes, and the duplicate-card check of "Grabar".

#include <QList>
#include <QString>
#include <QStringList>

namespace velmor {

struct TerminalCard {
    QString code; // 8 digits
    QString card; // the whole card number as the terminal gave it
};

// The users of the lines from the second: code = columns 1-8, card = columns 35-49 (the
// terminal's own id of a user may follow them).
QList<TerminalCard> terminalCards(const QString &resultText);
// A card the terminal has: not empty and not "0" (a user without a card).
bool holdsCard(const QString &card);
// A card value above 100000 (the cards the transfer writes when it is choosy).
bool cardAbove100000(const QString &card);
// The code's value: its digits without the leading zeros.
QString userNumber(const QString &code);

// One employee of the register grid.
struct CardRow {
    QString code, name, dni, badge, card, empresa, grupo, estado, terminalCode, terminalCard;
    QString opcion;
};
// Whether another row than `row` holds `card` (card values above 0 only).
bool duplicateCard(const QList<CardRow> &rows, int row, const QString &card);

} // namespace velmor

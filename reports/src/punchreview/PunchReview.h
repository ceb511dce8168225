#pragma once
// The terminal punch review: the raw punches of fmarcas as they came from the terminals,
// the summaries printed from them, and the statements that read them.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace velmor {
class TModulo;
}

namespace velmor::reports {

inline constexpr const char *kUnknownEmployee = "No identificado";

// The row data set's fields A to J: weekday ("Dom", "Lun", ...), date dd/mm/yyyy, time,
// code, name (or "No identificado"), terminal name, DNI (or "xx"), mode (origen), the
// terminal name again, the terminal number.
inline constexpr int kPunchFields = 10;

class PunchReviewStore {
public:
    explicit PunchReviewStore(velmor::TModulo &db) : m_db(db) {}
    // zfnumero and zfnombre of every terminal in table order; nothing after a failure.
    std::optional<QList<QStringList>> terminals();
    // The punches of the period, of one terminal unless `device` is empty, ordered by
    // terminal, employee and date.
    QList<QVariantList> punches(const QDate &start, const QDate &end, const QString &device);

private:
    velmor::TModulo &m_db;
};

// A terminal combo item: the number padded or cut to 5, two blanks, the name.
QString terminalItem(const QString &number, const QString &name);

struct PunchCounts {
    int identified = 0;
    int unidentified = 0;
};
PunchCounts countPunches(const QList<QVariantList> &rows);

// "LMARC002": one row per terminal item, in code order: code, punches and people (both
// ten wide, right-aligned), name; terminals without punches count zeros.
QList<QVariantList> terminalSummary(const QList<QVariantList> &rows, const QStringList &terminalItems);
// "LMARC003": per employee and terminal (told apart by number, not by name): code, DNI,
// name, terminal name, punch count, in employee code order.
QList<QVariantList> employeeSummary(const QList<QVariantList> &rows);

} // namespace velmor::reports

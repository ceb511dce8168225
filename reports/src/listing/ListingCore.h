#pragma once
// The logic of the listing forms without a window: the period rule, the filter combos'
// items and codes, the grid rows of the last Procesar, the header data set, and the
// normal and special prints through the report catalogues.

#include "HeaderDataSet.h"
#include "ReportContext.h"
#include "ReportPrinter.h"
#include "ui/Progress.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QWidget;

namespace velmor::reports {

// What a listing's statement gets: the period and the chosen codes (empty: all).
struct ListingQuery {
    QDate start, end;
    QString empresa, grupo, opcion;
};

using ListingStatement = std::function<QList<QVariantList>(const ListingQuery &query, Progress &progress)>;

class ListingCore {
public:
    explicit ListingCore(const ReportContext &context, int maxDays = 30);

    // start <= end and end - start <= maxDays (a period of at most maxDays + 1 days).
    static bool periodAccepted(const QDate &start, const QDate &end, int maxDays);
    // A new start date moves the end date 30 days on.
    static QDate endForStart(const QDate &start);
    // The "Seleccione ..." item followed by the granted entries.
    static QStringList comboItems(const QString &seleccione, const QStringList &granted);
    // The code of a combo's text: empty for its "Seleccione" item, else its last five characters.
    static QString filterCode(const QString &comboText, const QString &seleccione);

    // Runs the statement for the period and filters; refuses a bad period with
    // "Ingrese de Manera Correcta el Rango de fechas" and keeps the grid as it was.
    bool procesar(const ListingQuery &query, const ListingStatement &statement, Progress &progress);

    const QList<QVariantList> &rows() const { return m_rows; }
    QList<QVariantList> &rows() { return m_rows; }
    void setRows(const QList<QVariantList> &rows) { m_rows = rows; }
    const ListingQuery &query() const { return m_query; }
    void setQuery(const ListingQuery &query) { m_query = query; }
    // The row count, five wide, right-aligned.
    QString totalText() const;

    HeaderDataSet header(const QDateTime &now = QDateTime::currentDateTime()) const;

    PrintOutcome print(const ReportRow *row, const ListingPrint &how, const HeaderDataSet &header,
                       QWidget *owner = nullptr) const;

    // The special rows of a prefix, and the captions of their popup items.
    QList<ReportRow> specialRows(const QString &prefix) const;
    QStringList specialCaptions(const QString &prefix) const;
    // The special row item n (1-based) prints: the prefix and n as three digits.
    const ReportRow *specialRow(const QString &prefix, int n) const;

    int maxDays() const { return m_maxDays; }
    const ReportContext &context() const { return m_context; }

private:
    const ReportContext &m_context;
    int m_maxDays;
    ListingQuery m_query;
    QList<QVariantList> m_rows;
};

} // namespace velmor::reports

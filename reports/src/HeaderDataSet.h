#pragma once
// The header data set "oDataSet0" of the listings: one row with the logo, the three
// header titles, the period, version, operator, the filters, date and time; and its
// variants (a title, a concept, a terminal instead of the organisation filters).

#include "ReportContext.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariantList>

namespace velmor::reports {

inline constexpr const char *kHeaderDataSet = "oDataSet0";
inline constexpr const char *kRowDataSet = "oDataSet";
inline constexpr const char *kConceptDataSet = "oConceptos";

struct HeaderDataSet {
    QStringList fields;
    QVariantList row;

    // The 13 base fields: figura, titulo1..3, fechainicio, fechafin, version, operador,
    // empresa, grupo, opcion, fecha, hora. An empty filter code reads "TODOS".
    static HeaderDataSet listing(const ReportContext &context, const QDate &start, const QDate &end,
                                 const QString &empresa, const QString &grupo, const QString &opcion,
                                 const QDateTime &now = QDateTime::currentDateTime());
    // The catalogue listings' header: figura, titulo1..3, fecha, hora, version, operador.
    static HeaderDataSet catalogue(const ReportContext &context, const QDateTime &now = QDateTime::currentDateTime());

    HeaderDataSet &appendTitle(const QString &titulo);     // the 14th field "titulo"
    HeaderDataSet &insertConcept(const QString &concepto); // "concepto" after "opcion"
    HeaderDataSet &replaceFiltersByTerminal(const QString &reloj); // "reloj" for empresa, grupo, opcion

    QVariant value(const QString &field) const;
};

// "TODOS" for an empty code, else the code.
QString filterValue(const QString &code);
// Field names "A", "B", ... "Z", "AA", "AB", ... for n columns.
QStringList letterFields(int n);
// The concept data set fields of ACONCEPTOS rows.
QStringList conceptFields();

} // namespace velmor::reports

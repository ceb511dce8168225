#pragma once
// The period analysis of one employee as plain text in a fixed-width font: the header with
// the company and the employee, one line per processed day, a summary after each week and
// for the whole period, and the incidence notes of the period. Also the name of the copy
// kept in the export folder.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velmor {

struct AnalysisCompany {
    QString gprazonsoc, gperuc, gpdireccio;
};

struct AnalysisNote {
    QDate fecha;
    QString hora, descripcio, operador;
};

struct AnalysisInput {
    QDate start, end;
    QString dni, name, code;
    AnalysisCompany company;
    int marcas = 4;        // 4, 6 or 8 punches a day
    bool detailed = false; // "Detallado segun Tareo"
    QList<QVariantList> days; // revision rows (the revision columns)
    QStringList columns;      // their names
    QList<AnalysisNote> notes;
};

int analysisWidth(int marcas, bool detailed);
QString periodAnalysisText(const AnalysisInput &in);

// "<name>-YYYYMMDD-hh-mm-ss.txt" with the name reduced to letters, digits, blanks, '-' and
// '_' (anything else becomes '_'), so the copy stays inside the export folder.
QString analysisFileName(const QString &name, const QDateTime &when);

} // namespace velmor

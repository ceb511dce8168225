#pragma once
// The working data the report forms read: the report catalogues, the report header, the
// operator and his grants. The main program takes it from its program-wide variables
// (ProgramReportContext.h); tests build their own.

#include "ReportRow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QWidget;

namespace velmor::reports {

struct ReportContext {
    QList<ReportRow> ADATAREP;   // normal reports, catalogue order (ascending code)
    QList<ReportRow> ADATAREPS;  // special reports
    QString CDESTITULO1, CDESTITULO2, CDESTITULO3;
    QString CLOGO = QStringLiteral("encablogo.jpg");
    QString COPERADOR;
    QString CVERSION;
    QString CFONDOVELMOR = QStringLiteral("fondovelmorpro");
    int NNIVELACCESO = 5;
    int NBOTONES = 121;
    bool LFIR = false;
    // Granted companies, groups and options: a description, blanks and the 5-character code.
    QStringList AEMPRESAG, AGRUPOG, AOPCIONG;
    QList<QVariantList> ACONCEPTOS; // rows of gconceptos ordered by codconcepto
    QStringList AAYUDAS;            // help topic keys

    // Opens the help viewer on a topic (the shell installs its viewer).
    std::function<void(QWidget *owner, const QString &topic, const QString &caption)> openHelp;
    // A run-time error outside the error traps of a form (special prints): the program-wide
    // handler. Without one the error is shown in a stop box.
    std::function<void(const QString &error)> unhandledError;
};

} // namespace velmor::reports

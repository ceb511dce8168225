#pragma once
// The program-wide variables of a GUI program, owned by the shell for the whole run.
// The entry routine of the main program creates them with the initial values below;
// the sign-in and the loading of the working data fill the operator's part.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velmor {

// One report template of a catalogue file: code, title, template text, active flag,
// access level, variant list and form name (the scrambled columns kept unscrambled).
struct ReportTemplateRow {
    QString fsrcod;
    QString fsrdesc;
    QString fsrdata;
    QString fsractivo;
    QString fsrpriv;
    QString fsrcodv;
    QString fsrform;

    bool operator==(const ReportTemplateRow &) const = default;
};

struct ProgramVariables {
    // Signed-in operator.
    QString COPERADOR = QString(8, ' ');   // code as typed, upper case
    QString CNOMBRE;                       // display name
    QVariantList AOPERADOR;                // op1..op22, operator, claveop, coperator
    int NNIVELACCESO = 5;                  // list > 1, add and edit > 2, delete > 3
    bool LINGRESO = false;                 // the sign-in admitted the operator
    bool LFIR = false;                     // the working data are loaded

    // Captions, report header and pictures.
    QString CVERSION;                      // every form caption begins with it
    QString CDESTITULO1;
    QString CDESTITULO2;
    QString CDESTITULO3;
    QString CLOGO = QStringLiteral("encablogo.jpg");
    QString CFONDOVELMOR = QStringLiteral("fondovelmorpro"); // background picture of the forms
    QString CEXPORT;                       // folder of exported listings
    int NBOTONES = 121;                    // button set of the report preview

    // Working data of the operator. Each grant entry ends in its 5-character code.
    QStringList AEMPRESAG;
    QStringList AGRUPOG;
    QStringList AOPCIONG;
    QList<QVariantList> ACONCEPTOS;        // gconceptos rows by code
    QList<QVariantList> ARELOJES;          // zfnumero, zfnombre, zftipo, zfip, zfcom, zfserie, zkpuerto, modo
    QStringList AAYUDAS;                   // help topic keys
    QList<ReportTemplateRow> ADATAREP;     // first catalogue ("velmor.re4")
    QList<ReportTemplateRow> ADATAREPS;    // second catalogue ("velmor.re5")

    QString CAYUDA = QStringLiteral("N");
    QString CDIRL = QStringLiteral(" ");   // program folder; the sign-in returns to it
    bool LMODIFICADO = false;              // the connection settings were saved during this run

    // Hand-over between list and edit forms and to the common dialogs.
    bool LAGREGAR = true;
    QString CACCION;
    QVariantList ADATA;
    QString CCODPERSON;                    // employee of the fingerprint staff list's row
    QString ODNI;                          // and his DNI
    bool LOPPENDIENTE = false;
    QString CCODIGO;
    QVariantList AARRAYHORARIO;
    QString CFILTRO;                       // lookup variant
    QString CTTABLA;                       // lookup keyword
    QString CBUSQUEDAS;                    // lookup result
    QList<QStringList> ACONSULTAP;         // rows of the catalogue pick list: code, description
    QString CESCUELA;                      // school last chosen in the catalogue pick list
    QString CTIPO;                         // terminal family, "ZK" or "QN"
    QString CIP = QStringLiteral(" ");
    // The device-controller's argument and the number and name of its terminal.
    QString CNOMCLI = QStringLiteral(" ");
    QString CRELOJ;
    QString CNOMRELOJ;
    QString CCHECADATA;
    QString CFECHA;                        // date of the last concept listing, dd/mm/yyyy
};

ProgramVariables &globals();

} // namespace velmor

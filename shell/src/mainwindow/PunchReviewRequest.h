#pragma once
// What the staff browse hands the punch review form ("TIngresysali") when it opens it by
// name: the employee and the period. The opener fills it just before opening the form;
// the form reads it when it is created.

#include <QDate>
#include <QString>

namespace velmor {

struct PunchReviewRequest {
    QString cCodperson;
    QString cDniperson;
    QString cNombreper;
    QString cEmpresa;
    QString cGrupo;
    QString cRazonSoc;
    QString cNomgrupo;
    QString cHorario;
    QDate dfechai;
    QDate dfechaf;
};

inline PunchReviewRequest &punchReviewRequest()
{
    static PunchReviewRequest request;
    return request;
}

} // namespace velmor

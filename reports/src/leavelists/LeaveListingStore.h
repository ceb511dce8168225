#pragma once
// The statements of the listings of the rows kept beside the punches: the leave and
// permission rows of asiste that carry a conceptCode, and the notes of incidencia.

#include "listing/ListingCore.h"

#include <QList>
#include <QVariantList>

namespace velmor {
class TModulo;
}

namespace velmor::reports {

class LeaveListingStore {
public:
    explicit LeaveListingStore(velmor::TModulo &db) : m_db(db) {}

    // Rows A to I of "Listado de Conceptos Asociados": code, name, DNI, date dd/mm/yyyy,
    // the conceptCode's description, company, group, the employee's option, an empty text.
    // An empty `conceptCode` lists the day leave rows of every conceptCode (hora 'xx', company and
    // group set); a conceptCode code lists every row of that conceptCode, hour permissions too.
    QList<QVariantList> conceptRows(const ListingQuery &query, const QString &conceptCode);
    // Rows A to H of "Listado de Incidencias": the weekday's first three letters in
    // capitals, date dd/mm/yyyy, time, code, DNI, name, description, operator.
    QList<QVariantList> incidenceRows(const ListingQuery &query);

private:
    velmor::TModulo &m_db;
};

} // namespace velmor::reports

#pragma once
// The agent's statements: its row of the command table `gfuncion`, the terminals and
// operators an order may name, and the punches it brings into `fmarcas`.

#include "OrderBlock.h"
#include "RawPunch.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmor {

class TModulo;

struct StationRow {
    QString codfuncion;
    QString cingreso;
    QString cparam;
};

inline constexpr int kPunchStatementRows = 500;

class StationStore {
public:
    explicit StationStore(TModulo &db) : m_db(db) {}

    // Updates the station's row, or inserts it; false when the database failed.
    bool registerStation(const QString &cDevice, const QString &cUser);
    // Nothing when the row is missing or the database failed (`*failed` tells which).
    std::optional<StationRow> station(const QString &cDevice, bool *failed = nullptr);
    bool heartbeat(const QString &cDevice);
    bool setState(const QString &cDevice, const QString &state);
    // Ends the order `ranOrder`: the state and why, and `cparam` blank only while it still
    // holds that order (one queued meanwhile stays).
    bool finishOrder(const QString &cDevice, const QString &ranOrder, const QString &state, const QString &why);
    bool deregister(const QString &cDevice);

    // The family (`zfcom`, trimmed) of the terminal registered with this number and
    // address; nothing when there is none or the database failed (then `failed` is set).
    std::optional<QString> registeredFamily(const QString &number, const QString &ip, bool *failed = nullptr);
    // Whether `code` is an operator; false also when the database failed (then `failed`
    // is set).
    bool isOperator(const QString &code, bool *failed = nullptr);

    // INSERT IGNORE statements of at most 500 rows in one transaction; a retry of the same
    // rows duplicates nothing. `lastStatement` gets the text of the last one.
    bool insertPunches(const QList<RawPunch> &rows, QString *lastStatement = nullptr);

private:
    TModulo &m_db;
};

} // namespace velmor

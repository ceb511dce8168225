#pragma once
// Data access of the fingerprint templates (`hphuella`), the terminal register rows they
// travel to (`zfreloj`) and the staff lists the fingerprint forms show.

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace velmor {

class TModulo;
class StaffVisibility;

struct FingerTerminal {
    QString numero; // three digits
    QString nombre;
    QString tipo;   // name mode: "F" sends the name, else the DNI
    QString ip;
    QString com;    // family, "ZK" or "QN"
    int number() const { return numero.trimmed().toInt(); }
};

struct FingerRow {
    QString code;
    QString dni;
    QString finger; // "15" for ZK, "0".."9" for QN
    QString text;
    QString family;
};

// An employee as the push form lists him.
struct PushEmployee {
    QString code, name, dni, empresa, grupo, card, opcion;
};

namespace fingerstaff {
// Positions of a row of the fingerprint staff list (28 values).
enum Value {
    Codigo, Nombre, Dni, Fotocheck, Empresa, Grupo, Opcion, Horario, Tipo, Huella,
    Direccion, FechaNac, Telefono1, Telefono2, Mail, Cusspp, Autogenera, Cargo,
    Ingreso1, Salida1, Ingreso3, Salida3, Referencia, DirRefer, NomGrupo, NomOpcion, FechaIng,
    Count
};
} // namespace fingerstaff

class FingerprintStore {
public:
    explicit FingerprintStore(TModulo &db) : m_db(db) {}

    // Every terminal of the register in number order; nothing when the statement failed.
    std::optional<QList<FingerTerminal>> terminals();
    // The terminal with that number; `ok` false when the statement failed.
    std::optional<FingerTerminal> terminal(int number, bool *ok = nullptr);

    // How many template rows the employee has; nothing when the statement failed.
    std::optional<int> fingerprintCount(const QString &code);
    // The employee's rows of a family in finger order; with a DNI only the rows of it.
    QList<FingerRow> rows(const QString &code, const QString &family, const QString &dni = QString());
    // Rewrites the row of (code, finger, family) or adds it.
    bool storeTemplate(const FingerRow &row);
    bool setCard(const QString &code, const QString &card);

    // The staff list of the fingerprint forms: one row per employee the rule lets the
    // operator see, ordered by name; nothing when the statement failed.
    std::optional<QList<QVariantList>> staffRows(const StaffVisibility &visibility);
    // Active employees (`activo` = 'S') ordered by name.
    std::optional<QList<PushEmployee>> activeEmployees();

private:
    bool rewritten(bool changed) const;

    TModulo &m_db;
};

// The employee code as the terminals know it: without its leading zeros.
QString terminalUser(const QString &code);

} // namespace velmor

#pragma once
// Data access of the operators: `aoperador` rows, their grants in `csystem` and the
// catalogues of companies, groups and options the grants are chosen from.

#include "OperatorRights.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmor {

class TModulo;

// The 5-character code that stands for "none of this kind" in a grant row.
inline constexpr const char *kNoGrant = "XXXXX";

struct OperatorRecord {
    QString code;     // plain, trimmed
    QString name;     // plain
    QString nivel;    // "A", "S" or "V"
    RightSet rights{};
    QString storedCode; // the `operator` column as stored (either generation)
    QString storedPassword;
};

struct Grant {
    QString empresa;
    QString grupo;
    QString opcion;
    bool operator==(const Grant &) const = default;
};

enum class GrantKind { Company, Group, Option };

struct CatalogueEntry {
    QString code;
    QString description;
};

class OperatorStore {
public:
    explicit OperatorStore(TModulo &db) : m_db(db) {}

    // Every operator row, decoded; `ok` false when the statement failed.
    QList<OperatorRecord> all(bool *ok = nullptr);
    // The row of a plain code, found in either generation.
    std::optional<OperatorRecord> find(const QString &code);
    bool exists(const QString &code) { return find(code).has_value(); }

    QList<Grant> grants(const QString &code, bool *ok = nullptr);
    QList<CatalogueEntry> catalogue(GrantKind kind, bool *ok = nullptr);

    // Adds or rewrites (in the new generation) an operator and replaces his grants, in one
    // transaction. An empty `password` while editing keeps the stored one. A code with a
    // character the system's code page cannot hold is refused, with the operator's message.
    bool save(const OperatorRecord &record, const QString &password, bool adding, const QList<Grant> &grants);
    // After a save that failed: whether it was the grants that could not be written.
    bool grantsFailed() const { return m_grantsFailed; }
    // Deletes the operator's grants and his row, in one transaction.
    bool remove(const OperatorRecord &record);

    // Replaces the stored password by a fresh hash.
    bool storePassword(const QString &storedCode, const QString &password);

    // Widens `claveop` where an older table is too narrow for a hash.
    bool ensurePasswordColumn();

private:
    bool replaceGrants(const QString &code, const QList<Grant> &grants);
    TModulo &m_db;
    bool m_grantsFailed = false;
};

// Decodes one row of "operator, coperator, nivel, claveop, op1..op21".
OperatorRecord decodeOperatorRow(const QVariantList &row);

} // namespace velmor

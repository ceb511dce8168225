#pragma once
// The leave and permission concepts of a run (`gconceptos`), loaded once and looked up in
// memory by their one-letter code.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace velmor {

struct Concept {
    QString code;         // codconcepto
    QString description;  // desconcepto
    QString abbreviation; // abrconcepto
    QString type;         // tconcepto
    QString motive;       // moticoncepto
};

class ConceptList {
public:
    ConceptList() = default;
    explicit ConceptList(const QList<Concept> &concepts);

    // Rows of code, description, abbreviation, type and motive in this order: the columns
    // of `gconceptos` and the fields of the "GCONCEPTOS" template alike.
    static ConceptList fromRows(const QList<QVariantList> &rows);
    // The work table built from the "GCONCEPTOS" template ("conceptos" by default).
    static std::optional<ConceptList> fromWorkTable(const QString &tableName = QStringLiteral("conceptos"),
                                                    QString *error = nullptr);

    // Codes compare as whole values without trailing blanks; an empty code finds nothing.
    const Concept *find(const QString &code) const;
    const QList<Concept> &all() const { return m_concepts; }

private:
    QList<Concept> m_concepts;
    QHash<QString, int> m_byCode;
};

// The abbreviation of the concept with that code, or empty text.
QString VTIP(const ConceptList &concepts, const QString &code);

} // namespace velmor

#pragma once
// The four catalogues of the school timetables (subjects, sections, schools, cycles): what
// differs between their maintenance forms (table, widths, order, usage guard, texts, report
// and help), and the rules of the composed cycle code.

#include <QString>
#include <QStringList>

namespace velmor::school {

enum class CatalogueKind { Materia, Seccion, Escuela, Ciclo };
enum class ListOrder { AsRead, ByDescription, ByCode };

struct CatalogueTexts {
    QString loadWait, emptyEdit, emptyDelete, noSelection, deleteConfirm, inUse, addConfirm, duplicate;
    QString loadFailure, saveFailure, saveFailureTitle, deleteFailure, listFailure;
};

struct CatalogueDefinition {
    CatalogueKind kind = CatalogueKind::Materia;
    QString formClass;
    QString caption;    // after CVERSION
    QString statusText;
    QString table, codeColumn, descColumn;
    int codeLength = 5;
    int descLength = 50;
    QString codeStart;  // what the code field starts with when adding
    QString listCaption;
    QStringList headers;
    ListOrder order = ListOrder::AsRead;
    QString usageTable, usageColumn; // a code used there cannot be deleted
    QString reportCode, reportTitle;
    QString helpTopic, helpCaption;
    CatalogueTexts texts;
};

const CatalogueDefinition &catalogueDefinition(CatalogueKind kind);

inline const QString kUsageFailure = QStringLiteral("Error en la conexion a la base de datos");

// A typed code as stored: trimmed, in capitals.
QString normalisedCode(const QString &typed);
// True when the listed codes hold the same code, as the database compares codes.
bool codeListed(const QString &code, const QStringList &codes);

// Cycle numbers "01" to "12".
QStringList cycleNumbers();
// The item of a school in the cycle form's school list: the code padded to 5, two blanks,
// the description.
QString schoolItem(const QString &code, const QString &description);
// The cycle code: school code followed by the number, trimmed, at most 7 characters.
QString cycleCode(const QString &school, const QString &number);
// "Ciclo " + number + " " + the school's description.
QString cycleDescription(const QString &number, const QString &schoolDescription);
// The school part (all but the last two characters) and the number (the last two) of a code.
QString cycleSchoolPart(const QString &code);
QString cycleNumberPart(const QString &code);

} // namespace velmor::school

#pragma once
// The three code catalogues of the organisation (companies, groups, options) share one
// maintenance form; what differs between them is data, held in one CodeCatalogue each.
// Also the rebuild of the program-wide lists AEMPRESAG, AGRUPOG and AOPCIONG from a
// catalogue's rows.

#include <QList>
#include <QString>
#include <QStringList>

namespace velmor {

struct ProgramVariables;

// How a data field takes what is typed.
enum class FieldInput {
    Text,   // as typed
    Upper,  // in capitals
    Digits, // digits only
};

struct CatalogueField {
    QString label;
    QString column;
    int length;
    FieldInput input;
};

struct CodeCatalogue {
    QString formClass;
    QString caption, statusText;
    QString table, key;           // the key is also the first column
    QString listGroup;
    QString codeCaption, nameCaption;
    int codeWidth, nameWidth;
    bool largeCode;               // the code field in Arial 12 bold
    QList<CatalogueField> fields; // the code first; the columns written, in order
    QString orderBy;
    int extraColumns;             // values loaded beyond the written ones (the group's option)
    QString loadingWait;
    QString presetCode;           // the code a new row starts with
    bool showDisablesSave;
    QString staffColumn;          // the personal column naming the code
    QString checkWait;
    QString addQuestion, duplicateMessage;
    QString deleteQuestion, inUseRefusal;
    QString noRowsEdit, noRowsDelete, noSelection;
    QString saveError, saveErrorTitle, deleteError, loadError, listError;
    QStringList ProgramVariables::*grantList;
    int saveSeparator;            // blanks between name and code after a save
    QString listMenu, listTool;   // "Listado"/"Listados", " Listar "/" Lista "
    QString reportCode, reportCaption;
    int reportFields;
    QString helpTopic, helpCaption;

    QStringList columns() const;  // written columns then the extra ones
};

const CodeCatalogue &companyCatalogue();
const CodeCatalogue &groupCatalogue();
const CodeCatalogue &optionCatalogue();

// One entry of a program-wide list: the name padded with blanks to 30 characters and cut
// to 30, `separator` blanks, then the code in 5 characters.
QString grantListEntry(const QString &name, const QString &code, int separator);
// The entries of the rows (code first, name second) in their order.
QStringList grantListOf(const QList<QStringList> &rows, int separator);

} // namespace velmor

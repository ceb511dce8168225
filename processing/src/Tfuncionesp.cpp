/*
 * Offers four bulk corrections of the database, each behind a button that answers to a double
 * click. A handler checks the access level, takes its code from the field beside the button where
 * there is one, asks for confirmation and only then calls DataFixups on oModulo. The outcome goes
 * to finish(), which tells the user what was changed. A refusal at any step returns before the
 * database is touched.
 */
#include "Tfuncionesp.h"

#include "DataFixups.h"
#include "app/ProgramVariables.h"
#include "ui/MessageService.h"

#include <QGridLayout>
#include <QLineEdit>

namespace velmor {

namespace {
const QString kConfirmTitle = QStringLiteral("Confirme para aceptar ");

QLineEdit *codeField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setMaxLength(5);
    // textEdited fires for typing but not for setText(), so writing the upper-case text back does
    // not call this lambda again. setText() moves the cursor to the end; restoring the position
    // lets the user type in the middle, so "a" put before "12" leaves the cursor after the "A".
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        const int at = field->cursorPosition();
        field->setText(text.toUpper());
        field->setCursorPosition(at);
    });
    return field;
}
} // namespace

Tfuncionesp::Tfuncionesp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("funcionesp"));
    auto *grid = new QGridLayout(this);
    oGrupo = new DoubleClickButton(QStringLiteral("Grupo"), this);
    oOpcion = new DoubleClickButton(QStringLiteral("Opcion"), this);
    oEmpresa = new DoubleClickButton(QStringLiteral("Empresa"), this);
    oFmarcas = new DoubleClickButton(QStringLiteral("fmarcas"), this);
    oCodGrupo = codeField(this);
    oTextoOpcion = new QLineEdit(this);
    oCodEmpresa = codeField(this);
    grid->addWidget(oGrupo, 0, 0);
    grid->addWidget(oCodGrupo, 0, 1);
    grid->addWidget(oOpcion, 1, 0);
    grid->addWidget(oTextoOpcion, 1, 1);
    grid->addWidget(oEmpresa, 2, 0);
    grid->addWidget(oCodEmpresa, 2, 1);
    grid->addWidget(oFmarcas, 3, 0);
    connect(oGrupo, &DoubleClickButton::doubleClicked, this, &Tfuncionesp::fajustargrupo);
    connect(oOpcion, &DoubleClickButton::doubleClicked, this, &Tfuncionesp::fajustaropcion);
    connect(oEmpresa, &DoubleClickButton::doubleClicked, this, &Tfuncionesp::fajustarempresa);
    connect(oFmarcas, &DoubleClickButton::doubleClicked, this, &Tfuncionesp::fajustarfmarcas);
    // Read once, when the form is built, for the look of the buttons; each handler asks again
    // before it acts. The casts give the list one element type, which the loop needs.
    const bool enabled = allowed();
    for (QWidget *w : {static_cast<QWidget *>(oGrupo), static_cast<QWidget *>(oOpcion),
                       static_cast<QWidget *>(oEmpresa), static_cast<QWidget *>(oFmarcas)})
        w->setEnabled(enabled);
}

bool Tfuncionesp::allowed() const
{
    // Level 4 is the lowest admitted; level 3 is refused.
    return globals().NNIVELACCESO > 3;
}

bool Tfuncionesp::confirmed(const QString &text) const
{
    return messages().ask(kConfirmTitle, text);
}

// changedAnyway matters only when ok is false. Empty, it means that the failure left the data as
// they were; otherwise its table names are joined into the message, so the user knows which data
// already carry the change.
void Tfuncionesp::finish(const FixupOutcome &outcome)
{
    if (outcome.ok)
        msgInfo(QStringLiteral("Proceso Terminado "));
    else if (outcome.changedAnyway.isEmpty())
        msgStop(QStringLiteral("El proceso no pudo completarse; no se cambio ningun dato "));
    else
        // Those tables keep no transactions: the rollback left their changes in place.
        msgStop(QStringLiteral("El proceso no pudo completarse; los datos de ") + outcome.changedAnyway.join(QStringLiteral(", "))
                + QStringLiteral(" (tablas sin transacciones) ya se cambiaron y quedan asi; las demas tablas no se"
                                 " cambiaron. Corrija la causa y repita el proceso."));
}

void Tfuncionesp::fajustargrupo()
{
    // A missing permission returns silently, since the disabled button normally prevents getting
    // here.
    if (!allowed())
        return;
    // An empty code empties every group, as the company's empties every company.
    const QString code = oCodGrupo->text().trimmed();
    if (!confirmed(QStringLiteral("Esta seguro de proceder : Se cambiaran todos los Grupos a : ") + code
                   + QStringLiteral("\nen las marcas, los dias procesados y el personal; la tabla de grupos"
                                    " quedara solo con el grupo ")
                   + code))
        return;
    finish(DataFixups(oModulo).setGroupEverywhere(code));
}

void Tfuncionesp::fajustaropcion()
{
    if (!allowed())
        return;
    const QString code = oTextoOpcion->text().trimmed();
    // An empty field stops here with a notice, whereas the group and company handlers accept one
    // as a value.
    if (code.isEmpty()) {
        msgInfo(QStringLiteral("Ingrese el codigo de Opcion "));
        return;
    }
    if (!confirmed(QStringLiteral("Esta seguro de proceder : Se cambiaran todos las Opciones a : ") + code
                   + QStringLiteral("\nse eliminaran las opciones de codigo mayor a ") + DataFixups::kLastKeptOption))
        return;
    finish(DataFixups(oModulo).pruneOptions());
}

void Tfuncionesp::fajustarempresa()
{
    if (!allowed())
        return;
    // Trimmed before the question is built, so the code the user confirms is the very one written.
    // A blank field gives an empty code and is passed on.
    const QString code = oCodEmpresa->text().trimmed();
    if (!confirmed(QStringLiteral("Esta seguro de proceder : Se cambiaran todos los Empresas a : ") + code
                   + QStringLiteral("\nen las marcas, los dias procesados y el personal")))
        return;
    finish(DataFixups(oModulo).setCompanyEverywhere(code));
}

void Tfuncionesp::fajustarfmarcas()
{
    if (!allowed())
        return;
    // There is no code to enter for this action, so the confirmation is the only step between the
    // double click and the change.
    if (!confirmed(QStringLiteral("Esta seguro de proceder : Se eliminaran las marcas consolidadas desde fmarcas"
                                  " y todas las marcas de fmarcas se consolidaran de nuevo ")))
        return;
    // The temporary DataFixups lives until the end of the statement, so it still exists while
    // finish() shows its message.
    finish(DataFixups(oModulo).resetRawPunches());
}

} // namespace velmor

/*
 * Keeps the list of cycles, whose code and description are not typed but composed from a school
 * and a cycle number. The two combo boxes feed read-only text fields, and it is those fields, not
 * the boxes, that saving reads. Each choice recomposes the code shown, and save() composes it once
 * more from the same two parts before checking, asking and storing. The list, the store and the
 * closing state belong to the base form, and the overrides here supply the entry fields and the
 * rules for adding and changing a cycle.
 */
#include "TFrmCiclo.h"

#include "dialogs/WaitWindow.h"
#include "ui/MessageService.h"
#include "worktables/CodeKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace velmor::school {

namespace {
const QString kSeleccione = QStringLiteral("[Seleccione]");
}

TFrmCiclo::TFrmCiclo(QWidget *owner) : TFrmCatalogo(CatalogueKind::Ciclo, owner)
{
    // build() runs here rather than in the base constructor because virtual calls made there would
    // not reach this class's buildEntry(). It must also come before the next lines, which use
    // controls that have to exist by then.
    build();
    m_filterBox->show();
    connect(m_filterSwitch, &QCheckBox::toggled, this, &TFrmCiclo::mFiltrado);
    mCargar();
}

void TFrmCiclo::buildEntry(QFormLayout *form)
{
    m_escuelas = new QComboBox(this);
    m_numeros = new QComboBox(this);
    m_escuela = new QLineEdit(this);
    m_escuela->setReadOnly(true);
    m_grado = new QLineEdit(this);
    m_grado->setReadOnly(true);
    m_code = new QLineEdit(this);
    m_code->setReadOnly(true);
    form->addRow(QStringLiteral("Escuela"), m_escuelas);
    form->addRow(QString(), m_escuela);
    form->addRow(QStringLiteral("Grado Académico"), m_numeros);
    form->addRow(QString(), m_grado);
    form->addRow(QStringLiteral("Código"), m_code);
    // The activated signal comes only from a choice by the user, so resetChoices() can move both
    // boxes back to the prompt without recomposing the code.
    connect(m_escuelas, &QComboBox::activated, this, &TFrmCiclo::mRefreshcod);
    connect(m_numeros, &QComboBox::activated, this, &TFrmCiclo::mRefreshcod1);
}

void TFrmCiclo::mFiltrado(bool)
{
    // The filter bar itself follows the check box in the base form.
}

bool TFrmCiclo::loadExtras()
{
    mCargaEscuela();
    // mCargaEscuela() returns nothing; its failures go through fail(), so the closing state tells
    // whether the schools were loaded.
    if (closing())
        return false;
    mCargaCiclo();
    return true;
}

void TFrmCiclo::mCargaEscuela()
{
    WAITON(QStringLiteral("Cargando Escuelas"));
    bool ok = false;
    m_schools = m_store.catalogue(catalogueDefinition(CatalogueKind::Escuela), &ok);
    // The wait window goes away before the result is judged, so it does not stay up behind a
    // failure message.
    WAITOFF();
    if (!ok) {
        fail(QStringLiteral("Error al cargar las escuelas"));
        return;
    }
    // An empty list closes the form as a failed load does, since a cycle cannot be composed
    // without a school.
    if (m_schools.isEmpty()) {
        fail(QStringLiteral("No existe Escuela Disponible"));
        return;
    }
    m_escuelas->clear();
    // The prompt takes index 0, which is why the handlers accept only indexes above 0. Each school
    // carries its bare code as item data, apart from the text displayed.
    m_escuelas->addItem(kSeleccione);
    for (const CodeRow &s : m_schools)
        m_escuelas->addItem(schoolItem(s.code, s.description), s.code);
}

void TFrmCiclo::mCargaCiclo()
{
    m_numeros->clear();
    m_numeros->addItem(kSeleccione);
    m_numeros->addItems(cycleNumbers());
}

void TFrmCiclo::mRefreshcod()
{
    // Choosing the prompt keeps the school already in the text field. During an edit the boxes
    // start at the prompt while the fields hold the stored parts, so the operator can change one
    // part and keep the other.
    if (m_escuelas->currentIndex() > 0)
        m_escuela->setText(m_escuelas->currentData().toString().trimmed());
    m_code->setText(cycleCode(m_escuela->text(), m_grado->text()));
}

void TFrmCiclo::mRefreshcod1()
{
    if (m_numeros->currentIndex() > 0)
        m_grado->setText(m_numeros->currentText());
    m_code->setText(cycleCode(m_escuela->text(), m_grado->text()));
}

QString TFrmCiclo::schoolDescription(const QString &code) const
{
    for (const CodeRow &s : m_schools)
        if (sameCode(s.code, code))
            return s.description;
    return QString();
}

void TFrmCiclo::resetChoices()
{
    m_escuelas->setCurrentIndex(0);
    m_numeros->setCurrentIndex(0);
}

void TFrmCiclo::setEntryEnabled(bool on)
{
    m_escuelas->setEnabled(on);
    m_numeros->setEnabled(on);
    m_escuela->setEnabled(on);
    m_grado->setEnabled(on);
    m_code->setEnabled(on);
    grabar()->setEnabled(on);
}

void TFrmCiclo::showRow(const CodeRow *row)
{
    // A null row empties the fields. Showing a row also ends a pending add, because lnuevo is
    // cleared and the entry is locked.
    resetChoices();
    m_escuela->setText(row ? cycleSchoolPart(row->code) : QString());
    m_grado->setText(row ? cycleNumberPart(row->code) : QString());
    m_code->setText(row ? row->code : QString());
    lnuevo = false;
    setEntryEnabled(false);
}

void TFrmCiclo::beginAdd()
{
    m_escuela->clear();
    m_grado->clear();
    m_code->clear();
    resetChoices();
    setEntryEnabled(true);
    m_escuelas->setFocus();
}

void TFrmCiclo::beginEdit(const CodeRow &row)
{
    resetChoices();
    m_escuela->setText(cycleSchoolPart(row.code));
    m_grado->setText(cycleNumberPart(row.code));
    m_code->setText(row.code);
    setEntryEnabled(true);
}

QString TFrmCiclo::chosenCode() const
{
    return m_escuela->text().trimmed();
}

bool TFrmCiclo::mValidaCodigo1(const QString &code)
{
    // Compares with every row listed, the one being edited included, so an edit has to lead to a
    // code not yet in the list.
    QStringList codes;
    for (const CodeRow &r : m_rows)
        codes.append(r.code);
    return !codeListed(code, codes);
}

void TFrmCiclo::save()
{
    const QString school = m_escuela->text().trimmed();
    const QString number = m_grado->text().trimmed();
    const QString code = cycleCode(school, number);
    // The description follows from the number and the school's description, and is cut to the
    // length the catalogue definition allows.
    const QString description = cycleDescription(number, schoolDescription(school)).left(m_def.descLength);
    if (lnuevo) {
        if (school.isEmpty()) {
            msgInfo(QStringLiteral("Seleccione al Una Escuela"));
            return;
        }
        if (number.isEmpty()) {
            msgInfo(QStringLiteral("Seleccione al un Ciclo"));
            return;
        }
        if (!mValidaCodigo1(code)) {
            msgInfo(QStringLiteral("Codigo del Ciclo ya existe"));
            return;
        }
        if (!msgYesNo(QStringLiteral("Desea Agregar el Codigo de Ciclo ") + code, QStringLiteral("Aviso")))
            return;
        if (!insertListed(code, description))
            return;
    } else {
        const int row = currentRow();
        if (row < 0)
            return;
        if (!mValidaCodigo1(code)) {
            msgInfo(QStringLiteral("El codigo ya existe"));
            m_escuelas->setFocus();
            return;
        }
        // A code that cycle timetables use keeps its code: changing it would leave them
        // pointing at a cycle that no longer exists.
        const std::optional<bool> used = mRevisar(m_rows.at(row).code);
        // No value means the count failed, which differs from a count of zero. The form closes
        // instead of changing a code that may be in use.
        if (!used) {
            fail(kUsageFailure, QString());
            return;
        }
        if (*used) {
            msgInfo(QStringLiteral("Este codigo no puede ser modificado.\r\nHay horarios de ciclo que poseen este ciclo."));
            return;
        }
        if (!msgYesNo(QStringLiteral("Desea Actualizar el Codigo de Ciclo ") + code, QStringLiteral("Aviso")))
            return;
        WAITON(QStringLiteral("Guardando"));
        // The row still holds the old code, which the store needs to find the record. The list is
        // changed only after the store succeeds, so it keeps the old values on failure.
        const bool ok = m_store.updateCodeAndDescription(m_def, m_rows.at(row).code, code, description);
        WAITOFF();
        if (!ok) {
            fail(m_def.texts.saveFailure, m_def.texts.saveFailureTitle);
            return;
        }
        replaceRow(row, {code, description});
    }
    // Reached only after a successful store. The refusals above return earlier and leave the entry
    // open with its values, so the operator can correct them.
    lnuevo = false;
    setEntryEnabled(false);
    resetChoices();
}

} // namespace velmor::school

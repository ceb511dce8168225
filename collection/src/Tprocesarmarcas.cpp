/*
 * Lets the operator choose a date range and a minimum interval, and runs the consolidation of raw
 * punches over them. One class serves two forms: the zeroMinuteList flag picks the captions, the
 * menu, the first entry of the minute list and how a failed run ends. Everything happens in
 * procesar, which turns the list entry into a window, asks for confirmation when that window is 0,
 * runs Consolidation and words the result from its outcome.
 */
#include "Tprocesarmarcas.h"

#include "app/ProgramVariables.h"
#include "dialogs/WaitWindow.h"
#include "ui/MessageService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

Tprocesarmarcas::Tprocesarmarcas(QWidget *owner, bool zeroMinuteList)
    : CollectionForm(owner, zeroMinuteList ? QStringLiteral("No") : QStringLiteral("Reloj"),
                     zeroMinuteList ? QStringLiteral("Sin Procesar") : QStringLiteral("En Espera"),
                     zeroMinuteList ? QStringLiteral("Importacion de registros desde Reloj Marcador")
                                    : QStringLiteral("Importacion de registros desde USB ")),
      m_zeroList(zeroMinuteList)
{
    setObjectName(zeroMinuteList ? QStringLiteral("TprocesarReloj") : QStringLiteral("Tprocesarmarcas"));
    auto *form = new QFormLayout;
    m_start = new QDateEdit(QDate::currentDate().addDays(-30), this);
    m_end = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit *d : {m_start, m_end}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    m_minutes = new QComboBox(this);
    // The plain form lists 1 to 15 minutes and the other one 0 to 15, so the same position means
    // different minutes in each. Index 6, chosen below, is "7 MIN" in the first and "6 MIN" in the
    // second.
    for (int m = zeroMinuteList ? 0 : 1; m <= 15; ++m)
        m_minutes->addItem(QString::number(m) + QStringLiteral(" MIN"));
    m_minutes->setCurrentIndex(6);
    form->addRow(QStringLiteral("Fecha Inicio"), m_start);
    form->addRow(QStringLiteral("Fecha Fin"), m_end);
    form->addRow(zeroMinuteList ? QStringLiteral("Intervalo Minimo Minutos") : QStringLiteral("Intervalo Minimo en Minutos"),
                 m_minutes);
    body()->addLayout(form);
    // Kept from the earlier form, where it never did anything: shown, but it cannot be chosen.
    auto *bySchedule = new QGroupBox(QStringLiteral("Ajustar segun Horario "), this);
    bySchedule->setObjectName(QStringLiteral("ajustarSegunHorario"));
    auto *usual = new QRadioButton(QStringLiteral("Horario Habitual "), bySchedule);
    (new QVBoxLayout(bySchedule))->addWidget(usual);
    bySchedule->setEnabled(false);
    body()->addWidget(bySchedule);
    toolBar()->addAction(zeroMinuteList ? QStringLiteral("Procesar") : QStringLiteral(" Procesar "), this,
                         &Tprocesarmarcas::procesar);
    toolBar()->addAction(zeroMinuteList ? QStringLiteral("Salir") : QStringLiteral(" Salir "), this, &QDialog::close);
    if (zeroMinuteList) {
        auto *menuBar = new QMenuBar(this);
        // The menu bar hangs on the form's layout, which the base class must have installed before
        // this point.
        layout()->setMenuBar(menuBar);
        QMenu *menu = menuBar->addMenu(QStringLiteral("Mantenimiento"));
        menu->addAction(QStringLiteral("Procesar"), this, &Tprocesarmarcas::procesar);
        menu->addAction(QStringLiteral("Salir"), this, &QDialog::close);
        offerHelp(QStringLiteral("Ayuda"), QStringLiteral("Procesar Reloj"), QStringLiteral("Ayuda Procesar Reloj"), menu);
    } else {
        offerHelp(QStringLiteral(" Ayuda "), QStringLiteral("Procesar Marcas"), QStringLiteral("Ayuda Procesar Marcas"));
    }
    // With no entry chosen (the operator cleared it) the list says what it is for.
    if (zeroMinuteList)
        m_minutes->setPlaceholderText(QStringLiteral("[MINUTOS]"));
    giveTheGridTheRoom(3);
}

// The three questions are chained with &&, so the first "No" ends the asking and gives false.
// procesar calls this before it clears the grid or starts the run, so a refusal leaves everything
// as it was.
bool Tprocesarmarcas::confirmZeroWindow()
{
    return msgYesNo(QStringLiteral("¿Esta seguro que desea procesar el reloj con un intervalo de 0 minutos? , el tiempo "
                                   "elegido puede ocasionar errores durante el procesamiento"),
                    QStringLiteral("Aviso"))
           && msgYesNo(QStringLiteral("¿Realmente esta seguro de realizar esta acccion , el tiempo elegido puede "
                                      "ocasionar errores durante el procesamiento ?"),
                       QStringLiteral("Acepte Bajo su Responsabilidad "))
           && msgYesNo(QStringLiteral("Este proceso es irreversible ?"),
                       QStringLiteral("Acepta los errores que puede ocasionar ? "));
}

void Tprocesarmarcas::procesar()
{
    // Entries count from 1. An empty choice has index -1 and gives 0, which the check below
    // catches; the default index 6 gives 7.
    const int entry = m_minutes->currentIndex() + 1;
    if (entry <= 0) {
        msgStop(QStringLiteral("Falta Seleccionar los Minutos"));
        m_minutes->setFocus();
        return;
    }
    // The first entry reads "0 MIN" in one list and "1 MIN" in the other, hence a separate
    // conversion for each. A change to the loop that fills the list has to be matched there.
    const int window = m_zeroList ? windowOfZeroListEntry(entry) : windowOfMinuteEntry(entry);
    if (m_zeroList && window == 0 && !confirmZeroWindow())
        return;
    WAITON(QStringLiteral("Procesando Marcaciones"));
    setText(QStringLiteral("Ingresando Al Sistema la Importacion "));
    clearGrid();
    Consolidation consolidation(m_modulo, *this);
    consolidation.setThreeDigitDevice(m_zeroList);
    if (m_zeroList)
        consolidation.setFailureLead(QStringLiteral("Error al procesar datos de reloj"));
    // Punches the run takes appear in the grid while it works; those it leaves out show up only in
    // the counts at the end.
    consolidation.setTaken([this](const RawPunch &p) { addRow(p); });
    m_outcome = consolidation.run(m_start->date(), m_end->date(), window, globals().COPERADOR.trimmed());
    // Taken down before the form can show a box or close itself below.
    WAITOFF();
    // A run that stopped, or punches that could not be stored, have had their boxes: the
    // form says what was stored, and counts as omitted only the punches it left out.
    if (m_outcome.stopped() || (m_zeroList && m_outcome.readFailed)) {
        setText(QStringLiteral("Marcas Procesadas %1").arg(m_outcome.taken));
        // The zero-minute form has said that its run failed: it closes.
        if (m_zeroList)
            reject();
        return;
    }
    // Empty when every taken punch was stored, and the zero-minute form uses that below as its
    // test for full success. With 2 failures it reads ", No Grabadas 2" and is added to the end of
    // the title text.
    const QString notStored =
        m_outcome.failed > 0 ? QStringLiteral(", No Grabadas %1").arg(m_outcome.failed) : QString();
    if (m_zeroList && notStored.isEmpty()) {
        msgInfo(QStringLiteral("Se han generado las Marcas de Asistencia , Se han Omitido las duplicadas "),
                QStringLiteral("Proceso Completado"));
        setText(QStringLiteral("Data Procesada "));
        memo()->appendPlainText(QStringLiteral("Proceso Finalizado"));
    } else if (m_zeroList) {
        // Some punches were not stored, so the completion box and the memo line are left out and
        // the counts are shown instead.
        setText(QStringLiteral("Marcas Procesadas %1").arg(m_outcome.taken) + notStored);
    } else {
        // Omitted adds up the two reasons for leaving a punch out. With 40 taken, 3 not active, 5
        // in the window and 2 failed, the text is "Marcas Procesadas 40, Omitidas 8, No Grabadas
        // 2".
        setText(QStringLiteral("Marcas Procesadas %1, Omitidas %2")
                    .arg(m_outcome.taken)
                    .arg(m_outcome.notActive + m_outcome.inWindow)
                + notStored);
    }
}

} // namespace velmor

/*
 * Edits one schedule on two pages, the general times and the six times of each weekday, and saves
 * it through the store. The first show fills the controls, either blank for a new code or from the
 * row in ADATA. From then on the controls hold the only working copy: calculating and saving both
 * rebuild the list row from them with rowOfControls(), so no second state has to be kept in step.
 * The general times reach the weekdays only when mGenerar() copies them. A successful save puts
 * the row in ADATA before the dialog closes.
 */
#include "Ehorarios.h"

#include "app/ProgramVariables.h"
#include "dialogs/FormBackground.h"
#include "time/TimeText.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

using namespace schedule;

namespace {
// Labels of general[0] to general[5], which run ingreso1, salida1, ingreso3, salida3, ingreso2,
// salida2; the third pair of the row stands before the second.
const char *const kGeneralLabels[6] = {"Ingreso ", "Salida ", "Ingreso ", "Salida", "Ingreso", "Salida"};
// Column n here takes general[n] in mGenerar(), so salida1 and ingreso3 land under the two
// "Refrigerio" headings and salida3 under "Salida".
const char *const kDayHeadings[6] = {"Ingreso ", "Refrigerio", "Refrigerio", "Salida", "Ingreso", "Salida"};
// Without an AM/PM mark Qt reads and writes "hh" as 00 to 23, so this matches the 24-hour display
// of the pickers.
const QString kTimeFormat = QStringLiteral("hh:mm");
} // namespace

Ehorarios::Ehorarios(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Ehorarios"));
    setWindowTitle(QStringLiteral("Edicion de Horarios "));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    applyFormBackground(this);
    auto *layout = new QVBoxLayout(this);
    toolBar = new QToolBar(this);
    toolBar->addAction(QStringLiteral(" Generar "), this, &Ehorarios::mGenerar)->setToolTip(QStringLiteral("Limpia los campos"));
    toolBar->addAction(QStringLiteral(" Guardar "), this, &Ehorarios::mGuardar)->setToolTip(QStringLiteral("Guarda los campos"));
    toolBar->addAction(QStringLiteral(" Salir "), this, &Ehorarios::mSalir);
    if (helpAvailable(QStringLiteral("Edicion de Horarios")))
        toolBar->addAction(QStringLiteral(" Ayuda "), this, &Ehorarios::mAyuda);
    layout->addWidget(toolBar);
    pages = new QTabWidget(this);
    layout->addWidget(pages);

    // Page "General ".
    auto *general = new QWidget(pages);
    auto *grid = new QGridLayout(general);
    auto *typeBox = new QGroupBox(QStringLiteral("Tipo de Horario"), general);
    auto *typeLayout = new QHBoxLayout(typeBox);
    standard = new QRadioButton(QStringLiteral("Standard"), typeBox);
    variado = new QRadioButton(QStringLiteral("Variado"), typeBox);
    auto *types = new QButtonGroup(this);
    types->addButton(standard);
    types->addButton(variado);
    typeLayout->addWidget(standard);
    typeLayout->addWidget(variado);
    grid->addWidget(typeBox, 0, 0);

    auto *codeBox = new QWidget(general);
    auto *codeLayout = new QFormLayout(codeBox);
    codigo = new QLineEdit(codeBox);
    codigo->setMaxLength(2);
    // textEdited comes only from the user's typing, so the setText() inside does not call this
    // again. setText() moves the cursor to the end, hence the position is kept and put back for
    // typing in the middle.
    connect(codigo, &QLineEdit::textEdited, codigo, [this](const QString &t) {
        const int at = codigo->cursorPosition();
        codigo->setText(t.toUpper());
        codigo->setCursorPosition(at);
    });
    // Warns of a taken code as soon as the field is left. The result is not used here; mGuardar()
    // makes the same check again before saving.
    connect(codigo, &QLineEdit::editingFinished, this, [this] {
        if (m_new && codigo->isEnabled())
            fvalidahor();
    });
    codigo->installEventFilter(this);
    codeLayout->addRow(QStringLiteral("Codigo "), codigo);
    auto *buttons = new QHBoxLayout;
    auto *salir = new QPushButton(QStringLiteral("Salir"), codeBox);
    auto *grabar = new QPushButton(QStringLiteral("Grabar"), codeBox);
    connect(salir, &QPushButton::clicked, this, &Ehorarios::mSalir);
    connect(grabar, &QPushButton::clicked, this, &Ehorarios::mGuardar);
    buttons->addWidget(salir);
    buttons->addWidget(grabar);
    codeLayout->addRow(buttons);
    grid->addWidget(codeBox, 0, 1);

    auto *restBox = new QGroupBox(QStringLiteral("Descanso"), general);
    auto *restLayout = new QVBoxLayout(restBox);
    for (int d = 0; d < kDays; ++d) {
        descanso[d] = new QCheckBox(dayName(d), restBox);
        restLayout->addWidget(descanso[d]);
    }
    grid->addWidget(restBox, 1, 0, 3, 1);

    auto *tolBox = new QGroupBox(QStringLiteral("Tolerancia"), general);
    auto *tolLayout = new QFormLayout(tolBox);
    tolerancia1 = picker(tolBox);
    tolerancia2 = picker(tolBox);
    tolLayout->addRow(QStringLiteral("Tolerancia Entrada :"), tolerancia1);
    tolLayout->addRow(QStringLiteral("Tolerancia Max. Entrada :"), tolerancia2);
    grid->addWidget(tolBox, 1, 1);

    auto *cutBox = new QGroupBox(QStringLiteral("Inicio de Nuevo Periodo"), general);
    auto *cutLayout = new QHBoxLayout(cutBox);
    corte = picker(cutBox);
    cutLayout->addWidget(corte);
    grid->addWidget(cutBox, 2, 1);

    auto *timesBox = new QGroupBox(QStringLiteral("Ingresos / Salidas"), general);
    auto *timesLayout = new QGridLayout(timesBox);
    for (int i = 0; i < 6; ++i) {
        // The local page widget named general hides the member array, so this-> is needed to reach
        // the pickers.
        this->general[i] = picker(timesBox);
        // Two label and picker pairs to a line: i = 3 gives row 1, label in column 2 and picker in
        // column 3.
        timesLayout->addWidget(new QLabel(QString::fromLatin1(kGeneralLabels[i]), timesBox), i / 2, (i % 2) * 2);
        timesLayout->addWidget(this->general[i], i / 2, (i % 2) * 2 + 1);
    }
    grid->addWidget(timesBox, 3, 1);

    auto *extraBox = new QGroupBox(general);
    auto *extraLayout = new QFormLayout(extraBox);
    refrigerio = picker(extraBox);
    considerarHE = new QCheckBox(QStringLiteral("   Considerar HE"), extraBox);
    // Hidden and in no layout, yet still part of the data: mCargaInicial() sets both check boxes
    // and rowOfControls() writes them to Tipojornad and Thornoc, so an edited schedule keeps its
    // flags.
    considerarHE->hide();
    limiteExtras = picker(extraBox);
    antesEntrada = picker(extraBox);
    considerarHN = new QCheckBox(QStringLiteral(" Considerar HN"), extraBox);
    considerarHN->hide();
    horasRefrigerio = picker(extraBox);
    extraLayout->addRow(QStringLiteral("Tiempo de Refrigerio:"), refrigerio);
    extraLayout->addRow(QStringLiteral("Limite de Horas Extras:"), limiteExtras);
    extraLayout->addRow(QStringLiteral("Marcacion antes Entrada:"), antesEntrada);
    extraLayout->addRow(QStringLiteral("Horas/Lab/Refrig"), horasRefrigerio);
    grid->addWidget(extraBox, 4, 0);

    auto *nightBox = new QGroupBox(QStringLiteral("Hora Nocturna"), general);
    auto *nightLayout = new QHBoxLayout(nightBox);
    nocturna = picker(nightBox);
    nightLayout->addWidget(nocturna);
    grid->addWidget(nightBox, 4, 1);
    pages->addTab(general, QStringLiteral("General "));

    // Page "Semana ".
    auto *week = new QWidget(pages);
    auto *weekGrid = new QGridLayout(week);
    for (int n = 0; n < 6; ++n)
        weekGrid->addWidget(new QLabel(QString::fromLatin1(kDayHeadings[n]), week), 0, n + 1);
    for (int d = 0; d < kDays; ++d) {
        weekGrid->addWidget(new QLabel(dayName(d), week), d + 1, 0);
        for (int n = 0; n < 6; ++n) {
            dias[d][n] = picker(week);
            weekGrid->addWidget(dias[d][n], d + 1, n + 1);
        }
        horasDia[d] = new QLabel(QStringLiteral("00:00"), week);
        QPalette p = horasDia[d]->palette();
        p.setColor(QPalette::WindowText, QColor(128, 0, 0));
        horasDia[d]->setPalette(p);
        weekGrid->addWidget(horasDia[d], d + 1, 7);
    }
    weekGrid->addWidget(new QLabel(QStringLiteral("Total de Horas de Trabajo Semanales"), week), kDays + 1, 0, 1, 4);
    weekGrid->addWidget(new QLabel(QStringLiteral("Tiempo Diario"), week), kDays + 2, 0);
    totalSemana = new QLabel(QStringLiteral(" 0:00"), week);
    weekGrid->addWidget(totalSemana, kDays + 2, 1);
    auto *calcular = new QPushButton(QStringLiteral("calcular"), week);
    connect(calcular, &QPushButton::clicked, this, &Ehorarios::mCalcular);
    weekGrid->addWidget(calcular, kDays + 2, 6, 1, 2);
    pages->addTab(week, QStringLiteral("Semana "));

    setTime(refrigerio, QStringLiteral("01:00"));
    // This 01:00 stays for a new schedule, because mCargaInicial() leaves horasRefrigerio out of
    // the times it resets; refrigerio is set again on both of its paths.
    setTime(horasRefrigerio, QStringLiteral("01:00"));
}

QTimeEdit *Ehorarios::picker(QWidget *parent)
{
    auto *edit = new QTimeEdit(parent);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setTime(QTime(0, 0));
    return edit;
}

// Cuts the text to its first five characters, so "08:30:00" is read as "08:30". Empty or
// unreadable text shows as 00:00, which cannot be told apart afterwards from a real midnight.
void Ehorarios::setTime(QTimeEdit *edit, const QString &text)
{
    const QTime t = QTime::fromString(text.trimmed().left(5), kTimeFormat);
    edit->setTime(t.isValid() ? t : QTime(0, 0));
}

bool Ehorarios::eventFilter(QObject *watched, QEvent *event)
{
    // A new code starts as two blanks, which fill the field: the first character typed
    // takes their place, wherever the cursor stands.
    if (watched == codigo && event->type() == QEvent::KeyPress && codigo->text().trimmed().isEmpty()) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Keys without a printable character, such as the arrows, leave the two blanks alone.
        if (!typed.isEmpty() && typed.at(0).isPrint())
            codigo->clear();
    }
    // The key still goes on to the field, which is empty by now and takes it as its first
    // character.
    return QDialog::eventFilter(watched, event);
}

void Ehorarios::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; loading again would overwrite what has been typed
    // since.
    if (m_loaded)
        return;
    m_loaded = true;
    mCargaInicial();
}

// LAGREGAR picks the path and is kept in m_new, which later decides between insert and update.
// Both paths end in mCalcular(), so the hour labels match the loaded times from the start.
void Ehorarios::mCargaInicial()
{
    const ProgramVariables &g = globals();
    m_new = g.LAGREGAR;
    if (m_new) {
        codigo->setEnabled(true);
        codigo->setText(QStringLiteral("  "));
        for (QTimeEdit *e : general)
            setTime(e, kNoTime);
        for (auto &day : dias)
            for (QTimeEdit *e : day)
                setTime(e, kNoTime);
        for (QTimeEdit *e : {tolerancia1, tolerancia2, corte, refrigerio, limiteExtras, antesEntrada, nocturna})
            setTime(e, kNoTime);
        for (QCheckBox *c : descanso)
            c->setChecked(false);
        standard->setChecked(true);
        considerarHE->setChecked(true);
        considerarHN->setChecked(false);
        codigo->setFocus();
        mCalcular();
        return;
    }
    const QStringList r = fromVariant(g.ADATA);
    // The code identifies the schedule to update, so it cannot be changed while editing.
    codigo->setEnabled(false);
    codigo->setText(r.value(Code));
    const auto rest = restDaysOf(r.value(Descanso));
    for (int d = 0; d < kDays; ++d)
        descanso[d]->setChecked(rest[d]);
    setTime(corte, r.value(Corteds));
    // Row positions in the order of the general pickers. rowOfControls() holds the same list; if
    // the two differed, opening and saving a schedule would swap its times.
    const int generalValues[6] = {Ingreso1, Salida1, Ingreso3, Salida3, Ingreso2, Salida2};
    for (int i = 0; i < 6; ++i)
        setTime(general[i], r.value(generalValues[i]));
    setTime(tolerancia1, r.value(Toleranci1));
    setTime(tolerancia2, r.value(Toleranci2));
    (isVaried(r) ? variado : standard)->setChecked(true);
    for (int d = 0; d < kDays; ++d)
        for (int n = 0; n < 6; ++n)
            setTime(dias[d][n], r.value(dayValue(d, n)));
    setTime(antesEntrada, r.value(Toleranci5));
    setTime(limiteExtras, r.value(Toleranci3));
    setTime(nocturna, r.value(Toleranci4));
    // The meal time travels in Cierredia, while the hours in horasRefrigerio travel in Horactref;
    // rowOfControls() writes them back to the same places.
    setTime(refrigerio, r.value(Cierredia));
    considerarHE->setChecked(r.value(Tipojornad).trimmed() == QLatin1String("1"));
    setTime(horasRefrigerio, r.value(Horactref));
    considerarHN->setChecked(r.value(Thornoc).trimmed() == QLatin1String("1"));
    mCalcular();
}

// The reverse of the loading in mCargaInicial(): a value added to one has to be added to the
// other, or it is lost on the next save.
QStringList Ehorarios::rowOfControls() const
{
    // All RowSize positions exist before any is assigned by index; those without a control stay
    // empty.
    QStringList r;
    for (int i = 0; i < RowSize; ++i)
        r << QString();
    auto time = [](const QTimeEdit *e) { return e->time().toString(kTimeFormat); };
    // A new code as typed, in capitals; an edited schedule keeps its code as stored (" N" is
    // another schedule than "N").
    r[Code] = m_new ? codigo->text().trimmed().toUpper() : codigo->text();
    r[Type] = variado->isChecked() ? QStringLiteral("Variado") : QStringLiteral("Normal");
    const int generalValues[6] = {Ingreso1, Salida1, Ingreso3, Salida3, Ingreso2, Salida2};
    for (int i = 0; i < 6; ++i)
        r[generalValues[i]] = time(general[i]);
    r[Toleranci1] = time(tolerancia1);
    r[Toleranci2] = time(tolerancia2);
    std::array<bool, kDays> rest{};
    for (int d = 0; d < kDays; ++d)
        rest[d] = descanso[d]->isChecked();
    r[Descanso] = FPONEDESCANSO(rest);
    r[Corteds] = time(corte);
    for (int d = 0; d < kDays; ++d)
        for (int n = 0; n < 6; ++n)
            r[dayValue(d, n)] = time(dias[d][n]);
    r[Toleranci5] = time(antesEntrada);
    r[Toleranci3] = time(limiteExtras);
    r[Toleranci4] = time(nocturna);
    r[Cierredia] = time(refrigerio);
    r[Tipojornad] = considerarHE->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    r[Horactref] = time(horasRefrigerio);
    r[Thornoc] = considerarHN->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return r;
}

// True when the code is neither empty nor in the schedule list held in AARRAYHORARIO. An empty
// code gives false without a message, so leaving the field blank does not disturb the operator.
// The list is the one in memory, so a code saved elsewhere is caught only by the insert.
bool Ehorarios::fvalidahor()
{
    const QString code = codigo->text().trimmed();
    if (code.isEmpty())
        return false;
    if (codeInRows(globals().AARRAYHORARIO, code)) {
        msgInfo(QStringLiteral("Codigo del Horario ya existe"), QStringLiteral("Confirme "));
        return false;
    }
    return true;
}

// Overwrites all the weekday times, including those set by hand: a day ticked as rest gets 00:00
// six times, any other day a copy of the six general times. With 08:00 in general[0], each working
// day starts at 08:00. The general times themselves stay unchanged.
void Ehorarios::mGenerar()
{
    for (int d = 0; d < kDays; ++d)
        for (int n = 0; n < 6; ++n)
            dias[d][n]->setTime(descanso[d]->isChecked() ? QTime(0, 0) : general[n]->time());
    mCalcular();
}

// Works from the controls as they stand and changes only the labels; nothing is stored.
void Ehorarios::mCalcular()
{
    const WeekHours w = editorWeek(rowOfControls());
    for (int d = 0; d < kDays; ++d)
        horasDia[d]->setText(w.days[d]);
    totalSemana->setText(w.total);
}

// Checks the code, asks for confirmation, then inserts or updates. An invalid or taken code keeps
// the editor open; answering no, a failed save and a successful one all close it.
void Ehorarios::mGuardar()
{
    // Asked before fvalidahor(), which refuses an empty code without saying why.
    if (m_new && codigo->text().trimmed().isEmpty()) {
        msgInfo(QStringLiteral("Ingrese el Codigo del Horario"), QStringLiteral("Aviso"));
        codigo->setFocus();
        return;
    }
    if (m_new && !fvalidahor())
        return;
    const QString question = m_new ? QStringLiteral("Desea Confirmar la Grabacion de Datos ")
                                   : QStringLiteral("Desea Confirmar la Actualizacion de Datos ");
    // Answering no leaves the editor altogether and drops the changes; it does not return to the
    // controls.
    if (!msgYesNo(question, QStringLiteral("Confirme "))) {
        mSalir();
        return;
    }
    // Times may have changed since the last calculation, so the labels are brought up to the hours
    // about to be stored.
    mCalcular();
    const QStringList row = rowOfControls();
    // The row carries no day totals, so they go to the store beside it.
    const WeekHours w = editorWeek(row);
    bool saved = false;
    if (m_new) {
        // Duplicate is kept apart from other failures because the operator can cure it by typing
        // another code.
        const InsertOutcome outcome = m_store.insertSchedule(row, w.days);
        if (outcome == InsertOutcome::Duplicate) {
            // Another station saved the code meanwhile: the editor stays open to change it.
            msgInfo(QStringLiteral("Codigo del Horario ya existe"), QStringLiteral("Confirme "));
            return;
        }
        saved = outcome == InsertOutcome::Inserted;
    } else {
        saved = m_store.updateSchedule(row, w.days);
    }
    if (!saved) {
        msgStop(QStringLiteral("Error al hacer le proceso de Grabar, intente Denuevo"), QStringLiteral("Aviso"));
        mSalir();
        return;
    }
    // Set only once the store has accepted the row, and before closing, so the caller finds it on
    // return. The other ways out leave ADATA as it was.
    globals().ADATA = toVariant(row);
    mSalir();
}

// Closing a QDialog this way ends in reject(), also after a save, so the caller has to look at
// ADATA and not at the dialog's result.
void Ehorarios::mSalir()
{
    close();
}

void Ehorarios::mAyuda()
{
    if (help())
        help()->show(QStringLiteral("Edicion de Horarios"), QStringLiteral("Ayuda Horarios"), this);
}

// Esc, the window's close button and mSalir() all end here, which makes it the one place to
// disconnect the database object.
void Ehorarios::done(int result)
{
    oSqlHorario.mDesconectar();
    QDialog::done(result);
}

} // namespace velmor

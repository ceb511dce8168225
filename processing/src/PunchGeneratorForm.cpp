/*
 * Lets the operator choose employees and options, generates their punches into a work file, and
 * writes that file to the database in a separate step. The employee list is held beside the table
 * model, and the filter's rows are mapped back to it by position. Generation reads the stored
 * punches and holidays, runs generate() for each employee and saves the result; consolidation
 * loads the file and removes it after success. Both steps test the access level again, besides the
 * disabled buttons.
 */
#include "PunchGeneratorForm.h"

#include "GeneratorStore.h"
#include "PunchWorkFile.h"
#include "app/ProgramVariables.h"
#include "dialogs/FormLife.h"
#include "time/CalendarStore.h"
#include "ui/MessageService.h"
#include "ui/TextTableModel.h"
#include "worktables/CodeKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace velmor {

namespace {
const QString kVelmorlite = QStringLiteral("Velmorlite ");
const QString kFinished = QStringLiteral("Proceso Finalizado ");

QDateEdit *dateEdit(QWidget *parent)
{
    auto *e = new QDateEdit(QDate::currentDate(), parent);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
}

// Item texts are plain numbers from 1 to `last`, because options() converts the current text with
// toInt().
QComboBox *minutesBox(int last, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (int i = 1; i <= last; ++i)
        box->addItem(QString::number(i));
    return box;
}
} // namespace

// Builds the whole dialog and connects it; the list stays empty until setEmployees(). The weekday
// boxes start unticked, and the schedule generator skips days whose weekday is not ticked.
PunchGeneratorForm::PunchGeneratorForm(const QString &replaceText, const QString &assignedText,
                                       const QStringList &columns, QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    oProcesar = new QPushButton(QStringLiteral("Procesar Seleccion"), this);
    oConsolidar = new DoubleClickButton(QStringLiteral("Consolidar"), this);
    oSalir = new QPushButton(QStringLiteral("Salir"), this);
    for (QPushButton *b : {oProcesar, static_cast<QPushButton *>(oConsolidar), oSalir}) {
        // In a dialog, Enter presses an auto-default button; without this, Enter in the filter
        // field could start the processing.
        b->setAutoDefault(false);
        header->addWidget(b);
    }
    header->addStretch(1);
    layout->addLayout(header);
    connect(oProcesar, &QPushButton::clicked, this, &PunchGeneratorForm::fseleccionar);
    // Consolidation is connected to the double click alone, so a single click does not start it.
    connect(oConsolidar, &DoubleClickButton::doubleClicked, this, &PunchGeneratorForm::fconsolida);
    connect(oSalir, &QPushButton::clicked, this, &PunchGeneratorForm::fsalir);

    auto *body = new QHBoxLayout;
    auto *listBox = new QVBoxLayout;
    auto *filterBar = new QHBoxLayout;
    oFiltrado = new QCheckBox(QStringLiteral("Filtrado"), this);
    oFiltro = new QLineEdit(this);
    oFiltro->setVisible(false);
    filterBar->addWidget(oFiltrado);
    filterBar->addWidget(oFiltro, 1);
    listBox->addLayout(filterBar);
    m_model = new TextTableModel(columns, this);
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(m_model);
    // Column -1 makes the proxy search all columns.
    m_filter->setFilterKeyColumn(-1);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    oLista = new QTableView(this);
    oLista->setModel(m_filter);
    oLista->setSelectionBehavior(QAbstractItemView::SelectRows);
    oLista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    oLista->verticalHeader()->hide();
    oLista->horizontalHeader()->setStretchLastSection(true);
    listBox->addWidget(oLista, 1);
    body->addLayout(listBox, 3);
    // Unticking shows all rows again but keeps the typed text, which applies once more when the
    // box is ticked.
    connect(oFiltrado, &QCheckBox::toggled, this, [this](bool on) {
        oFiltro->setVisible(on);
        m_filter->setFilterFixedString(on ? oFiltro->text() : QString());
    });
    connect(oFiltro, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);

    auto *optionsBox = new QGroupBox(this);
    auto *form = new QFormLayout(optionsBox);
    oFechaInicio = dateEdit(optionsBox);
    oFechaFinal = dateEdit(optionsBox);
    // The upper end matches kMaxVariation, to which punchAt() limits the offset; a larger choice
    // would have no effect.
    oVariacion = minutesBox(5, optionsBox);
    oMinTardanza = minutesBox(6, optionsBox);
    form->addRow(QStringLiteral("Fecha Inicio"), oFechaInicio);
    form->addRow(QStringLiteral("Fecha Final"), oFechaFinal);
    form->addRow(QStringLiteral("Variacion Ajuste"), oVariacion);
    form->addRow(QStringLiteral("Min. para Tardanza "), oMinTardanza);
    oReemplazar = new QRadioButton(replaceText, optionsBox);
    oSoloTardanzas = new QRadioButton(QStringLiteral("Dejar Solo Tardanzar"), optionsBox);
    oReemplazar->setChecked(true);
    form->addRow(oReemplazar);
    form->addRow(oSoloTardanzas);
    oAsignado = new QCheckBox(assignedText, optionsBox);
    oFeriados = new QCheckBox(QStringLiteral("Feriados y Descansos"), optionsBox);
    form->addRow(oAsignado);
    form->addRow(oFeriados);
    auto *days = new QGridLayout;
    const char *names[] = {"Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sabado", "Domingo"};
    for (int i = 0; i < 7; ++i) {
        // The boxes are shown from Monday but stored by weekday index: "Lunes" goes to 1 and
        // "Domingo", with i = 6, to 0.
        const int weekday = (i + 1) % 7; // weekdayIndex: 0 = Sunday
        oDias[weekday] = new QCheckBox(QString::fromLatin1(names[i]), optionsBox);
        days->addWidget(oDias[weekday], i / 4, i % 4);
    }
    form->addRow(days);
    oSoloAsistencia = new QCheckBox(QStringLiteral("Marcar Solo Si Hay Asistencia"), optionsBox);
    oNoEspeciales = new QCheckBox(QStringLiteral("No Marcar Si Hay Marcas especiales "), optionsBox);
    form->addRow(oSoloAsistencia);
    form->addRow(oNoEspeciales);
    oProgreso = new QProgressBar(optionsBox);
    oProgreso->setRange(0, 100);
    oProgreso->setValue(0);
    form->addRow(oProgreso);
    body->addWidget(optionsBox, 2);
    layout->addLayout(body, 1);
    connect(oAsignado, &QCheckBox::toggled, this, &PunchGeneratorForm::fasignado);

    oEstado = new QStatusBar(this);
    oEstado->showMessage(QStringLiteral("Pantalla de Proceso de Marcas para el personal de Confianza. "));
    layout->addWidget(oEstado);
    resize(900, 520);

    const bool writes = allowed();
    oProcesar->setEnabled(writes);
    oConsolidar->setEnabled(writes);
}

void PunchGeneratorForm::start()
{
    if (!finicia())
        endWhileBuilt(*this);
}

// Level 3 is the lowest that may generate or consolidate.
bool PunchGeneratorForm::allowed() const
{
    return globals().NNIVELACCESO > 2;
}

// A snapshot of the controls: fseleccionar() takes it once, so the period read and the period
// generated are the same. The day boxes are already in weekday order and are copied index by
// index.
GeneratorOptions PunchGeneratorForm::options() const
{
    GeneratorOptions o;
    o.first = oFechaInicio->date();
    o.last = oFechaFinal->date();
    o.variation = oVariacion->currentText().toInt();
    o.lateMinutes = oMinTardanza->currentText().toInt();
    o.replace = oReemplazar->isChecked();
    o.keepLate = oSoloTardanzas->isChecked();
    o.holidaysAndRest = oFeriados->isChecked();
    for (int i = 0; i < 7; ++i)
        o.weekdays[i] = oDias[i]->isChecked();
    o.onlyWithAttendance = oSoloAsistencia->isChecked();
    o.stamp = globals().COPERADOR;
    o.notWithSpecial = oNoEspeciales->isChecked();
    return o;
}

// Ticking selects all seven days and clears the holiday box; unticking does the reverse. It only
// presets the boxes, which can still be changed one by one.
void PunchGeneratorForm::fasignado(bool checked)
{
    for (QCheckBox *day : oDias)
        day->setChecked(checked);
    oFeriados->setChecked(!checked);
}

// `employees` and `rows` must have the same order and length, since an employee is found by the
// row number of the model.
void PunchGeneratorForm::setEmployees(const QList<GeneratorEmployee> &employees, const QList<QStringList> &rows)
{
    m_employees = employees;
    m_model->setRows(rows);
    oLista->resizeColumnsToContents();
    if (!rows.isEmpty())
        oLista->setCurrentIndex(m_filter->index(0, 0));
}

// Goes over the filtered rows, so an employee hidden by the filter is not selected. Codes that
// match no row are ignored.
void PunchGeneratorForm::selectEmployees(const QStringList &codes)
{
    oLista->clearSelection();
    for (int r = 0; r < m_filter->rowCount(); ++r) {
        const int source = m_filter->mapToSource(m_filter->index(r, 0)).row();
        if (containsCode(codes, m_employees.at(source).code)) {
            oLista->selectionModel()->select(m_filter->index(r, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // Moves the current row without touching the selection; the last match ends as
            // current, which selectedEmployees() needs when there is only one.
            oLista->selectionModel()->setCurrentIndex(m_filter->index(r, 0), QItemSelectionModel::NoUpdate);
        }
    }
}

// Two or more selected rows are taken as they are. Otherwise the current row counts, even when it
// is not highlighted; with no current row the list is empty. View indexes must be mapped to the
// source first, or a filtered or sorted view would give other employees.
QList<GeneratorEmployee> PunchGeneratorForm::selectedEmployees() const
{
    QList<GeneratorEmployee> out;
    const QModelIndexList rows = oLista->selectionModel()->selectedRows();
    if (rows.size() >= 2) {
        for (const QModelIndex &index : rows)
            out.append(m_employees.at(m_filter->mapToSource(index).row()));
    } else if (oLista->currentIndex().isValid()) {
        out.append(m_employees.at(m_filter->mapToSource(oLista->currentIndex()).row()));
    }
    return out;
}

// Whole percent, rounded down: 3 of 8 gives 37, and a total of 0 gives 0. Pending events are run
// so that the bar repaints while the loop keeps the event loop waiting.
void PunchGeneratorForm::setProgress(int done, int total)
{
    oProgreso->setValue(total > 0 ? done * 100 / total : 0);
    QCoreApplication::processEvents();
}

void PunchGeneratorForm::fseleccionar()
{
    if (!allowed())
        return;
    // A work file not yet consolidated is replaced only after a yes; a no leaves it as it is and
    // ends the run with the usual closing message.
    if (PunchWorkFile::exists()) {
        if (!messages().ask(QStringLiteral("Desea Eliminarlo y generar un Nuevo "),
                            QStringLiteral("Existe un Archivo de Proceso no Consolidado "))) {
            messages().info(kVelmorlite, kFinished);
            return;
        }
        if (!PunchWorkFile::remove()) {
            msgStop(QStringLiteral("No se pudo eliminar el Archivo de Proceso "));
            return;
        }
    }
    const QList<GeneratorEmployee> chosen = selectedEmployees();
    if (chosen.isEmpty()) {
        msgInfo(QStringLiteral("Seleccione el personal a procesar "));
        return;
    }
    const GeneratorOptions o = options();
    // Equal dates are accepted and give a period of one day.
    if (o.last < o.first) {
        msgInfo(QStringLiteral("La Fecha Final es anterior a la Fecha Inicio "));
        return;
    }
    QStringList codes;
    for (const GeneratorEmployee &e : chosen)
        codes << e.code;
    GeneratorStore store(oModulo);
    // One read covers all chosen employees; their rows are divided in memory further down. An
    // empty list is a valid result, only a missing value is a failure.
    const auto stored = store.storedPunches(codes, o.first, o.last);
    const auto holidays = CalendarStore(oModulo).holidays(o.first, o.last);
    if (!stored || !holidays) {
        msgStop(QStringLiteral("Error al leer las marcas del periodo "));
        return;
    }
    QList<WorkPunch> all = *stored;
    // Done before generating, so it touches stored rows only; generated punches bring their own
    // mark.
    PunchGenerator::markStoredRows(o, all);
    if (!confirmGeneration())
        return;
    // The generator keeps references to the random source and the holidays, so both are declared
    // before it and outlive it.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    PunchGenerator generator(o, *holidays, random);
    QList<WorkPunch> result;
    for (int i = 0; i < chosen.size(); ++i) {
        const GeneratorEmployee &e = chosen.at(i);
        // The generator does not compare employee codes, so it must be given the rows of this
        // employee alone; others would count as his attendance or leave.
        QList<WorkPunch> rows;
        for (const WorkPunch &p : std::as_const(all))
            if (sameCode(p.codpersona, e.code))
                rows.append(p);
        generate(e, generator, rows);
        // The stored rows go into the work file along with the new ones, whether marked or not.
        result += rows;
        setProgress(i + 1, chosen.size());
    }
    QString error;
    if (!PunchWorkFile::save(result, &error)) {
        msgStop(QStringLiteral("No se pudo grabar el Archivo de Proceso ") + error);
        return;
    }
    messages().info(kVelmorlite, kFinished);
}

// Turns the saved work file into database rows. It reads the file again instead of using results
// in memory, so a file left by an earlier session can be consolidated too.
void PunchGeneratorForm::fconsolida()
{
    if (!allowed())
        return;
    if (!PunchWorkFile::exists()) {
        msgInfo(QStringLiteral("No existe archivo a procesar "), QStringLiteral("Aviso "));
        return;
    }
    QString error;
    const auto rows = PunchWorkFile::load(&error);
    if (!rows) {
        msgStop(QStringLiteral("No se pudo leer el Archivo de Proceso ") + error);
        return;
    }
    // The questions are asked in turn and the first no ends the method, with the file and the
    // database untouched. The last one receives the number of rows in the file, marked or not.
    if (!messages().ask(QStringLiteral("Confirme para iniciar el Proceso"),
                        QStringLiteral("Esta seguro de Consolidar el Archivo de Proceso Temporal  ? "))
        || !messages().ask(QStringLiteral("Si Ya verifico Confirme para iniciar el Proceso"),
                           QStringLiteral("Por Favor, Recuerde en caso de Error tendra que anular en forma "
                                          "individual  ? "))
        || !confirmConsolidation(int(rows->size())))
        return;
    // On failure the method returns before the removal below, so the same file can be consolidated
    // again.
    const bool ok = GeneratorStore(oModulo).consolidate(*rows, deletesAnnulled());
    if (!ok) {
        msgStop(QStringLiteral("El proceso no pudo completarse: no se grabo ninguna marca; el Archivo de Proceso"
                               " se conserva "));
        return;
    }
    // Removed only once the rows are written; while the file exists, fseleccionar() treats it as
    // not consolidated.
    PunchWorkFile::remove();
    msgInfo(QStringLiteral("El proceso ha finalizado "));
    done(QDialog::Accepted);
}

// Disconnects the database object before closing. A work file still waiting is left in place for
// the next time.
void PunchGeneratorForm::fsalir()
{
    oModulo.mDesconectar();
    done(QDialog::Accepted);
}

} // namespace velmor

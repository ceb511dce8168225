/*
 * Adds to the timetable form the export of a teacher's review and the ordering of a day's lessons
 * when a cell is clicked. mExportar() checks that a teacher is chosen and the review is switched
 * on, then hands over to one of three exports. Two of them concern the chosen teacher, while the
 * summary goes through the whole staff list. Each gathers its rows from the store or the review
 * already loaded, and passes them with named data sets to the report printer; the summary also
 * leaves a work table and a workbook.
 */
#include "ThsPerson.h"

#include "ProgramReportContext.h"
#include "ReportCatalogue.h"
#include "ReportPrinter.h"
#include "app/ProgramVariables.h"
#include "dialogs/WaitWindow.h"
#include "time/Calendar.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace velmor::school {

namespace {
const QString kHelpTopic = QStringLiteral("Proceso de Horarios Semanales");
}

ThsPerson::ThsPerson(QWidget *owner) : TimetableForm(owner)
{
    setObjectName(QStringLiteral("ThsPerson"));
    setWindowTitle(QStringLiteral("Programacion y Mantenimiento de Horarios Semanales"));
    // Set before build() and the initial load, so both run with the review switched on for this
    // form.
    m_fillsReview = true;
    build();
    // Kept in a member so that the way of opening the workbook can be replaced. It must return
    // whether the file was opened, because exportSummary() tells the operator where the file is
    // when it was not.
    m_openWorkbook = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    m_salida = new QComboBox(this);
    // The order of these items must match the values Asistencia and Marcaciones tested in
    // mExportar(); the remaining item falls to the default case, the summary.
    m_salida->addItems({QStringLiteral("Reporte de Asistencia de Docentes"), QStringLiteral("Reporte de Marcaciones"),
                        QStringLiteral("Resumen en Hoja de Calculo")});
    m_toolBar->addWidget(m_salida);
    m_toolBar->addAction(QStringLiteral(" Exportar "), this, &ThsPerson::mExportar);
    m_toolBar->addAction(QStringLiteral(" Salir "), this, &ThsPerson::mSalir);
    m_toolBar->addAction(QStringLiteral(" Ayuda "), this, &ThsPerson::mAyuda)->setVisible(helpAvailable(kHelpTopic));
    auto *status = new QStatusBar(this);
    status->showMessage(QStringLiteral("Programacion de Horarios de Tareos de  Horario de Trabajo por Dias "));
    // The cast is unchecked, so the base form's layout has to be a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addWidget(status);
    connect(m_gridView, &QTableView::clicked, this, [this](const QModelIndex &i) { mVerDetalleLectivo(i.row(), i.column()); });
    // Runs last, when the controls and connections above are in place.
    mCargaInicial();
}

void ThsPerson::mVerDetalleLectivo(int row, int column)
{
    const DaySlots lessonSlots = daySlots(row);
    const DaySlots ordered = orderedSlots(lessonSlots);
    // The day is redrawn only when ordering changes something. With 10:00 in the first slot and
    // 08:00 in the third, the day becomes 08:00, 10:00 and then empty slots. The detail call comes
    // afterwards with the clicked column, which may now hold another lesson.
    if (ordered != lessonSlots)
        showDay(row, ordered);
    mOCLectivoDetalle(row, column);
}

std::array<QString, 3> ThsPerson::mOCLectivoDetail(const QString &dia, int lesson)
{
    // Reads m_detailDays, which exportAttendance() fills first. The first stored day with the same
    // weekday decides, and without one the three texts are empty.
    for (const StoredDay &d : m_detailDays) {
        if (weekdayIndex(d.cdia) != weekdayIndex(dia))
            continue;
        // The lesson is held within 1 to 3 and turned into an index. An empty slot falls back to
        // the nearest filled one before it: lesson 3 with only the first slot filled gives lesson
        // 1. Index 0 is used even if empty.
        int n = qBound(1, lesson, 3) - 1;
        while (n > 0 && d.lessonSlots[n].isEmpty())
            --n;
        const Slot &s = d.lessonSlots[n];
        const QString cycle = describe(aciclo, s.ciclo);
        // The cycle is taken as two characters from position 6 of its description, so a change in
        // how cycle descriptions are composed would also change this column.
        return {describe(aMateria, s.materia).left(40), describe(aEscuela, s.escuela), cycle.mid(6, 2)};
    }
    return {};
}

void ThsPerson::mExportar()
{
    // The attendance and punches exports dereference teacher() without a test of their own, so
    // this check must come before them.
    if (!teacher()) {
        msgInfo(QStringLiteral("Seleccione un Personal"));
        return;
    }
    if (!revisionMarcas()->isChecked()) {
        msgInfo(QStringLiteral("Debe Activar la Casilla de Revision de Marcas"));
        return;
    }
    switch (m_salida->currentIndex()) {
    case Asistencia:
        exportAttendance();
        break;
    case Marcaciones:
        exportPunches();
        break;
    default:
        exportSummary();
        break;
    }
}

void ThsPerson::exportAttendance()
{
    // Works on the days already loaded for the review and stops when there are none, so no empty
    // report is produced.
    if (reviewDays().isEmpty()) {
        msgInfo(QStringLiteral("No Hay marcas en el Periodo"));
        return;
    }
    const StaffRow t = *teacher();
    bool ok = false;
    // Must be filled before attendanceData() runs, because the callback below looks up each
    // lesson's subject, school and cycle in it.
    m_detailDays = m_store.teachingDays(t.codigo, rangeStart(), rangeEnd(), &ok);
    const AttendanceData data = attendanceData(reviewDays(), [this](const QString &dia, int lesson) {
        return mOCLectivoDetail(dia, lesson);
    });
    const reports::ReportContext context = reports::programReportContext();
    const reports::ReportRow *report = reports::findReportByCode(context.ADATAREP, QString::fromLatin1(kAttendanceReport));
    reports::ReportRun run;
    run.title = QStringLiteral("REPORTE DE ASISTENCIA DOCENTES");
    // Three data sets: the heading with one row, one row per lesson, and the totals as a single
    // row. Field names and values are matched by position, so both must come from the paired
    // functions.
    run.dataSets = {teacherHeader(context, t, QStringLiteral("Control de Asistencia de Docentes "), rangeStart(), rangeEnd()),
                    {QStringLiteral("oDataSet"), attendanceLineFields(), data.lines},
                    {QStringLiteral("oTotales"), attendanceTotalFields(), {data.totals}}};
    reports::ReportPrinter(context, this)
        .run(report, run, QStringLiteral("Error al Generar Reporte de Asistencia, Intente De Nuevo"), QStringLiteral("Aviso"));
}

void ThsPerson::exportPunches()
{
    const StaffRow t = *teacher();
    bool ok = false;
    const QList<PunchRow> punches = m_store.consolidatedPunches(t.codigo, rangeStart(), rangeEnd(), &ok);
    // One text serves both a failed read of the punches and a failure reported by the printer.
    const QString failure = QStringLiteral("Error al Generar Reporte de Marcaciones, Intente De Nuevo");
    if (!ok) {
        msgInfo(failure);
        return;
    }
    const reports::ReportContext context = reports::programReportContext();
    const reports::ReportRow *report = reports::findReportByCode(context.ADATAREP, QString::fromLatin1(kPunchesReport));
    reports::ReportRun run;
    run.title = QStringLiteral("REPORTE DE MARCACIONES");
    run.dataSets = {teacherHeader(context, t, QStringLiteral("MARCACIONES REGISTRADAS "), rangeStart(), rangeEnd()),
                    {QStringLiteral("oDataSet"), {QStringLiteral("dia"), QStringLiteral("fecha"), QStringLiteral("marcas")},
                     punchLines(punches)}};
    reports::ReportPrinter(context, this).run(report, run, failure, QStringLiteral("Aviso"));
}

void ThsPerson::exportSummary()
{
    // The summary covers all listed teachers, not just the chosen one, over the same date range.
    const QList<StaffRow> &teachers = m_staffRows;
    QList<QVariantList> rows;
    WaitOnProgress progress;
    progress.begin(QStringLiteral("Procesando Docentes"), static_cast<int>(teachers.size()));
    for (int i = 0; i < teachers.size(); ++i) {
        bool ok = false;
        const QList<ReviewDay> days = m_store.reviewDays(teachers.at(i).codigo, rangeStart(), rangeEnd(), &ok);
        // One failed read abandons the whole summary before anything is written, so no teacher is
        // silently left out. The progress window is ended first so that it does not stay up with
        // the message.
        if (!ok) {
            progress.end();
            msgStop(QStringLiteral("Error al Generar el Resumen de Asistencia"));
            return;
        }
        rows.append(summaryRow(teachers.at(i), mjaltotales(days)));
        // The index counts from 0, so i + 1 is the number of teachers finished and the last step
        // reaches the total given to begin().
        progress.advance(i + 1);
    }
    progress.end();
    QString error;
    // The table is written before the printing, and a failure here stops both the report and the
    // workbook.
    if (!writeSummaryTable(rows, &error)) {
        msgStop(QStringLiteral("Error al Generar el Resumen de Asistencia: ") + error);
        return;
    }
    const QString title = QStringLiteral("ASISTENCIA DEL ") + FFECHA(rangeStart()) + QStringLiteral(" AL ") + FFECHA(rangeEnd());
    const reports::ReportContext context = reports::programReportContext();
    const reports::ReportRow *report = reports::findReportByCode(context.ADATAREP, QString::fromLatin1(kSummaryReport));
    reports::ReportRun run;
    run.title = title;
    run.dataSets = {{QStringLiteral("oDataSet0"), {QStringLiteral("titulo")}, {{title}}},
                    {QStringLiteral("oDataSet"), summaryFields(), rows}};
    reports::ReportPrinter(context, this)
        .run(report, run, QStringLiteral("Error al Generar el Resumen de Asistencia"), QStringLiteral("Importante"));
    // The workbook takes the work table's name and goes to the current directory. It is written
    // whatever the outcome of the printing, whose result is not examined here.
    const QString workbook = QDir::current().filePath(kSummaryTable + QStringLiteral(".xlsx"));
    if (!writeSummaryWorkbook(workbook, title, rows, &error)) {
        msgStop(QStringLiteral("Error al Generar el Resumen de Asistencia: ") + error);
        return;
    }
    // Without a spreadsheet program the operator must still find the file.
    if (!m_openWorkbook(workbook))
        msgInfo(QStringLiteral("No se pudo abrir la hoja de calculo; el resumen esta en ") + workbook);
}

void ThsPerson::mSalir()
{
    accept();
}

void ThsPerson::mAyuda()
{
    // The help service may be absent, in which case the call does nothing.
    if (help())
        help()->show(kHelpTopic, QStringLiteral("Ayuda Mantenimiento de horarios semanales"), this);
}

} // namespace velmor::school

/*
 * Builds the data sets of the staff card, the staff lists and the revision reports, and hands them
 * to the report printer. Each print method looks up its report in the catalogue held by the
 * context, gathers rows from the caller or the store, turns them into named data sets with the
 * free functions, and runs the printer. Field names and row values are matched by position, so
 * both sides must change together. A missing report ends with the outcome Nothing and no message,
 * whereas failures to read or write data show one and return Failed.
 */
#include "StaffReports.h"

#include "FileWrite.h"

#include "PersonnelStore.h"

#include "ReportCatalogue.h"
#include "ui/MessageService.h"
#include "worktables/WorkTables.h"
#include "worktables/CodeKey.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>

namespace velmor {

namespace {

const QString kCardError = QStringLiteral("Error al imprimir ficha");
const QString kListError = QStringLiteral("Error al procesar listado");
const QString kRevisionError = QStringLiteral("Error al cargar periodo");

// An invalid or missing date becomes empty text, so the report shows a blank.
QString dmy(const QVariant &v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Takes the row by value, so the caller's dates keep their type. Only cells typed as QDate change;
// a cell that already holds text is left as it is.
QVariantList withDatesAsText(QVariantList row)
{
    for (QVariant &v : row)
        if (v.typeId() == QMetaType::QDate)
            v = dmy(v);
    return row;
}

// The stored photo as the engine reads a picture: "0x" and at most the shown hex digits.
QString pictureValue(const QByteArray &stored)
{
    return QStringLiteral("0x") + QString::fromLatin1(decodePhoto(stored).toHex().toUpper());
}

} // namespace

// The year is left out: 5 March 1985 gives "5 de Marzo".
QString listDateText(const QVariant &date)
{
    static const char *const months[] = {"Enero", "Febrero", "Marzo",     "Abril",   "Mayo",      "Junio",
                                         "Julio", "Agosto",  "Setiembre", "Octubre", "Noviembre", "Diciembre"};
    const QDate d = date.toDate();
    if (!d.isValid())
        return QString();
    // The validity test above guarantees a month from 1 to 12, so the index stays within the
    // table.
    return QString::number(d.day()) + QStringLiteral(" de ") + QString::fromLatin1(months[d.month() - 1]);
}

QByteArray placeholderPicture()
{
    // Drawn and encoded once, on the first call; later calls return the same bytes.
    static const QByteArray jpeg = [] {
        QImage image(120, 150, QImage::Format_RGB32);
        image.fill(QColor(230, 230, 230));
        QPainter p(&image);
        p.setPen(QColor(120, 120, 120));
        p.setBrush(QColor(190, 190, 190));
        p.drawEllipse(QRect(35, 20, 50, 55));
        p.drawRoundedRect(QRect(20, 85, 80, 60), 20, 20);
        // The painter must let go of the image before it is saved.
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 85);
        return bytes;
    }();
    return jpeg;
}

reports::ReportDataSet optionsDataSet(const reports::ReportContext &context, const QDateTime &now)
{
    return {QStringLiteral("OPCIONES"),
            {QStringLiteral("fecha"), QStringLiteral("version"), QStringLiteral("operador"), QStringLiteral("hora")},
            {{now.date().toString(QStringLiteral("dd/MM/yyyy")), context.CVERSION, context.COPERADOR,
              now.time().toString(QStringLiteral("hh:mm:ss"))}}};
}

QList<reports::ReportDataSet> staffCardDataSets(const QVariantList &cardRow, const QString &pictureFile,
                                                const reports::ReportContext &context, const QDateTime &now)
{
    // The card row holds the card columns first and the company name right after them, at index n.
    // mid keeps that name out of the person data set, whose values must match its field names one
    // to one.
    const int n = static_cast<int>(PersonnelStore::cardColumns().size());
    reports::ReportDataSet person{QStringLiteral("DATASETPERSONAL2"), PersonnelStore::cardColumns(),
                                  {withDatesAsText(cardRow.mid(0, n))}};
    reports::ReportDataSet company{QStringLiteral("DATASETEMPRESA2"), {QStringLiteral("gprazonsoc")},
                                   {{cardRow.value(n).toString()}}};
    reports::ReportDataSet picture{QStringLiteral("DSIMAGEN"), {QStringLiteral("NOMBRE35")}, {{pictureFile}}};
    return {person, company, optionsDataSet(context, now), picture};
}

QList<reports::ReportDataSet> staffListDataSets(const QList<QVariantList> &rows, const QString &title,
                                                const reports::ReportContext &context, const QDateTime &now)
{
    reports::ReportDataSet person{
        QStringLiteral("DATASETPERSONAL"),
        {"codperson", "nomperson", "dniperson", "fotocheck", "gpempresa", "gpgrupo", "gppcional", "horario",
         "tipotrab", "hphuella.codperson", "dirperson", "fechanac", "telefono1", "telefono2", "mail", "cusspp",
         "autogenera", "cargperson", "ingreso1", "salida1", "ingreso3", "salida3", "referencia", "dirrefer",
         "gpdesgrup", "gpdesopc1", "fechaing"},
        {}};
    person.rows.reserve(rows.size());
    for (const QVariantList &r : rows) {
        // Cuts the row at the activity flag, which has no field name here. What is left must
        // follow the order of the names above, because the printer receives them as parallel
        // lists.
        QVariantList row = r.mid(0, staff::Activo);
        for (QVariant &v : row)
            if (v.typeId() == QMetaType::QDate || v.isNull())
                v = listDateText(v);
        person.rows.append(row);
    }
    reports::ReportDataSet titles{QStringLiteral("DSTITULO"),
                                  {QStringLiteral("DESC1"), QStringLiteral("DESC2"), QStringLiteral("DESC3"),
                                   QStringLiteral("RUTA")},
                                  {{context.CDESTITULO1, context.CDESTITULO2, context.CDESTITULO3, context.CLOGO}}};
    reports::ReportDataSet titulo{QStringLiteral("TITULO"), {QStringLiteral("tit")}, {{title}}};
    return {person, titles, optionsDataSet(context, now), titulo};
}

reports::ReportDataSet photoListDataSet(const QList<QVariantList> &rows, const QList<StoredPhoto> &photos)
{
    // Indexed by code key so that each list row finds its photo without scanning the list. Both
    // sides use codeKey, so the codes match by the same key; if two photos share one, the later
    // replaces the earlier.
    QHash<QString, QByteArray> byCode;
    for (const StoredPhoto &p : photos)
        byCode.insert(codeKey(p.code), p.text);
    const QString placeholder = QStringLiteral("0x") + QString::fromLatin1(placeholderPicture().toHex().toUpper());
    reports::ReportDataSet set{QStringLiteral("CONFOTO"),
                               {"cod", "dni", "nom", "dir", "telf", "email", "local", "grup", "opc", "fimg"},
                               {}};
    for (const QVariantList &r : rows) {
        // A row without all its values cannot be read by position. It is replaced by one marked
        // "[error]" in the nine text fields with the placeholder as tenth, and the list ends
        // there.
        if (r.size() < staff::Count) {
            QVariantList bad(9, QStringLiteral("[error]"));
            bad.append(placeholder);
            set.rows.append(bad);
            break;
        }
        const auto it = byCode.constFind(codeKey(r.at(staff::Codigo).toString()));
        // No photo, or a stored text of two characters or fewer, gives the placeholder, so the
        // picture field is filled in each row.
        const QString picture = it == byCode.cend() || it->size() <= 2 ? placeholder : pictureValue(*it);
        set.rows.append({r.at(staff::Codigo), r.at(staff::Dni), r.at(staff::Nombre), r.at(staff::Direccion),
                         r.at(staff::Telefono1).toString() + QStringLiteral("  ") + r.at(staff::Telefono2).toString(),
                         r.at(staff::Mail), r.at(staff::Empresa), r.at(staff::Grupo), r.at(staff::Opcion), picture});
    }
    return set;
}

QList<reports::ReportDataSet> revisionDataSets(const QList<QVariantList> &rows, const QVariantList &listRow,
                                               const QDate &start, const QDate &end, const QString &title,
                                               const reports::ReportContext &context, const QDateTime &now)
{
    // The working fields are named one by one so a template can reach each of them.
    QStringList fields = PersonnelStore::revisionColumns();
    fields << QStringLiteral("semana");
    // Gives total1 to total14, in the order applyRevisionTotals writes them. Under rule A total1
    // to total7 are the week sums and total8 to total14 the grand totals. Under B and C these are
    // total1 to total3 and total4 to total6, and the rest keep the copied marca20 text.
    for (int i = 1; i < kRevisionWorkFields; ++i)
        fields << QStringLiteral("total%1").arg(i);
    reports::ReportDataSet rev{QStringLiteral("dsrev"), fields, {}};
    rev.rows.reserve(rows.size());
    // The rows must already carry their working fields and totals, since they are copied here and
    // later changes would not reach the report.
    for (const QVariantList &r : rows)
        rev.rows.append(withDatesAsText(r));
    reports::ReportDataSet opc{QStringLiteral("dsopc"),
                               {"fecha", "version", "operador", "hora", "titulo1", "titulo2", "titulo3"},
                               {{now.date().toString(QStringLiteral("dd/MM/yyyy")), context.CVERSION,
                                 context.COPERADOR, now.time().toString(QStringLiteral("hh:mm:ss")),
                                 context.CDESTITULO1, context.CDESTITULO2, context.CDESTITULO3}}};
    // Reads the employee's details from the list row by position; a missing position gives empty
    // text.
    auto value = [&](int i) { return listRow.value(i).toString().trimmed(); };
    reports::ReportDataSet fech{QStringLiteral("fech"),
                                {"fini", "ffin", "emp", "grup", "opc", "cod", "dni", "nom", "titu"},
                                {{start.toString(QStringLiteral("dd/MM/yyyy")), end.toString(QStringLiteral("dd/MM/yyyy")),
                                  value(staff::Empresa), value(staff::Grupo), value(staff::Opcion),
                                  value(staff::Codigo), value(staff::Dni), value(staff::Nombre), title}}};
    return {rev, opc, fech};
}

// The store and the context are kept by reference and must outlive this object.
StaffReports::StaffReports(PersonnelStore &store, const reports::ReportContext &context, QWidget *owner)
    : m_store(store), m_context(context), m_owner(owner)
{
}

// Reads the card, puts a picture file on disk, then prints. The file must be written before the
// run because the data set carries only its name.
reports::PrintOutcome StaffReports::printCard(const QVariantList &listRow)
{
    const reports::ReportRow *report = reports::findReportByCode(m_context.ADATAREP, QString::fromLatin1(kStaffCardCode));
    if (!report)
        return reports::PrintOutcome::Nothing;
    const QString code = listRow.value(staff::Codigo).toString();
    const auto card = m_store.cardRow(code);
    if (!card) {
        msgStop(kCardError);
        return reports::PrintOutcome::Failed;
    }
    // The name is relative, so the file is looked for and written in the current directory.
    QString pictureFile = QStringLiteral("sinfoto.jpg");
    QString why;
    if (const auto stored = m_store.photo(code)) {
        // The same file is overwritten for each employee with a photo, so it holds only the
        // picture of the latest card.
        if (!writeFileWhole(QStringLiteral("cimagen.jpg"), decodePhoto(*stored), &why)) {
            msgStop(kCardError + QStringLiteral("\n") + fileWriteFailure(QStringLiteral("cimagen.jpg"), why));
            return reports::PrintOutcome::Failed;
        }
        // Without a stored photo the placeholder is written only if sinfoto.jpg does not exist
        // yet; a file already there is used as it is.
        pictureFile = QStringLiteral("cimagen.jpg");
    } else if (!QFile::exists(pictureFile) && !writeFileWhole(pictureFile, placeholderPicture(), &why)) {
        msgStop(kCardError + QStringLiteral("\n") + fileWriteFailure(pictureFile, why));
        return reports::PrintOutcome::Failed;
    }
    reports::ReportRun run;
    run.title = report->title.trimmed();
    run.dataSets = staffCardDataSets(*card, pictureFile, m_context);
    return reports::ReportPrinter(m_context, m_owner).run(report, run, kCardError, QStringLiteral("Importante"));
}

reports::PrintOutcome StaffReports::printList(const QString &caption, const QList<QVariantList> &rows,
                                              Progress &progress)
{
    // Nothing to list is not an error, so it ends before the catalogue is searched.
    if (rows.isEmpty())
        return reports::PrintOutcome::Nothing;
    const reports::ReportRow *report = reports::findReportByTitle(m_context.ADATAREP, caption);
    if (!report)
        return reports::PrintOutcome::Nothing;
    const QString title = report->title.trimmed().toUpper();
    reports::ReportRun run;
    run.title = title;
    run.dataSets = staffListDataSets(rows, title, m_context);
    // Photos are fetched only for this report code, for the listed employees and in one request;
    // the other lists do without them.
    if (report->code.trimmed().toUpper() == QLatin1String(kPhotoListCode)) {
        progress.begin(QStringLiteral("Cargando listado con fotografia..."), 0);
        QStringList codes;
        for (const QVariantList &r : rows)
            codes << r.value(staff::Codigo).toString();
        // Appended after the common data sets, so a list with photos offers its template
        // everything an ordinary list does, plus CONFOTO.
        run.dataSets.append(photoListDataSet(rows, m_store.photos(codes)));
        progress.end();
    }
    return reports::ReportPrinter(m_context, m_owner).run(report, run, kListError, QStringLiteral("Importante"));
}

// Loads the days, passes them to the work table, finds the rule by the report's code, adds the
// totals and prints. The caption only selects the report; the calculation depends on its code.
reports::PrintOutcome StaffReports::printRevision(const QString &caption, const QVariantList &listRow,
                                                  const QDate &start, const QDate &end)
{
    if (listRow.isEmpty() || end < start)
        return reports::PrintOutcome::Nothing;
    QList<QVariantList> rows = withWorkFields(
        m_store.revisionRows(listRow.value(staff::Codigo).toString(), start, end), PersonnelStore::revisionColumns());
    // Runs before the totals are applied, so the rows passed here still hold marca20 copies in
    // their working fields. It is also called for a period without days, and only afterwards does
    // the method end with Nothing.
    FCARGADATA(rows, QStringLiteral("reporte"), QString::fromLatin1(kRevisionWorkTable),
               PersonnelStore::revisionColumns());
    if (rows.isEmpty())
        return reports::PrintOutcome::Nothing;
    const reports::ReportRow *report = reports::findReportByTitle(m_context.ADATAREP, caption);
    if (!report)
        return reports::PrintOutcome::Nothing;
    RevisionRule rule{};
    // The report was found by its caption, but its code has no totals rule. That is reported as a
    // failure, since printing would show working fields that were never calculated.
    if (!revisionRuleOf(report->code, &rule)) {
        msgStop(kRevisionError);
        return reports::PrintOutcome::Failed;
    }
    // Has to come before revisionDataSets, which copies the rows.
    applyRevisionTotals(rows, PersonnelStore::revisionColumns(), rule);
    const QString title = report->title.trimmed().toUpper();
    reports::ReportRun run;
    run.title = title;
    run.dataSets = revisionDataSets(rows, listRow, start, end, title, m_context);
    return reports::ReportPrinter(m_context, m_owner).run(report, run, kRevisionError, QStringLiteral("Importante"));
}

} // namespace velmor

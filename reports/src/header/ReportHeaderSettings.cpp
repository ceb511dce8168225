/*
 * Holds the editable copy of the report header, three titles and a logo path, between the shared
 * context and the header store. Loading fills the copy from the context; saving and previewing
 * both read the copy, so it has to be loaded or filled first. A save goes to the store, then to
 * the local logo file, and reaches the context only when both have succeeded. The preview prints
 * the copy as it stands, unsaved edits included, over sample rows.
 */
#include "ReportHeaderSettings.h"

#include "FileWrite.h"
#include "ReportCatalogue.h"
#include "ReportHeaderStore.h"
#include "ReportPrinter.h"
#include "log/ErrorLog.h"
#include "ui/MessageService.h"

#include <QFile>
#include <QFileInfo>

namespace velmor::reports {

namespace {

// Leading blanks stay, so "  AB  " becomes "  AB"; a text of blanks alone becomes empty.
QString trimTrailing(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

const QString kSaveFailed = QStringLiteral("No se puedo guardar los cambios en la\nconfiguracion del reporte");

} // namespace

ReportHeaderSettings::ReportHeaderSettings(ReportContext &context) : m_context(context) {}

void ReportHeaderSettings::mCargarFrmReporte()
{
    titulo[0] = m_context.CDESTITULO1;
    titulo[1] = m_context.CDESTITULO2;
    titulo[2] = m_context.CDESTITULO3;
    picturePath = m_context.CLOGO;
}

// Each early return leaves the context and the edited fields as they were, so the operator can
// correct the input and save again.
ReportHeaderSettings::SaveResult ReportHeaderSettings::mGuardarConfiguracion(ReportHeaderStore &store)
{
    // Trailing blanks go before the cut, so they do not count towards the length limit.
    const QString t1 = trimTrailing(titulo[0]).left(kTitleLength);
    const QString t2 = trimTrailing(titulo[1]).left(kTitleLength);
    const QString t3 = trimTrailing(titulo[2]).left(kTitleLength);
    QFile file(picturePath);
    if (picturePath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        msgStop(kSaveFailed);
        return SaveResult::Failed;
    }
    // The size is checked before reading, so an oversized picture is never loaded into memory.
    if (!pictureFits(file.size())) {
        msgInfo(QStringLiteral("La imagen es muy grande , no puede ser mayor de 30k"), QStringLiteral("Aviso"));
        return SaveResult::TooLarge;
    }
    const QByteArray picture = file.readAll();
    file.close();
    bool saved;
    {
        // A failed statement is recorded in the error log; the operator gets this form's
        // box for it, not the database object's as well.
        ErrorBoxBatch batch;
        saved = store.saveHeader(t1, t2, t3, picture);
    }
    if (!saved) {
        msgStop(kSaveFailed);
        return SaveResult::Failed;
    }
    // The local logo follows the stored one. It is the program's own file whatever picture
    // was chosen: the operator's picture is never written to, and the header does not
    // depend on a folder that may be gone by the next sign-in.
    const QString logoFile = QString::fromLatin1(kLogoFile);
    // Canonical paths see through links and relative spellings, so the logo file is not rewritten
    // with its own bytes. A logo file that does not exist yet gives an empty canonical path, which
    // differs from that of the picture just opened, and the copy is made.
    if (QFileInfo(picturePath).canonicalFilePath() != QFileInfo(logoFile).canonicalFilePath()) {
        QString why;
        if (!writeFileWhole(logoFile, picture, &why)) {
            msgStop(kSaveFailed + QStringLiteral("\n") + fileWriteFailure(logoFile, why));
            return SaveResult::Failed;
        }
    }
    msgInfo(QStringLiteral("La configuracion fue guardada satisfactoriamente"), QStringLiteral("Resultado"));
    // The context takes the trimmed and cut titles, as stored, while the edited fields keep the
    // text as typed.
    m_context.CDESTITULO1 = t1;
    m_context.CDESTITULO2 = t2;
    m_context.CDESTITULO3 = t3;
    m_context.CLOGO = logoFile;
    // From here the form points at the local copy, so saving again with the same picture skips the
    // file write above.
    picturePath = logoFile;
    return SaveResult::Saved;
}

QList<ReportDataSet> ReportHeaderSettings::previewDataSets(const QDateTime &now) const
{
    // The local hides the member of the same name, hence this->. Titles lose blanks on both sides
    // here, whereas a save keeps the leading ones.
    ReportDataSet titulo{QStringLiteral("TITULO"),
                         {QStringLiteral("DESC1"), QStringLiteral("DESC2"), QStringLiteral("DESC3"), QStringLiteral("RUTA")},
                         {{this->titulo[0].trimmed(), this->titulo[1].trimmed(), this->titulo[2].trimmed(), picturePath}}};
    ReportDataSet datos{QStringLiteral("DATOS"),
                        {QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("Nombre extra"),
                         QStringLiteral("Cantidad"), QStringLiteral("MedidaCodigo")},
                        {}};
    const QVariantList sample{QStringLiteral("Codigo "), QStringLiteral("Descripcion del Codigo en detalle  "),
                              QStringLiteral("Alternativas detalladas de la explicacion"), QStringLiteral("1,000,000.00"),
                              QStringLiteral("Medidas ")};
    for (int i = 0; i < 120; ++i)
        datos.rows.append(sample);
    ReportDataSet opciones{QStringLiteral("OPCIONES"),
                           {QStringLiteral("fecha"), QStringLiteral("version"), QStringLiteral("operador"), QStringLiteral("hora")},
                           {{now.date().toString(QStringLiteral("dd/MM/yyyy")), m_context.CVERSION, m_context.COPERADOR,
                             now.time().toString(QStringLiteral("hh:mm:ss"))}}};
    return {titulo, datos, opciones};
}

// False means only that the printer reported a failure; an empty catalogue or one without the
// preview's code counts as handled and returns true.
bool ReportHeaderSettings::mVistaPreviaConfig(QWidget *owner)
{
    if (m_alreportes.isEmpty()) {
        msgInfo(QStringLiteral("No hay reporte disponible para la vista previa"), QStringLiteral("Aviso"));
        return true;
    }
    const ReportRow *row = findReportByCode(m_alreportes, QString::fromLatin1(kHeaderPreviewCode));
    if (!row)
        return true;
    ReportRun run;
    run.buttons = 1;
    run.dataSets = previewDataSets();
    const auto outcome = ReportPrinter(m_context, owner).run(row, run, QStringLiteral("Error al mostrar vista previa"),
                                                             QStringLiteral("aviso"));
    return outcome != PrintOutcome::Failed;
}

} // namespace velmor::reports

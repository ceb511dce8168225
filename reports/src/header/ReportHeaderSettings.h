#pragma once
// The logic of the report-header form: the three titles and the logo file on the form,
// their save into row '01' of ztitulo and into "encablogo.jpg", and the preview of the
// header through the catalogue row "LTITU001".

#include "ReportContext.h"
#include "ReportDataSet.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;

namespace velmor::reports {

class ReportHeaderStore;

inline constexpr const char *kLogoFile = "encablogo.jpg";
inline constexpr const char *kHeaderPreviewCode = "LTITU001";
inline constexpr int kTitleLength = 38;

class ReportHeaderSettings {
public:
    explicit ReportHeaderSettings(ReportContext &context);

    // The form's values: titles from CDESTITULO1..3, the picture path from CLOGO.
    void mCargarFrmReporte();
    // The catalogue the preview uses, taken when the form is shown.
    void FormShow() { m_alreportes = m_context.ADATAREP; }

    QString titulo[3];
    QString picturePath;

    // A picture is stored when its hexadecimal literal X'...' stays under 60000
    // characters: at most 29998 bytes.
    static bool pictureFits(qint64 bytes) { return 2 * bytes + 3 < 60000; }

    enum class SaveResult { Saved, TooLarge, Failed };
    // Saves the titles and the picture; says the outcome to the operator. The picture is
    // copied into the program's own logo file, which CLOGO and the form's path name from
    // then on.
    SaveResult mGuardarConfiguracion(ReportHeaderStore &store);

    // The three data sets of the preview, from the values on the form.
    QList<ReportDataSet> previewDataSets(const QDateTime &now = QDateTime::currentDateTime()) const;
    // Shows the preview; false after a run-time error (the form then closes).
    bool mVistaPreviaConfig(QWidget *owner = nullptr);

private:
    ReportContext &m_context;
    QList<ReportRow> m_alreportes;
};

} // namespace velmor::reports

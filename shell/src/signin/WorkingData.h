#pragma once
// The working data of the signed-in operator, loaded into the program-wide variables after
// the sign-in and again by "&Refrescar": his grants of companies, groups and options, the
// concepts, the terminals, the help topics and the report templates; the sign-in is
// logged and the "INTRO" report shown.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QWidget;

namespace velmor {

class TModulo;

struct GrantLists {
    QStringList companies; // description (25), blanks, 5-character code
    QStringList groups;
    QStringList options;
};

// With no grant row the operator may use every company, group and option; otherwise he
// gets, of each kind, the catalogue rows his grants name, each once; a grant that names no
// catalogue row (the placeholder "XXXXX") gives nothing.
GrantLists loadGrantLists(TModulo &db, const QString &operatorCode);

// The terminal list ARELOJES: number, name, type, address, family, serial, port, mode.
QList<QVariantList> loadTerminals(TModulo &db);

// The "INTRO" report: the template written by the loading and its one-row data set.
struct IntroReport {
    QString templatePath;
    QString dataSetName = QStringLiteral("oDataSet0");
    QStringList fields;
    QVariantList row;
};
using IntroReportHook = std::function<void(QWidget *owner, const IntroReport &report)>;
// The program registers the report engine's preview here; without one no report is shown.
void setIntroReportHook(IntroReportHook hook);

inline constexpr const char *kIntroTemplatePath = "reportes/Reporte.fr3";
inline constexpr const char *kIntroPicture = "imagenintro.jpg";
inline constexpr const char *kHeaderLogoFile = "encablogo.jpg";

class WorkingDataLoader {
public:
    WorkingDataLoader(TModulo &db, QWidget *owner);

    // Loads everything; false after a failure, which was shown as "Error al cargar Datos
    // de Trabajo ".
    bool mCargare();
    // True when the first report catalogue was unscrambled and read.
    bool catalogueOpened() const { return m_firstCatalogue; }

    // The introductory picture, the report-header logo (the program's own "encablogo.jpg",
    // which CLOGO then names) and the header titles; false, with the file and the reason
    // in `why`, when a file could not be written.
    bool writeHeaderFiles(QString *why = nullptr);

private:
    void load();
    void showIntroReport();
    TModulo &m_db;
    QWidget *m_owner;
    bool m_firstCatalogue = false;
};

} // namespace velmor

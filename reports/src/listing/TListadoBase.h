#pragma once
// The listing form every listing configures: a filter bar (company, group, option), a
// period, " Procesar " (the listing's statement into the grid), " Imprimir " (the grid
// through a template), "Especiales" (special templates), " Ayuda " and " Salir ".
// A listing derives from it, gives its settings and its statement, and overrides only
// what its own form does differently. The form owns its database object; the listing's
// statement runs through it in the listing's data-access class.

#include "ListingCore.h"
#include "db/TModulo.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QSortFilterProxyModel;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;
class QAction;

namespace velmor::reports {

class ListingModel;
struct ListingExport;

struct ListingSettings {
    QString windowCaption;       // after CVERSION + " - "
    QString statusText;
    QString filterCaption = QStringLiteral("Filtro Especial ");
    QString processHint = QStringLiteral("Procesar Datos del Reloj");
    QString waitText = QStringLiteral("Cargando Data");
    QString helpTopic;
    QString helpCaption;
    QString specialPrefix;       // empty: no "Especiales"
    bool specialByTitle = false; // the special popup lists the rows' titles and prints by title
    bool specialDesign = false;  // a special item opens the designer instead of the preview
    bool specialByPosition = false; // item n prints the n-th special row (its own code)
    bool specialTrapped = false; // special prints run in the form's error trap as the normal one
    QStringList columns;         // grid captions
    QList<int> columnWidths;     // the least width of each column, where the form's own differs from its caption's
    QList<int> hiddenColumns;
    int maxDays = 30;
    // The normal print: by code, or (title-driven) by the titles of the rows whose code
    // begins with one of the prefixes, offered as a menu.
    QString printCode;
    QStringList titlePrefixes;
    ListingPrint print;          // preview title, error text, field names, extras
    bool titleInHeader = false;  // the header's 14th field "titulo"
};

// One entry of the Imprimir menu.
struct PrintChoice {
    QString caption;
    const ReportRow *row = nullptr;
    ListingPrint how;
};

class TListadoBase : public QDialog {
    Q_OBJECT
public:
    TListadoBase(const ListingSettings &settings, const ReportContext &context, QWidget *parent = nullptr);
    ~TListadoBase() override;

    // The form's own database object: it connects on the first statement and disconnects
    // when the form closes.
    velmor::TModulo oSqlopciones;

    ListingCore &core() { return m_core; }
    const ListingSettings &settings() const { return m_settings; }
    // Replaces the wait window (tests).
    void setProgress(Progress *progress) { m_progress = progress; }

    // The actions of the toolbar, for the pattern's handlers.
    virtual void mProcesar();
    void mImprimir(int choice = 0);
    void mReporteEspecializado(int n);
    void mEspecial(const QString &caption);
    void fAyuda();
    void fsalir();
    // Every way of closing the form (Salir, the window, Esc) ends here: mCerrar, then the
    // database object disconnects.
    void done(int result) override;

    // The entries of the Imprimir menu (one entry: a plain button).
    virtual QList<PrintChoice> printChoices() const;
    QStringList specialCaptions() const;

    // Controls, for the listings and their tests.
    QComboBox *empresaCombo() const { return m_empresa; }
    QComboBox *grupoCombo() const { return m_grupo; }
    QComboBox *opcionCombo() const { return m_opcion; }
    QDateEdit *fechaIni() const { return m_fechaIni; }
    QDateEdit *fechaFin() const { return m_fechaFin; }
    QCheckBox *filterCheck() const { return m_filter; }
    QLineEdit *filterEdit() const { return m_filterEdit; }
    QLineEdit *totalEdit() const { return m_total; }
    QTableView *grid() const { return m_grid; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *specialAction() const { return m_specialAction; }
    QAction *helpAction() const { return m_helpAction; }
    QMenu *printMenu() const { return m_printMenu; }
    QMenu *specialMenu() const { return m_specialMenu; }

protected:
    // The listing's statement: the grid rows for the period and filters.
    virtual QList<QVariantList> runStatement(const ListingQuery &query, Progress &progress) = 0;
    // The header data set of a print; the base header unless the listing has a variant.
    virtual HeaderDataSet headerFor(const ReportRow &row) const;
    // Called before a print with the rows it will hand the engine (to compute totals).
    virtual void beforePrint(const PrintChoice &choice);
    // The form closes: what the listing releases besides its database object.
    virtual void mCerrar() {}

    void showEvent(QShowEvent *event) override;
    // Fits the grid's columns to their captions and first rows (never below the widths the
    // listing gives) and, when shown, the form to its grid, as far as the screen has room.
    void fitGrid();
    // Captions of the grid's columns for listings whose columns follow their data.
    void setColumnCaptions(const QStringList &captions);
    // The grid's rows written as the spreadsheet export `e` into the export folder, under
    // the wait window: the file's path, or empty when nothing was written.
    QString exportGrid(const ListingExport &e);

private:
    void mcreateform();
    void widenToColumns();
    void mCargare();
    void mFechas();
    void mCrearCabecera();
    void FechainiChange(const QDate &date);
    void fcambiar(bool on);
    void printChoice(const PrintChoice &choice);
    void printSpecial(const ReportRow *row);
    ListingQuery currentQuery() const;

    ListingSettings m_settings;
    const ReportContext &m_context;
    ListingCore m_core;
    Progress *m_progress = nullptr;
    std::unique_ptr<Progress> m_wait;
    bool m_shown = false;

    QComboBox *m_empresa = nullptr, *m_grupo = nullptr, *m_opcion = nullptr;
    QDateEdit *m_fechaIni = nullptr, *m_fechaFin = nullptr;
    QCheckBox *m_filter = nullptr;
    QLineEdit *m_filterEdit = nullptr;
    QLineEdit *m_total = nullptr;
    QTableView *m_grid = nullptr;
    ListingModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QToolBar *m_toolBar = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QMenu *m_printMenu = nullptr;
    QMenu *m_specialMenu = nullptr;
    QAction *m_specialAction = nullptr;
    QAction *m_helpAction = nullptr;
};

} // namespace velmor::reports

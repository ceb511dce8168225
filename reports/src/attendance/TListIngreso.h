#pragma once
// The attendance punch listing "Listado de Marcas de Asistencia": one row per employee and
// day of the period with the schedule entry, the punches, worked hours, overtime and the
// day's observation; printed by the titles of the catalogue rows "LINGI" (Imprimir),
// "LINGE" (Reportes) and the special rows "RELINGR" (Especiales).

#include "listing/TListadoBase.h"

class QRadioButton;

namespace velmor::reports {

class TListIngreso : public TListadoBase {
    Q_OBJECT
public:
    explicit TListIngreso(const ReportContext &context, QWidget *parent = nullptr);
    static ListingSettings listingSettings();

    // Procesar (ftra): the days of the period and the count of active employees.
    void mProcesar() override;
    // The "Marcas" choice: 4, 6 or 8 punches in the grid.
    void mMarcas();
    // Prints the catalogue row titled `caption` (normal or special catalogue).
    void mImprimir1(const QString &caption, bool special);
    // Double-click on a row.
    void majustardata();
    // The spreadsheet export of the grid, its file and columns by the hidden "Modo" and
    // the "Marcas" choices; no toolbar item invokes it.
    QString mExportar();
    QRadioButton *modo1() const { return m_modos[0]; }
    QRadioButton *modo2() const { return m_modos[1]; }

    QRadioButton *marcas4() const { return m_marcas[0]; }
    QRadioButton *marcas6() const { return m_marcas[1]; }
    QRadioButton *marcas8() const { return m_marcas[2]; }
    QAction *reportesAction() const { return m_reportes; }
    QMenu *reportesMenu() const { return m_reportesMenu; }

    bool loficial = true;
    QDate dfechaini, dfechafin;
    int nProceso = 0;

protected:
    QList<QVariantList> runStatement(const ListingQuery &query, Progress &progress) override;
    void showEvent(QShowEvent *event) override;

private:
    void mCargaInicial();
    void addReportesMenu();

    QRadioButton *m_marcas[3] = {};
    QRadioButton *m_modos[3] = {};
    QAction *m_reportes = nullptr;
    QMenu *m_reportesMenu = nullptr;
    bool m_loaded = false;
    bool m_failed = false;
    bool m_ran = false;
    int m_active = 0;
};

} // namespace velmor::reports

#pragma once
// "Revision de Marcas en Dispositivos": the raw punches of fmarcas of at most 31 days, for
// every terminal or one, with the punches of unknown codes marked "No identificado", and
// the three prints "LMARC001" (the grid), "LMARC002" (per terminal) and "LMARC003" (per
// employee and terminal) offered by title.

#include "listing/TListadoBase.h"

class QComboBox;
class QLineEdit;
class QMenu;

namespace velmor::reports {

class TMarcas : public TListadoBase {
    Q_OBJECT
public:
    explicit TMarcas(const ReportContext &context, QWidget *parent = nullptr);
    // The spreadsheet export of the grid; no toolbar item invokes it.
    QString fexportar();

    QComboBox *terminalCombo() const { return m_terminals; }
    QLineEdit *validated() const { return m_validated; }
    QLineEdit *unidentified() const { return m_unidentified; }
    bool loadFailed() const { return m_loadFailed; }
    int exec() override;

    // The titles of the catalogue rows "LMARC..." that are offered (active "1").
    QStringList printTitles() const;
    // Prints the row of that title with the data its code asks for.
    void mImprimirfr(const QString &caption);
    // The data a print hands the engine as "oDataSet", by the row's code.
    QList<QVariantList> printRows(const QString &code);

protected:
    QList<QVariantList> runStatement(const ListingQuery &query, Progress &progress) override;
    QList<PrintChoice> printChoices() const override { return {}; }
    void showEvent(QShowEvent *event) override;

private:
    void mCargaCboReloj();
    void cargaReportes();
    QStringList terminalItems() const;
    QString chosenDevice() const;

    const ReportContext &m_ctx;
    QList<ReportRow> alreportes;
    QComboBox *m_terminals = nullptr;
    QLineEdit *m_validated = nullptr;
    QLineEdit *m_unidentified = nullptr;
    QMenu *m_reports = nullptr;
    bool m_loadFailed = false;
    bool m_menusBuilt = false;
};

} // namespace velmor::reports

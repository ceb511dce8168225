#pragma once
// "Listado de Conceptos Asociados": the leave and permission rows of asiste that carry a
// concept, for every concept ("Todos") or for one, printed as "LCONC001" (specials
// "RELCONC"). The header names the concept.

#include "listing/TListadoBase.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace velmor::reports {

class tlistconceptos : public TListadoBase {
    Q_OBJECT
public:
    explicit tlistconceptos(const ReportContext &context, QWidget *parent = nullptr);
    // The spreadsheet export of the grid; no toolbar item invokes it.
    QString fexportar();

    // " Imprimir ": with no rows "Primero procese los Datos", else the print.
    void fimprimir();

    QComboBox *conceptCombo() const { return m_concept; }
    QLineEdit *countEdit() const { return m_count; }
    QLabel *countLabel() const { return m_countLabel; }
    // The concept code of the combo; empty for "Todos".
    QString chosenConcept() const;
    // The header's "concepto": the code, or "TODOS".
    QString headerConcept() const;

protected:
    QList<QVariantList> runStatement(const ListingQuery &query, Progress &progress) override;
    HeaderDataSet headerFor(const ReportRow &row) const override;
    void showEvent(QShowEvent *event) override;

private:
    void mCargaConceptos(const ReportContext &context);
    QComboBox *m_concept = nullptr;
    QLineEdit *m_count = nullptr;
    QLabel *m_countLabel = nullptr;
    bool m_printHooked = false;
};

} // namespace velmor::reports

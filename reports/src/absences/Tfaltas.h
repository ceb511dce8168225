#pragma once
// "Listado de Faltas": which active employees were absent on which days of a period
// (" Faltas ", at most 31 days; " Faltas/Detalle ", every labelled day of any period),
// and who was present (" Presencias ", the first punch of each day), printed as "LFALT001".

#include "listing/TListadoBase.h"

#include <optional>

class QLabel;
class QLineEdit;

namespace velmor::reports {

class Tfaltas : public TListadoBase {
    Q_OBJECT
public:
    explicit Tfaltas(const ReportContext &context, QWidget *parent = nullptr);
    // The spreadsheet export of the grid; no toolbar item invokes it.
    QString fexportar();

    void fprocesa();        // " Faltas "
    void fprocesadetalle(); // " Faltas/Detalle "
    void fpresencia();      // " Presencias "

    // The kind of the last load: " Faltas Registradas ", " Faltas Registradas en Detalle "
    // or " Personal Presente ".
    QString cTipo;

    QLineEdit *personalEdit() const { return m_personal; }
    QLabel *secondLabel() const { return m_secondLabel; }
    QLineEdit *secondEdit() const { return m_second; }

protected:
    QList<QVariantList> runStatement(const ListingQuery &query, Progress &progress) override;
    HeaderDataSet headerFor(const ReportRow &row) const override;
    QList<PrintChoice> printChoices() const override;
    void showEvent(QShowEvent *event) override;

private:
    enum class Load { Absences, Detail, Presence };
    void load(Load kind);
    Load m_load = Load::Absences;
    // Set by an absence load whose reads failed: the server's text of the first.
    std::optional<QString> m_loadFailure;
    QLineEdit *m_personal = nullptr;
    QLabel *m_secondLabel = nullptr;
    QLineEdit *m_second = nullptr;
    bool m_toolsBuilt = false;
};

} // namespace velmor::reports

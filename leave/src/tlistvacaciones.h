#pragma once
// "Listado de Vacaciones": the employees with vacation days among the processed days of a
// range, one line each with the span and the number of days, printed as "LVACA001" or
// one of the special templates "RELVACA...".

#include "listing/TListadoBase.h"

class QLabel;
class QLineEdit;
class QProgressBar;

namespace velmor {

inline constexpr const char *kVacationListingCode = "LVACA001";
inline constexpr const char *kVacationSpecialPrefix = "RELVACA";

class tlistvacaciones : public reports::TListadoBase {
    Q_OBJECT
public:
    // The context must outlive the form.
    explicit tlistvacaciones(const reports::ReportContext &context, QWidget *owner = nullptr);

    QString cTipo;

    QLineEdit *personalCounter() const { return m_personal; }
    QLineEdit *linesCounter() const { return m_lines; }
    QLabel *linesLabel() const { return m_linesLabel; }
    QProgressBar *progressBar() const { return m_bar; }

protected:
    QList<QVariantList> runStatement(const reports::ListingQuery &query, Progress &progress) override;

private:
    QLineEdit *m_personal = nullptr;
    QLineEdit *m_lines = nullptr;
    QLabel *m_linesLabel = nullptr;
    QProgressBar *m_bar = nullptr;
};

} // namespace velmor

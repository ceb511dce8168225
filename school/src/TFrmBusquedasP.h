#pragma once
// The pick list of the school catalogues: shows the rows the caller hands over in
// ACONSULTAP for the keyword CTTABLA ("SECCION", "ESCUELA", "MATERIA", "CICLO") and hands
// the chosen row back in CBUSQUEDAS as code + "-" + description (and, for schools, the
// code in CESCUELA). Cycles are narrowed to the codes containing CESCUELA.

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace velmor::school {

// The widths of the two columns for a keyword; empty for an unknown keyword.
QList<int> pickListWidths(const QString &keyword);
// The rows a keyword shows: for "CICLO" with a school given, only the codes containing it
// (without regard to case).
QList<QStringList> pickListRows(const QString &keyword, const QList<QStringList> &rows, const QString &school);

class TFrmBusquedasP : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBusquedasP(QWidget *owner = nullptr);

    QString cTabla;
    QList<QStringList> aConsulta;
    const QStringList aTitulos = {QStringLiteral("Codigo"), QStringLiteral("Descripcion")};
    QList<int> aColumnas;

    int exec() override;
    void mAgregar();
    void mCancelar();
    void mSalir();

    QTableView *grid() const { return m_grid; }
    QCheckBox *filterSwitch() const { return m_filterSwitch; }
    QLineEdit *filterBar() const { return m_filterBar; }
    int rowCount() const;
    // The keyword was empty: the dialog closes at once.
    bool refused() const { return m_refused; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose();
    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTableView *m_grid = nullptr;
    QCheckBox *m_filterSwitch = nullptr;
    QLineEdit *m_filterBar = nullptr;
    bool m_refused = false;
};

} // namespace velmor::school

#pragma once
// "Mantenimiento de Feriados": the holiday calendar `feriado` (date and reason) and its
// printed list, report "MFERI001".

#include "HolidayStore.h"
#include "db/TModulo.h"

#include <QDialog>

class QAction;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace velmor {

class TextGrid;

inline constexpr const char *kHolidayListingCode = "MFERI001";

class TFeriados : public QDialog {
    Q_OBJECT
public:
    explicit TFeriados(QWidget *owner = nullptr);
    ~TFeriados() override;

    void mAgregar();
    void mEditar();
    void mEliminar();
    void mGuardar();
    // Leaving the date field (and before an insert or a date change): false when refused.
    bool mValidaCodigo();
    void mListar();
    void mSalir();
    void mMostrar(int row);

    const QList<HolidayRow> &rows() const { return m_rows; }
    TextGrid *grid() const { return m_grid; }
    QDateEdit *fecha() const { return m_fecha; }
    QLineEdit *fechaText() const { return m_fechaText; }
    QLineEdit *motivo() const { return m_motivo; }
    QPushButton *grabar() const { return m_grabar; }
    QAction *toolAction(const QString &text) const;
    bool adding() const { return m_lnuevo; }

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mCargaArray();
    void showRows();
    void setEntry(bool open);
    int selected() const;

    TModulo oSqlopciones;
    HolidayStore m_store{oSqlopciones};
    QList<HolidayRow> m_rows;
    bool m_lnuevo = false;
    bool m_open = false;
    int m_editing = -1;

    TextGrid *m_grid = nullptr;
    QDateEdit *m_fecha = nullptr;
    QLineEdit *m_fechaText = nullptr;
    QLineEdit *m_motivo = nullptr;
    QPushButton *m_grabar = nullptr;
    QList<QAction *> m_tools;
};

} // namespace velmor

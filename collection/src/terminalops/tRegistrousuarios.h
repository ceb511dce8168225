#pragma once
// The card register "Registrousuarios": the employees and their proximity cards on one
// terminal. It writes employees with their cards to the terminal ("Transferir"), reads
// the terminal's users and cards through the device-controller program ("Leer Reloj",
// verb "TARJ"), stores the cards read into the staff table ("Descargar"), and saves one
// employee's card and active flag to both ("Grabar").

#include "CardRegister.h"
#include "PunchStore.h"
#include "RunController.h"
#include "db/TModulo.h"

#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace velmor {

class TCZKEM;
class TONDRASIL;

class tRegistrousuarios : public QDialog {
    Q_OBJECT
public:
    explicit tRegistrousuarios(QWidget *owner = nullptr);
    ~tRegistrousuarios() override;

    void mConectar();
    void mLeerReloj();
    void mDescargar();
    void mTransferir();
    void mGrabar();
    void mListar();
    void mSalir();
    void setControllerOptions(const ControllerRunOptions &options) { m_options = options; }

    QComboBox *terminals() const { return m_terminals; }
    QStandardItemModel *grid() const { return m_model; }
    QTableView *view() const { return m_view; }
    QRadioButton *simple() const { return m_simple; }
    QRadioButton *multiple() const { return m_multiple; }
    QRadioButton *todos() const { return m_todos; }
    QRadioButton *soloConTarjeta() const { return m_soloTarjeta; }
    QLineEdit *rfidEdit() const { return m_rfid; }
    QCheckBox *activeCheck() const { return m_activo; }
    QLabel *connectionLabel() const { return m_label; }
    const QList<CardRow> &rows() const { return m_rows; }
    // Selects grid row `row` (the current row of simple selection).
    void selectRow(int row);

    QString nreloj, cnreloj;
    bool lconectado = false;
    bool lProceso = false;
    int nLeerReloj = 0;

protected:
    void done(int result) override;

private:
    void mCargar();
    void showRows();
    void showRow(int row);
    // Empties "Cod/Eq." and "Rfi/Eq." of every row; a new read is needed.
    void forgetTerminalColumns();
    void currentChanged(int row);
    QList<int> chosenRows() const;
    bool connectTerminal();
    void closeConnection();
    void lock(bool on);
    bool zk() const;
    bool nameByDni() const;
    bool transferZk(const CardRow &row, bool simpleMode, bool onlyWithCard);
    bool transferQn(const CardRow &row);
    std::optional<TerminalRow> chosen() const;

    TModulo m_modulo;
    ControllerRunOptions m_options;
    QList<TerminalRow> m_register;
    std::optional<TerminalRow> m_current;
    QList<CardRow> m_rows;
    int m_row = -1;
    std::unique_ptr<TCZKEM> m_zk;
    std::unique_ptr<TONDRASIL> m_qn;

    QComboBox *m_terminals = nullptr;
    QAction *m_conectar = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_process = nullptr;
    QLabel *m_nameMode = nullptr;
    QProgressBar *m_bar = nullptr;
    QLineEdit *m_code = nullptr, *m_dni = nullptr, *m_name = nullptr, *m_badge = nullptr, *m_rfid = nullptr;
    QCheckBox *m_badgeEdit = nullptr, *m_rfidEditable = nullptr, *m_activo = nullptr;
    QRadioButton *m_simple = nullptr, *m_multiple = nullptr, *m_todos = nullptr, *m_soloTarjeta = nullptr;
    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTableView *m_view = nullptr;
};

} // namespace velmor

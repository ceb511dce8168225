#pragma once
// The terminal user check "Verificar Usuarios Reloj": the users one terminal holds beside
// the employees of the staff table, each side marking in red who is missing on the other,
// the comparison listings ("MVURL"), and the removal of users from the terminal.

#include "PunchStore.h"
#include "RunController.h"
#include "UserCheck.h"
#include "db/TModulo.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QRadioButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace velmor {

class TCZKEM;
class TONDRASIL;

class TChequeousuarios : public QDialog {
    Q_OBJECT
public:
    explicit TChequeousuarios(QWidget *owner = nullptr);
    ~TChequeousuarios() override;

    void mConectar();
    void mVerificar();
    void mAnular();
    void mListado(const QString &title);
    void mSalir();
    void setControllerOptions(const ControllerRunOptions &options) { m_options = options; }

    QComboBox *terminals() const { return m_terminals; }
    QStandardItemModel *terminalGrid() const { return m_terminalRows; }
    QStandardItemModel *staffGrid() const { return m_staffRows; }
    QTableView *terminalView() const { return m_terminalView; }
    QRadioButton *simple() const { return m_simple; }
    QRadioButton *multiple() const { return m_multiple; }
    QLabel *footer() const { return m_footer; }
    QLabel *connectionLabel() const { return m_label; }
    QLabel *processLabel() const { return m_process; }
    QMenu *listadoMenu() const { return m_listado; }
    QAction *conectarAction() const { return m_conectar; }
    bool lConectado = false;
    bool lproceso = false;

protected:
    void done(int result) override;

private:
    void mCargar();
    void showGrids();
    void closeConnection();
    std::optional<TerminalRow> chosen() const;
    // The terminal grid rows of the operation, in ascending order.
    QList<int> chosenRows() const;
    bool removeZk(const QString &user);
    // The enrolment slots each QW user holds (empty when the list cannot be read).
    QHash<int, QList<int>> heldQnSlots();
    bool removeQn(const QString &user, const QHash<int, QList<int>> &held);
    // The footer takes the number of users the open terminal reports, when it tells.
    void showTerminalUserCount();

    TModulo m_modulo;
    ControllerRunOptions m_options;
    QList<TerminalRow> m_register;
    std::optional<TerminalRow> m_current;
    QList<StaffUser> m_staff;
    QList<TerminalUser> m_users;
    std::unique_ptr<TCZKEM> m_zk;
    std::unique_ptr<TONDRASIL> m_qn;

    QComboBox *m_terminals = nullptr;
    QAction *m_conectar = nullptr;
    QMenu *m_listado = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_process = nullptr;
    QLabel *m_footer = nullptr;
    QProgressBar *m_bar = nullptr;
    QRadioButton *m_simple = nullptr;
    QRadioButton *m_multiple = nullptr;
    QStandardItemModel *m_terminalRows = nullptr;
    QStandardItemModel *m_staffRows = nullptr;
    QSortFilterProxyModel *m_terminalProxy = nullptr;
    QSortFilterProxyModel *m_staffProxy = nullptr;
    QTableView *m_terminalView = nullptr;
    QTableView *m_staffView = nullptr;
};

} // namespace velmor

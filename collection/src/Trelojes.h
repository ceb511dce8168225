#pragma once
// "Relojes de Control": the terminal register zfreloj, the test of a terminal through the
// controller (verb "RELO"), the clearing of a ZK terminal's administrators and the
// printed list of the register.

#include "PunchStore.h"
#include "RunController.h"
#include "TCZKEM.h"
#include "TerminalRegister.h"

#include "ui/TextTableModel.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace velmor {

class Trelojes : public QDialog {
    Q_OBJECT
public:
    explicit Trelojes(QWidget *owner = nullptr);

    // The menu and option actions.
    void agregar();
    void editar();
    void eliminar();
    void grabar();
    void test();
    void eliminarAdmin();
    // "Listado": the register printed as report "MRELL001".
    void listar();
    void salir();
    void ayuda();
    void selectRow(int row);

    void setControllerOptions(const ControllerRunOptions &options) { m_options = options; }
    TextTableModel *grid() const { return m_grid; }
    QLineEdit *codigo() const { return m_codigo; }
    QLineEdit *descripcion() const { return m_nombre; }
    QLineEdit *ipField(int i) const { return m_ip[i]; }
    QLineEdit *puerto() const { return m_puerto; }
    QRadioButton *familyQn() const { return m_qn; }
    QRadioButton *familyZk() const { return m_zk; }
    QCheckBox *webService() const { return m_web; }
    QRadioButton *nameDni() const { return m_dni; }
    QLabel *message() const { return m_message; }
    QLabel *serial() const { return m_serial; }
    QLabel *modelo() const { return m_modelo; }
    QLabel *counter(int i) const { return m_counters[i]; }
    QGroupBox *results() const { return m_results; }
    // The hidden connection type: "USB" refuses the test.
    QRadioButton *usbLink() const { return m_usb; }
    bool testDue() const { return m_testDue; }

private:
    enum class Mode { Browse, Adding, Editing };
    bool reload();
    void setEditing(Mode mode);
    void showPort(bool on);
    TerminalRow rowFromFields() const;
    std::optional<TerminalRow> chosen();

    TModulo m_modulo;
    PunchStore m_store{m_modulo};
    TCZKEM m_zkem;
    ControllerRunOptions m_options;
    Mode m_mode = Mode::Browse;
    bool m_testDue = false;     // a new terminal has not been tested
    bool m_changedUntested = false;
    QList<TerminalRow> m_rows;

    TextTableModel *m_grid = nullptr;
    QTableView *m_view = nullptr;
    QLineEdit *m_codigo = nullptr;
    QLineEdit *m_nombre = nullptr;
    QLineEdit *m_ip[4] = {};
    QLineEdit *m_puerto = nullptr;
    QFormLayout *m_fields = nullptr;
    QRadioButton *m_qn = nullptr;
    QRadioButton *m_zk = nullptr;
    QCheckBox *m_web = nullptr;
    QRadioButton *m_dni = nullptr;
    QRadioButton *m_name = nullptr;
    QRadioButton *m_ethernet = nullptr;
    QRadioButton *m_usb = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_serial = nullptr;
    QLabel *m_modelo = nullptr;
    QLabel *m_counters[8] = {};
    QGroupBox *m_results = nullptr;
    QFormLayout *m_resultForm = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_grabar = nullptr;
};

} // namespace velmor

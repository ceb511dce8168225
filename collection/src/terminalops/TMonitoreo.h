#pragma once
// The live punch monitor "Monitoreo": each punch made on one ZK-family network terminal,
// as it happens, with the employee's name and how he verified. Nothing is stored.

#include "TerminalOpsStore.h"
#include "db/TModulo.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace velmor {

class TCZKEM;

// The grid row of a punch: "Fecha " (DD-MM-YYYY), "Hora", "Codigo", "Dni ", "Nombre", "Tipo ".
// The basic event shows the code with 5 digits, the extended one with 8; an unknown
// employee is "No identificado " with the DNI " xxxxxxx ".
QStringList monitorRow(const QString &code, int codeWidth, const std::optional<MonitoredEmployee> &employee,
                       const QString &method, int year, int month, int day, int hour, int minute, int second);
// The verification method's text of the basic and of the extended event.
QString basicMethod(int method);
QString extendedMethod(int method);

class TMonitoreo : public QDialog {
    Q_OBJECT
public:
    explicit TMonitoreo(QWidget *owner = nullptr);
    ~TMonitoreo() override;

    void mInicio();
    void mParar();
    void mSalir();

    QComboBox *terminals() const { return m_terminals; }
    QLabel *activeLabel() const { return m_active; }
    QStandardItemModel *rows() const { return m_rows; }
    QCheckBox *filterCheck() const { return m_filter; }
    bool lconectado = false;

protected:
    void done(int result) override;

private:
    void mCargarRelojes();
    void basicPunch(int enrollNumber, int verifyMethod, int year, int month, int day, int hour, int minute, int second);
    void extendedPunch(const QString &enrollNumber, int verifyMethod, int year, int month, int day, int hour,
                       int minute, int second);
    void addRow(const QStringList &row);
    // The employee of a punch's code (none when unknown); nothing when the lookup failed,
    // which the form has said.
    std::optional<std::optional<MonitoredEmployee>> employeeOf(const QString &code);
    void disconnectTerminal();

    TModulo m_modulo;
    std::unique_ptr<TCZKEM> m_zk;
    QList<TerminalRow> m_register;
    QComboBox *m_terminals = nullptr;
    QLabel *m_active = nullptr;
    QCheckBox *m_filter = nullptr;
    QLineEdit *m_filterEdit = nullptr;
    QStandardItemModel *m_rows = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTableView *m_view = nullptr;
    bool m_failed = false; // the monitoring failed: the form is closing
};

} // namespace velmor

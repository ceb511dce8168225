#pragma once
// "Descarga Remota de Dispositivos": the remote download stations of the command table,
// their terminal lists, and the download orders for one station or all of them.

#include "RemoteStations.h"

#include "db/TModulo.h"

#include <QDialog>
#include <QDateTime>
#include <QTimer>

#include <functional>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTableView;

namespace velmor {

class TManFuncion2 : public QDialog {
    Q_OBJECT
public:
    explicit TManFuncion2(QWidget *owner = nullptr);

    // "Habilitar Descargas ": the states are refreshed every `refreshMs` from now on.
    void habilitar();
    void descargarTodos();
    void descargarSeleccionado();
    void editarSeleccionado();
    void guardar();
    // A double-click on the memo: the chosen terminals replace the station's list.
    void reemplazarDispositivos();
    void selectRow(int row);
    // One refresh of the grid.
    void refresh();
    // What each timer tick does: every fourth one the selected station's liveness is
    // checked again, then the grid is refreshed.
    void tick();
    // The clock the liveness checks read.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    void setRefreshInterval(int ms) { m_timer.setInterval(ms); }
    void setLivenessWindow(int ms) { m_liveness = StationLiveness(ms); }
    QStandardItemModel *grid() const { return m_grid; }
    QTableView *view() const { return m_view; }
    QLineEdit *terminal() const { return m_terminal; }
    QPlainTextEdit *equipos() const { return m_equipos; }
    QPushButton *guardarButton() const { return m_guardar; }
    QListWidget *dispositivos() const { return m_dispositivos; }
    QTimer &timer() { return m_timer; }
    bool loaded() const { return m_loaded; }

private:
    enum Column { Name, Estado, Proceso, Cparam, Terminals, Desmachine, ColumnCount };
    bool reload();
    int selectedRow() const;
    void order(const QList<int> &rows);
    void closeEvent(QCloseEvent *event) override;

    TModulo m_modulo;
    RemoteStationStore m_store{m_modulo};
    StationLiveness m_liveness;
    QList<RemoteStation> m_stations;
    QStandardItemModel *m_grid = nullptr;
    QTableView *m_view = nullptr;
    QLineEdit *m_terminal = nullptr;
    QPlainTextEdit *m_equipos = nullptr;
    QPushButton *m_guardar = nullptr;
    QListWidget *m_dispositivos = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QTimer m_timer;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    int m_nrevisar = 0;
    bool m_leditar = false;
    bool m_loaded = false;
};

} // namespace velmor

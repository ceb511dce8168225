#pragma once
// "Registro de Usuarios y Huellas": several employees, with their cards and stored
// templates, sent to several terminals in one run.

#include "FingerprintStore.h"
#include "FingerprintTransfer.h"
#include "db/TModulo.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace velmor {

class TCZKEM;
class TONDRASIL;

class TManhuella : public QDialog {
    Q_OBJECT
public:
    explicit TManhuella(QWidget *owner = nullptr);
    ~TManhuella() override;

    int nCount = 0;
    int nCountError = 0;
    QString cLog;
    int nMessage = 0;
    bool lactivo = true;

    // False (told) when the terminals or the staff cannot be read.
    bool mCargar();
    void mRegistrar();
    void mSalir();

    QTableView *grid() const { return m_grid; }
    QListWidget *terminals() const { return m_terminals; }
    QCheckBox *habilitado() const { return m_habilitado; }
    QLineEdit *filterEdit() const { return m_filter; }
    QLabel *processLabel() const { return m_process; }
    QLineEdit *field(const QString &caption) const;
    // Selects the employees with these codes in the grid.
    void chooseEmployees(const QStringList &codes);
    void chooseTerminals(const QList<int> &numbers);
    TCZKEM &zkem() { return *m_zkem; }

protected:
    void done(int result) override;

private:
    void build();
    QList<PushEmployee> chosenEmployees() const;
    QList<int> chosenTerminals() const;
    QString question(const QList<PushEmployee> &employees, const QList<int> &terminals) const;
    void showEmployee(const PushEmployee &e);

    std::unique_ptr<TModulo> m_modulo;
    std::unique_ptr<FingerprintStore> m_store;
    TCZKEM *m_zkem = nullptr;
    TONDRASIL *m_tqw = nullptr;
    QList<PushEmployee> m_staff;
    QList<FingerTerminal> m_rows;
    QStandardItemModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTableView *m_grid = nullptr;
    QListWidget *m_terminals = nullptr;
    QCheckBox *m_habilitado = nullptr;
    QLineEdit *m_filter = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_process = nullptr;
    QList<QLineEdit *> m_fields;
};

} // namespace velmor

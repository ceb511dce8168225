#pragma once
// "Revisar la Data": brings the database to the schema of the system: creation of an
// empty database, or the check and upgrade of an existing one, with the default rows
// and the membership rebuild.

#include "SchemaUpgrade.h"
#include "db/TModulo.h"

#include <QDialog>

#include <functional>

class QAction;
class QProgressBar;
class QRadioButton;

namespace velmor {

class Progress;

// The migration of an older local-file installation, run with the form's database
// object, its second and third progress bars and the form as parent.
using LegacyMigration = std::function<void(TModulo &db, Progress &file, Progress &records, QWidget *parent)>;
void setLegacyMigration(LegacyMigration migration);

class factualizardatos : public QDialog {
    Q_OBJECT
public:
    explicit factualizardatos(QWidget *parent = nullptr);
    ~factualizardatos() override;

    // 0 idle, 1 while " Procesar " runs.
    int nProceso = 0;

    void mProcesar();
    void mSalir();

    // The controls, for tests.
    QAction *procesar = nullptr;
    QAction *salir = nullptr;
    QAction *ayuda = nullptr;
    QProgressBar *barTablas = nullptr;
    QProgressBar *barArchivo = nullptr;
    QProgressBar *barData = nullptr;
    QRadioButton *mysql = nullptr;
    QRadioButton *sql = nullptr;

    const schema::UpgradeReport &lastReport() const { return m_report; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void CreateForm();
    bool refuseWhileRunning();

    TModulo m_db;
    schema::UpgradeReport m_report;
};

} // namespace velmor

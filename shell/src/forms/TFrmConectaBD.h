#pragma once
// "Conexión con la Base de Datos": edits and saves the eight connection settings of
// "Conexvelf.da2" in the working folder and tests them.

#include "db/ConnectionFile.h"

#include <QDialog>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace velmor {

class TFrmConectaBD : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConectaBD(QWidget *parent = nullptr);

    // 0 nothing to save, 1 new settings, 2 editing.
    int nOperacion = 0;

    void mGuardar();
    void mEditar();
    void mSalir();

    // The controls, for the opener and for tests.
    QLineEdit *baseDatos = nullptr;
    QLineEdit *host = nullptr;
    QLineEdit *usuario = nullptr;
    QLineEdit *clave = nullptr;
    QLineEdit *puerto = nullptr;
    QLineEdit *tiempo = nullptr;
    QRadioButton *mysql = nullptr;
    QRadioButton *sqlServer = nullptr;
    QRadioButton *postgresql = nullptr;
    QRadioButton *internet = nullptr;
    QRadioButton *lan = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CreateForm();
    void mCargar();
    void enableFields(bool enabled);
    ConnectionSettings typedSettings() const;
    QString filePath() const;

    QGroupBox *m_data = nullptr;
    QGroupBox *m_kind = nullptr;
    QGroupBox *m_type = nullptr;
    QButtonGroup *m_kindGroup = nullptr;
    QButtonGroup *m_typeGroup = nullptr;
    bool m_loaded = false;
};

} // namespace velmor

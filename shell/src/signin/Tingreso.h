#pragma once
// "Ingreso": the sign-in form of the main program. Leaving the code field checks the
// code, leaving the password field checks the password, "Ingresar" ends the sign-in;
// the result is LINGRESO.

#include "SignInCheck.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace velmor {

class TEdit;

class Tingreso : public QDialog {
    Q_OBJECT
public:
    explicit Tingreso(QWidget *owner = nullptr);

    CodeCheck fvalidaop();
    PasswordCheck fvalclave();
    void fingresar();
    void mayudin();

    SignInCheck &check() { return m_check; }

    TEdit *codigo = nullptr;
    TEdit *clave = nullptr;
    QLabel *nombre = nullptr;
    QPushButton *ingresar = nullptr;
    QPushButton *ayuda = nullptr;
    QComboBox *version = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateForm();
    SignInCheck m_check;
    bool m_checking = false;
};

// Free memory as the form shows it: "999,999,999,999,999" followed by " Bytes".
QString formatAvailableMemory(quint64 bytes);

} // namespace velmor

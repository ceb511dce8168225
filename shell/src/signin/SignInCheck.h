#pragma once
// The checks of the sign-in form: the operator's code (with the offers of the connection
// form and of the schema check when the database cannot serve the sign-in), his password
// and the limits on attempts. The form only binds its fields to these steps.

#include <QString>
#include <memory>

class QWidget;

namespace velmor {

class TModulo;

enum class CodeCheck {
    Accepted,      // the operator's row was found
    NotFound,      // "Operador No Registrado "
    NoConnection,  // the connection form was offered
    EmptyDatabase, // the table creation was offered
    Refused,       // no operator table and not the master code: the form closes
};

enum class PasswordCheck {
    Accepted,
    Wrong,   // "Clave Incorrecta "
    Refused, // the fourth wrong password: the form closes
    NoCode,  // no code accepted yet: nothing to compare with
};

class SignInCheck {
public:
    explicit SignInCheck(QWidget *owner);
    ~SignInCheck();

    // Leaving the code field.
    CodeCheck fvalidaop(const QString &typedCode);
    // Leaving the password field.
    PasswordCheck fvalclave(const QString &typedPassword, const QString &typedCode);
    // "Ingresar": true when the operator is admitted; the database object is disconnected.
    bool fingresar(const QString &typedCode);
    // LINGRESO (and COPERADOR) from the state of the checks.
    void FAPROBAR(const QString &typedCode);

    // The name label: the first 23 characters of the operator's name.
    QString nameLabel() const;

    bool lok = false;
    bool lokuser = false;
    bool lokclav = false;
    int nveceso = 0; // code validations
    int nvecesc = 0; // wrong passwords

    static constexpr int kAttempts = 4;

private:
    bool limitReached() const { return nveceso >= kAttempts; }
    QWidget *m_owner;
    std::unique_ptr<TModulo> m_db;
    QString m_storedCode;
    QString m_storedPassword;
};

// The advice shown before the connection form opens.
QString connectionAdvice();

} // namespace velmor

/*
 * Takes an operator through the sign-in: the code is looked up in `aoperador`, the password is
 * compared with the row found, and the admission is decided from both. The code step opens the
 * database and keeps the stored code and password for the password step, so it has to come first.
 * The outcome lives in `lokuser`, `lokclav` and the two attempt counters, and is published to the
 * rest of the program through LINGRESO and COPERADOR in the globals. Messages are shown here,
 * while the returned values tell the form whether to stay open.
 */
#include "SignInCheck.h"

#include "OperatorTableSetup.h"
#include "app/ProgramVariables.h"
#include "db/ConnectionFile.h"
#include "db/TModulo.h"
#include "mainwindow/FormOpeners.h"
#include "operators/OperatorCodes.h"
#include "operators/OperatorStore.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QFile>

namespace velmor {

namespace {
// The row is read by position later: op1 to op22 take 0 to 21, then operator is 22, claveop 23 and
// coperator 24. A column added in front of these shifts the indexes used in fvalidaop.
QString operatorColumns()
{
    QStringList cols;
    for (int i = 1; i <= 22; ++i)
        cols << QStringLiteral("op%1").arg(i);
    cols << QStringLiteral("operator") << QStringLiteral("claveop") << QStringLiteral("coperator");
    return cols.join(',');
}
} // namespace

QString connectionAdvice()
{
    return QStringLiteral("Si ingresa desde una PC terminal, utilice un origen de datos ODBC configurado en el equipo.\r\n"
                          "Si el servidor es MySQL, ingrese la Base de Datos, el Host, el Usuario y la Clave.");
}

SignInCheck::SignInCheck(QWidget *owner) : m_owner(owner) {}

// Defined here because the header only declares TModulo, and unique_ptr needs the complete type to
// delete it.
SignInCheck::~SignInCheck() = default;

CodeCheck SignInCheck::fvalidaop(const QString &typedCode)
{
    const QString code = typedCode.trimmed().toUpper();
    // Each validation starts with a new database object; the one of an earlier code is destroyed
    // here.
    m_db = std::make_unique<TModulo>();
    // Comes before connecting because the connection files are looked for by relative name, in the
    // current folder.
    if (!globals().CDIRL.trimmed().isEmpty())
        QDir::setCurrent(globals().CDIRL);
    globals().LINGRESO = false;
    // A password accepted for an earlier code does not count for this one.
    lokclav = false;

    if (!m_db->fConectar()) {
        QString why;
        // The older file is converted only when the new one is absent; the order of the tests
        // keeps an existing connection file from being touched.
        if (!QFile::exists(QString::fromLatin1(kConnectionFileName))
            && QFile::exists(QString::fromLatin1(kOlderConnectionFileName))
            && !convertOlderConnectionFile(QDir::currentPath(), &why) && !why.isEmpty())
            msgStop(why, QStringLiteral("Importante")); // which file does not match
        if (msgYesNo(QStringLiteral("Lo Sentimos Velmor No ha Podido Conectarse al Servidor "),
                     QStringLiteral(" Desea Configurar una Conexion ?"))) {
            msgInfo(connectionAdvice(), QStringLiteral("Tomar en cuenta lo siguiente para la conexion"));
            openConnectionForm(m_owner, globals().CVERSION + QStringLiteral(" - Configuracion de Conexion a  Base de datos"));
        }
        return CodeCheck::NoConnection;
    }

    Rows tables = m_db->QuerySELECT(QStringLiteral("show tables"));
    if (tables.isEmpty()) {
        formOpeners().open(QStringLiteral("factualizardatos"), m_owner,
                           globals().CVERSION + QStringLiteral(" - Generacion de Tablas de Datos "));
        // Once the tables exist the sign-in goes on with the code already typed; the
        // operator would otherwise have to know to leave the code field once more.
        tables = m_db->QuerySELECT(QStringLiteral("show tables"));
        if (tables.isEmpty())
            return CodeCheck::EmptyDatabase;
    }
    bool hasOperators = false;
    for (const QVariantList &t : tables)
        hasOperators = hasOperators || t.value(0).toString().compare(QLatin1String("aoperador"), Qt::CaseInsensitive) == 0;
    if (!hasOperators) {
        const QString master = currentSecurity().masterCode.trimmed();
        // An empty master code matches nobody; without that test a blank code field would equal
        // it.
        if (master.isEmpty() || code != master) {
            msgInfo(QStringLiteral("Necesita Ingresar con el Codigo de Administrador General "),
                    QStringLiteral("Aviso muy Importante"));
            lok = false;
            lokuser = false;
            return CodeCheck::Refused;
        }
        msgInfo(QStringLiteral("Se va a Proceder a Revisar el Registro de Operadores"), QStringLiteral("Aviso "));
        mActualizaoperador(*m_db);
    }

    lok = true;
    // Counts the validations that reach the lookup, found or not; a failed connection is not
    // counted. The first three leave the sign-in open, and the fourth makes limitReached() true,
    // so even a registered code is then not admitted.
    ++nveceso;

    // New-generation codes are the whole scrambled code, older ones its first 32 characters;
    // a table holding both is searched with both keys.
    bool newGeneration = false;
    for (const QVariantList &row : m_db->QuerySELECT(QStringLiteral("SELECT operator FROM aoperador")))
        newGeneration = newGeneration || isNewGeneration(row.value(0).toString());
    const QString select = QStringLiteral("SELECT %1 FROM aoperador WHERE operator=?").arg(operatorColumns());
    // A code the stored form cannot hold would be looked up as its "?" form: another
    // operator's code, never this one.
    const bool storable = unstorableCodeCharacters(code).isEmpty();
    Rows found;
    if (storable && newGeneration)
        found = m_db->QuerySELECT(select, {storedCodeKey(code)});
    // Also the first lookup when the table holds no new-generation code.
    if (storable && found.isEmpty())
        found = m_db->QuerySELECT(select, {oldStoredCodeKey(code)});

    if (found.isEmpty()) {
        lok = false;
        lokuser = false;
        msgStop(QStringLiteral("Operador No Registrado "), QStringLiteral("Error"));
        if (limitReached()) {
            globals().LINGRESO = false;
            lok = true;
        }
        return CodeCheck::NotFound;
    }
    const QVariantList &row = found.first();
    globals().AOPERADOR = row;
    // The stored form is kept as read, since the row may have been found under either key and the
    // password update must address that same row.
    m_storedCode = row.value(22).toString().trimmed();
    m_storedPassword = row.value(23).toString().trimmed();
    globals().COPERADOR = plainCode(m_storedCode);
    globals().CNOMBRE = DECRY(row.value(24).toString().trimmed()).trimmed();
    lok = true;
    lokuser = true;
    return CodeCheck::Accepted;
}

PasswordCheck SignInCheck::fvalclave(const QString &typedPassword, const QString &typedCode)
{
    // Returns before the counter, so a password typed with no accepted code costs no attempt.
    if (!lokuser)
        return PasswordCheck::NoCode;
    bool rehash = false;
    if (verifyPassword(m_storedPassword, typedPassword, &rehash)) {
        lok = true;
        lokclav = true;
        // The password is stored again when the check asks for it, and read back so that a second
        // check in this form compares with what the table now holds.
        if (rehash && m_db) {
            OperatorStore(*m_db).storePassword(m_storedCode, typedPassword);
            m_storedPassword = m_db->QueryVALUE(QStringLiteral("SELECT claveop FROM aoperador WHERE operator=?"),
                                                {m_storedCode}).toString();
        }
        FAPROBAR(typedCode);
        return PasswordCheck::Accepted;
    }
    // Not reset when another code is typed: wrong passwords add up over the whole form, three
    // answering Wrong and the fourth Refused.
    ++nvecesc;
    msgStop(QStringLiteral("Clave Incorrecta "), QStringLiteral("Error"));
    if (nvecesc >= kAttempts) {
        lok = false;
        globals().LINGRESO = false;
        return PasswordCheck::Refused;
    }
    return PasswordCheck::Wrong;
}

void SignInCheck::FAPROBAR(const QString &typedCode)
{
    // Past the limit of code validations the sign-in is refused, however the form closes.
    globals().LINGRESO = lokclav && lokuser && !limitReached();
    // The typed code replaces COPERADOR only on admission.
    if (globals().LINGRESO)
        globals().COPERADOR = typedCode.trimmed().toUpper();
}

bool SignInCheck::fingresar(const QString &typedCode)
{
    // Decides again from the flags and the limit, without relying on the LINGRESO left by an
    // earlier step.
    if (limitReached() || !(lokuser && lokclav)) {
        globals().LINGRESO = false;
    } else {
        globals().COPERADOR = typedCode.trimmed().toUpper();
        globals().LINGRESO = true;
    }
    // Disconnects whether or not the operator is admitted; there is no object when no code was
    // validated.
    if (m_db)
        m_db->mDesconectar();
    return globals().LINGRESO;
}

QString SignInCheck::nameLabel() const
{
    // Empty without a found operator, which also clears the name of the previous one from the
    // form.
    return lokuser ? globals().CNOMBRE.left(23) : QString();
}

} // namespace velmor

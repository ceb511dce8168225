/*
 * Moves fingerprint templates between the store and one terminal, choosing the ZK or the QN calls
 * by the terminal's family text. Both kinds of session have the same frame: connect, disable the
 * device, work, enable it again and disconnect, so code inside the frame must not return early. An
 * extraction hands back a fresh result for each run, while a sending adds to a tally that the
 * caller may keep over several terminals. Failures are told in boxes where they occur, except that
 * refused writes of a sending go to the tally and its log.
 */
#include "FingerprintTransfer.h"

#include "FileWrite.h"

#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QFile>

namespace velmor {

namespace {

const QString kErrorTitle = QStringLiteral("Error al Extraer Huellas");
const QString kImportant = QStringLiteral("Importante ");
// Lies outside the slots 0 to 9 that extractQn reads as fingers, so a card is not taken for a
// template.
constexpr int kCardSlot = 11;

QString notFoundLine(const TransferEmployee &e)
{
    return QStringLiteral("No se encontro al Usuario: ") + e.code + QStringLiteral(" Dni: ") + e.dni +
           QStringLiteral(" en el Reloj");
}

QString extractedLine(const TransferEmployee &e)
{
    return QStringLiteral("Se pudo extraer Huellas del Usuario: ") + e.code + QStringLiteral(" Dni: ") + e.dni;
}

QString notExtractedLine(const TransferEmployee &e)
{
    return QStringLiteral("No se pudo extraer Huellas del Usuario: ") + e.code + QStringLiteral(" Dni: ") + e.dni;
}

// The first arg() call takes the three strings together; the number needs a call of its own and
// fills %4, the one marker left.
QString storedLine(const QString &user, const QString &dni, const QString &family, int number)
{
    return QStringLiteral("Se almaceno el Usuario: %1 - Dni: %2 en el reloj Serie %3 %4")
        .arg(user, dni, family)
        .arg(number);
}

QString notStoredLine(const QString &user, const QString &dni, const QString &family, int number)
{
    return QStringLiteral("No se pudo almacenar el Usuario: %1 - Dni: %2 en el reloj Serie %3 %4")
        .arg(user, dni, family)
        .arg(number);
}

// An "F" terminal gets the name cut to 20 characters when the option is on; in the other cases the
// DNI stands in for the name.
QString userName(const FingerTerminal &terminal, const TransferEmployee &e, const SendOptions &options)
{
    if (options.nameByTerminalMode && terminal.tipo == QLatin1String("F"))
        return e.name.left(20);
    return e.dni;
}

} // namespace

ExtractResult FingerprintTransfer::extract(const FingerTerminal &terminal, const TransferEmployee &employee,
                                           bool hasPrints)
{
    if (terminal.com == QLatin1String("ZK"))
        return extractZk(terminal, employee, hasPrints);
    if (terminal.com == QLatin1String("QN"))
        return extractQn(terminal, employee);
    // An unknown family gives an untouched result: not reached, no user, no log and no box.
    return {};
}

// On true the connection is open and the caller must disconnect it. On false the box has been
// shown and nothing is left open, so the caller just returns.
bool FingerprintTransfer::connectZk(const FingerTerminal &terminal, const QString &connectFailure, const QString &notTft)
{
    if (!m_zkem.CONNECT_NET(terminal.ip, kZkTerminalPort)) {
        msgStop(connectFailure, kImportant);
        return false;
    }
    if (!m_zkem.ISTFTMACHINE(terminal.number())) {
        msgStop(notTft, QStringLiteral("Importante"));
        m_zkem.DISCONNECT();
        return false;
    }
    return true;
}

ExtractResult FingerprintTransfer::extractZk(const FingerTerminal &terminal, const TransferEmployee &employee,
                                             bool hasPrints)
{
    ExtractResult result;
    const QString question = hasPrints ? QStringLiteral("¿Desea extraer huellas del usuario ") + employee.code +
                                             QStringLiteral(" y reemplazar las existentes?")
                                       : QStringLiteral("¿Desea extraer huellas del usuario ") + employee.code +
                                             QStringLiteral("?");
    // Asked before connecting, so a refusal never touches the terminal.
    if (!msgYesNo(question, QStringLiteral("Aviso"))) {
        result.asked = true;
        return result;
    }
    if (!connectZk(terminal, QStringLiteral("Fallo de Conexion "), QStringLiteral("Equipo no Compatible con el Sistema")))
        return result;
    const int machine = terminal.number();
    const QString user = terminalUser(employee.code);
    // The device stays disabled until the shared ending of this method; each branch below must run
    // down to it, or the terminal would remain blocked for its users.
    m_zkem.ENABLEDEVICE(machine, false);
    // Enabling doubles as the existence test: a refusal is taken to mean that the terminal does
    // not hold the user.
    if (!m_zkem.SSR_ENABLEUSER(machine, user, true)) {
        result.clearFields = true;
        result.log << notFoundLine(employee);
        msgStop(notFoundLine(employee), kErrorTitle);
    } else {
        result.reached = true;
        result.userFound = true;
        QString name, password;
        int privilege = 0;
        bool enabled = true;
        if (m_zkem.SSR_GETUSERINFO(machine, user, name, password, privilege, enabled)) {
            TerminalUserData data;
            data.id = employee.code;
            data.name = name;
            // Card number 0 counts as no card: data.card stays empty and the stored card is left
            // alone further down.
            const qint64 card = m_zkem.CardNumber(0);
            if (card != 0)
                data.card = QString::number(card);
            data.administrator = privilege != 0;
            result.user = data;
            // Whatever slot the template came from, it is stored as finger "15", the slot sendZk
            // writes to.
            const std::optional<QString> text = readZkTemplate(machine, user);
            const bool stored = text && m_store.storeTemplate({employee.code, employee.dni, QStringLiteral("15"),
                                                               *text, QStringLiteral("ZK")});
            if (stored)
                result.templatesRead = 1;
            // The card is written only after the template was stored, and having no card counts as
            // success. If the template is stored but the card is refused, templatesRead is 1,
            // storeFailed is true and the run is told as failed.
            const bool cardStored = stored && (data.card.isEmpty() || m_store.setCard(employee.code, data.card));
            // Stays false when no template could be read, since then nothing was refused by the
            // store.
            result.storeFailed = text && !cardStored;
            if (cardStored) {
                result.log << extractedLine(employee);
                msgInfo(QStringLiteral("Se han extraido con exito las Huellas"), QStringLiteral("Aviso"));
            } else {
                // The user data set above is taken back, so a failed run hands none to the form.
                result.clearFields = true;
                result.user.reset();
                result.log << notExtractedLine(employee);
                msgStop(notExtractedLine(employee), kErrorTitle);
            }
        }
    }
    m_zkem.ENABLEDEVICE(machine, true);
    m_zkem.REFRESHDATA(machine);
    m_zkem.DISCONNECT();
    return result;
}

std::optional<QString> FingerprintTransfer::readZkTemplate(int machine, const QString &user)
{
    // The template the forms send and enrol sits in slot 15; a finger enrolled at the
    // terminal itself sits in its own index, 0 to 9.
    QString text;
    int length = 0;
    if (m_zkem.SSR_GETUSERTMPSTR(machine, user, 15, text, length))
        return text;
    // Fingers are tried in ascending order and the first one that can be read wins; the others are
    // not looked at.
    for (int finger = 0; finger <= 9; ++finger)
        if (m_zkem.SSR_GETUSERTMPSTR(machine, user, finger, text, length))
            return text;
    return std::nullopt;
}

ExtractResult FingerprintTransfer::extractQn(const FingerTerminal &terminal, const TransferEmployee &employee)
{
    ExtractResult result;
    // The QN calls report success as 1, so their results are compared with 1 rather than used as
    // booleans.
    if (m_tqw.CONNECTNET(terminal.number(), terminal.ip, kQnTerminalPort, 500, 0, 0) != 1) {
        msgStop(QStringLiteral("Fallo de Conexion "), kImportant);
        return result;
    }
    m_tqw.ENABLEDEVICE(0);
    result.reached = true;
    // QN terminals know users by number, so the code "00000123" becomes 123.
    const int number = employee.code.trimmed().toInt();
    // The user is on the terminal when any of his slots can be read or the user list
    // names him: a user whose first finger was deleted still has the others.
    QList<std::pair<int, QString>> templates;
    // All slots are read before anything is stored. The list ends up in ascending slot order,
    // which the storing loop below depends on.
    for (int slot = 0; slot <= 9; ++slot) {
        int privilege = 0;
        QString text;
        if (m_tqw.GETENROLLDATAWITHSTRING(number, slot, privilege, text) == 1)
            templates.append({slot, text});
    }
    bool found = !templates.isEmpty();
    // The user list is walked only when no template was found. READALLUSERID has to come first to
    // load it; GETALLUSERID then steps through the entries until the number matches or none is
    // left.
    if (!found && m_tqw.READALLUSERID() == 1) {
        int enrol = 0, backup = 0, privilege = 0, enabled = 0;
        while (!found && m_tqw.GETALLUSERID(enrol, backup, privilege, enabled) == 1)
            found = enrol == number;
    }
    if (!found) {
        result.clearFields = true;
        result.log << notFoundLine(employee);
        msgStop(notFoundLine(employee), kErrorTitle);
    } else {
        result.userFound = true;
        TerminalUserData data;
        data.id = employee.code;
        QString name;
        if (m_tqw.GETUSERNAME(number, name) == 1) {
            data.name = name;
            // sendQn treats "0" as no card.
            data.card = QStringLiteral("0");
        }
        result.user = data;
        // Index of the next template not yet handled, moved along with the slot loop. With
        // templates from slots 2 and 5, slots 0 and 1 do not match, slot 2 takes entry 0 and slot
        // 5 takes entry 1. The log gets ten lines in any case, one for each slot.
        int next = 0;
        bool refused = false;
        for (int slot = 0; slot <= 9; ++slot) {
            const bool read = next < templates.size() && templates.at(next).first == slot;
            const bool stored = read && m_store.storeTemplate({employee.code, employee.dni, QString::number(slot),
                                                               templates.at(next).second, QStringLiteral("QN")});
            if (read)
                ++next;
            // Once set it stays set, but the remaining slots are still tried.
            refused = refused || (read && !stored);
            result.storeFailed = refused;
            if (stored)
                ++result.templatesRead;
            result.log << (stored ? extractedLine(employee) : notExtractedLine(employee));
        }
        // One refusal spoils the run: with two templates read and one refused, templatesRead is 1,
        // yet the failure box appears. The template that was accepted stays in the store.
        if (result.templatesRead > 0 && !refused) {
            msgInfo(QStringLiteral("Se han extraido con exito las Huellas"), QStringLiteral("Aviso"));
        } else {
            result.clearFields = true;
            result.user.reset();
            msgStop(notExtractedLine(employee), kErrorTitle);
        }
    }
    m_tqw.ENABLEDEVICE(1);
    m_tqw.DISCONNECT();
    return result;
}

void FingerprintTransfer::send(const FingerTerminal &terminal, const TransferEmployee &employee,
                               const SendOptions &options, SendTally &tally)
{
    sendMany(terminal, {employee}, options, tally);
}

// Only the log is reset here; stored, failed and reached carry over from earlier terminals, so a
// caller who wants separate counts must pass a fresh tally.
void FingerprintTransfer::sendMany(const FingerTerminal &terminal, const QList<TransferEmployee> &employees,
                                   const SendOptions &options, SendTally &tally)
{
    tally.log.clear();
    // Without a family there is no way to choose the calls, so the operator is told to test the
    // terminal again.
    if (terminal.com.trimmed().isEmpty()) {
        msgStop(QStringLiteral("Vuelva a Testear el Reloj ") + terminal.nombre, QStringLiteral("Importante"));
        return;
    }
    const QString connectFailure = options.pushTexts ? QStringLiteral("Fallo de Conexion con el Reloj")
                                                     : QStringLiteral("Fallo de Conexion del Reloj ") + terminal.nombre;
    const QString notTft = options.pushTexts ? QStringLiteral("Equipo no Compatible con el Sistema")
                                             : QStringLiteral("Equipo ") + terminal.nombre +
                                                   QStringLiteral(" no Compatible con el Sistema");
    const int machine = terminal.number();
    if (terminal.com == QLatin1String("ZK")) {
        // A refused connection leaves the counts as they were; the operator knows of it from the
        // box alone.
        if (!connectZk(terminal, connectFailure, notTft))
            return;
        m_zkem.ENABLEDEVICE(machine, false);
        for (const TransferEmployee &e : employees)
            sendZk(terminal, e, options, tally);
        m_zkem.REFRESHDATA(machine);
        m_zkem.ENABLEDEVICE(machine, true);
        m_zkem.REFRESHDATA(machine);
        m_zkem.DISCONNECT();
    } else if (terminal.com == QLatin1String("QN")) {
        if (m_tqw.CONNECTNET(machine, terminal.ip, kQnTerminalPort, 500, 0, 0) != 1) {
            msgStop(connectFailure, kImportant);
            return;
        }
        m_tqw.ENABLEDEVICE(0);
        tally.reached = true;
        // sendQn only ever sets this to true, so one accepted write among all the employees is
        // enough to trigger the commit.
        bool wrote = false;
        for (const TransferEmployee &e : employees)
            sendQn(terminal, e, options, tally, wrote);
        // One commit for the session's writes.
        if (wrote)
            m_tqw.SAVEENROLLDATA();
        m_tqw.ENABLEDEVICE(1);
        m_tqw.DISCONNECT();
    }
}

// Runs inside the session sendMany has opened and adds exactly one to either stored or failed for
// the employee.
void FingerprintTransfer::sendZk(const FingerTerminal &terminal, const TransferEmployee &employee,
                                 const SendOptions &options, SendTally &tally)
{
    const int machine = terminal.number();
    const QString user = terminalUser(employee.code);
    const QList<FingerRow> rows = m_store.rows(employee.code, QStringLiteral("ZK"));
    // Only the first stored ZK row is sent, as one template goes to the terminal for each user.
    const QString templateText = rows.isEmpty() ? QString() : rows.first().text.trimmed();
    // Leaves before any call to the terminal, so no user without a print is created there.
    if (templateText.isEmpty()) {
        ++tally.failed;
        tally.log << (options.pushTexts ? QStringLiteral("No se existe el Usuario: %1 - Dni: %2 en la Base de Datos - "
                                                         "reloj Serie ZK %3")
                                              .arg(employee.code, employee.dni)
                                              .arg(machine)
                                        : notStoredLine(user, employee.dni, QStringLiteral("ZK"), machine));
        return;
    }
    tally.reached = true;
    // Has to precede SSR_SETUSERINFO: the card number is held by the connection object and written
    // together with the user record.
    if (options.sendCard)
        m_zkem.SETSTRCARDNUMBER(employee.card.trimmed());
    // The record goes first because the template belongs to it; if the record is refused, the &&
    // skips the template and the employee counts as failed.
    const bool ok = m_zkem.SSR_SETUSERINFO(machine, user, userName(terminal, employee, options), QString(), 0,
                                           employee.enabled) &&
                    m_zkem.SSR_SETUSERTMPSTR(machine, user, 15, templateText);
    if (ok) {
        ++tally.stored;
        tally.log << storedLine(user, employee.dni, QStringLiteral("ZK"), machine);
    } else {
        ++tally.failed;
        tally.log << notStoredLine(user, employee.dni, QStringLiteral("ZK"), machine);
    }
}

// Counts slots, not employees: three accepted templates add 3 to stored, where sendZk would add 1.
// Must run inside an open QN session.
void FingerprintTransfer::sendQn(const FingerTerminal &terminal, const TransferEmployee &employee,
                                 const SendOptions &options, SendTally &tally, bool &wrote)
{
    const int machine = terminal.number();
    const int number = employee.code.trimmed().toInt();
    const QString name = userName(terminal, employee, options);
    const QList<FingerRow> rows = m_store.rows(employee.code, QStringLiteral("QN"), employee.dni);
    // Having no templates counts as one failure but does not return, so the card below can still
    // be sent.
    if (rows.isEmpty()) {
        ++tally.failed;
        tally.log << QStringLiteral("No se pudo almacenar en el reloj Serie QN %1 %2 %3")
                         .arg(machine)
                         .arg(terminalUser(employee.code), employee.dni);
    }
    for (const FingerRow &row : rows) {
        const int slot = row.finger.toInt();
        int result = m_tqw.PUTENROLLDATAWITHSTRING(number, slot, 0, row.text);
        // -12 is the answer for a slot the terminal already holds. It is deleted and written once
        // more; without the option the terminal keeps what it has.
        if (result == -12 && options.rewriteStored) {
            m_tqw.DELETEENROLLDATA(number, slot);
            result = m_tqw.PUTENROLLDATAWITHSTRING(number, slot, 0, row.text);
        }
        // A slot still held counts as stored, but it gets no log line and does not call for a
        // commit, since nothing was written.
        if (result == -12) {
            ++tally.stored;
        } else if (result == 1) {
            // The name is set only after an accepted write, so a user whose slots were all held
            // already keeps the name on the terminal.
            wrote = true;
            m_tqw.SETUSERNAME(number, name);
            if (options.enableSlots)
                m_tqw.ENABLEUSER(number, slot, employee.enabled ? 1 : 0);
            ++tally.stored;
            tally.log << storedLine(employee.code, employee.dni, QStringLiteral("QN"), machine);
        } else {
            ++tally.failed;
            tally.log << notStoredLine(employee.code, employee.dni, QStringLiteral("QN"), machine);
        }
    }
    // The card travels as enrolment data in a slot of its own, under the same rewrite rule as the
    // fingers. An empty card or "0" means there is none.
    if (options.sendCard && !employee.card.trimmed().isEmpty() && employee.card.trimmed() != QLatin1String("0")) {
        int result = m_tqw.PUTENROLLDATAWITHSTRING(number, kCardSlot, 0, employee.card.trimmed());
        if (result == -12 && options.rewriteStored) {
            m_tqw.DELETEENROLLDATA(number, kCardSlot);
            result = m_tqw.PUTENROLLDATAWITHSTRING(number, kCardSlot, 0, employee.card.trimmed());
        }
        // An accepted card is not counted as stored, while a refused one counts as failed. One
        // stored template with a refused card gives stored 1 and failed 1, which tellSendResult
        // reports as a partial success.
        if (result == 1) {
            wrote = true;
            if (options.enableSlots)
                m_tqw.ENABLEUSER(number, kCardSlot, employee.enabled ? 1 : 0);
        } else if (result != -12) {
            ++tally.failed;
            tally.log << QStringLiteral("Tarjeta : ") + notStoredLine(employee.code, employee.dni, QStringLiteral("QN"), machine);
        }
    }
}

// With both counts at 0 no box appears, for instance when the connection failed and was told at
// once.
void FingerprintTransfer::tellSendResult(const SendTally &tally)
{
    if (tally.stored > 0 && tally.failed > 0)
        msgInfo(QStringLiteral("Se han trasladado con exito el Usuario y las Huellas, pero es probable \r\n que "
                               "algunas huellas no se Ingresaron Correctamente"),
                QStringLiteral("Aviso"));
    else if (tally.stored > 0)
        msgInfo(QStringLiteral("Se han trasladado con exito el Usuario y las Huellas"), QStringLiteral("Aviso"));
    else if (tally.failed > 0)
        msgInfo(QStringLiteral("Error al trasladar el Usuario y las Huellas"), QStringLiteral("Aviso"));
}

// The whole text is built in memory, in the local 8-bit encoding, and written in one go. A failure
// is shown here, so the caller need not tell it again.
bool FingerprintTransfer::writeLog(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += (line + QStringLiteral("\r\n")).toLocal8Bit();
    QString why;
    if (writeFileWhole(QDir::current().filePath(fileName), bytes, &why))
        return true;
    msgStop(fileWriteFailure(fileName, why));
    return false;
}

} // namespace velmor

// Extraction and sending of one employee's templates against emulated terminals of both
// families, with the template rows in the suite's database.

#include "FingerprintFixture.h"

#include "operators/StaffVisibility.h"

#include <QDir>
#include <QFile>

using namespace velmor;
using namespace velmor::test;

namespace {

// Decodes the base64 text that the ZK object and the database carry into the raw bytes the
// emulator's store holds, so both sides can be compared.
zk::Bytes bytesOf(const QString &base64)
{
    const QByteArray b = QByteArray::fromBase64(base64.toLatin1());
    return zk::Bytes(b.begin(), b.end());
}

class FingerprintTransferTest : public FingerprintFixture {
protected:
    // Builds a new transfer for each call over the fixture's zkem, tqw and store. What one step
    // hands to the next therefore goes through those objects, the database or the caller's tally.
    FingerprintTransfer transfer() { return FingerprintTransfer(zkem, tqw, *store); }

    // The terminal argument is an index into zk, so 0 is the terminal of terminalRow(1). The
    // template goes to slot 15 under the sn that addUser returns; an empty text leaves a user who
    // has no template, and a card of 0 means he has none.
    void putZkUser(int terminal, const TransferEmployee &e, const QString &templateText, std::uint32_t card)
    {
        zk[terminal].withStore([&](zk::ZkTerminalStore &s) {
            const auto sn = s.addUser(terminalUser(e.code).toStdString(), "EN RELOJ", card);
            if (!templateText.isEmpty())
                s.putTemplate({sn, 15, 1, bytesOf(templateText)});
        });
    }

    // Gives nullopt both for an unknown user and for an empty slot 15. A test that compares two
    // terminals asserts first that the source has a value, since two nullopts would compare equal.
    std::optional<zk::Bytes> zkTemplateOn(int terminal, const QString &code)
    {
        // The return type is spelled out because the lambda returns both nullopt and an optional,
        // which deduction would reject. The bytes are copied before the callback ends, so no
        // pointer into the store gets out.
        return zk[terminal].withStore([&](zk::ZkTerminalStore &s) -> std::optional<zk::Bytes> {
            const zk::UserEntry *u = s.userById(terminalUser(code).toStdString());
            if (!u)
                return std::nullopt;
            const zk::TemplateEntry *t = s.templateOf(u->sn, 15);
            return t ? std::optional(t->data) : std::nullopt;
        });
    }

    std::string zkNameOn(int terminal, const QString &code)
    {
        return zk[terminal].withStore([&](zk::ZkTerminalStore &s) {
            const zk::UserEntry *u = s.userById(terminalUser(code).toStdString());
            return u ? u->name : std::string("<none>");
        });
    }

    // Writes over its own connection and leaves the fixture's tqw untouched. Each slot gets the
    // seed slot + 1, so slot 3 holds qnTemplate(4) and a template put under the wrong finger
    // shows. A failed ASSERT leaves only this helper; the calling test goes on.
    void putQnTemplates(int terminal, int enrolNumber, const QList<int> &fingers)
    {
        TONDRASIL writer;
        ASSERT_EQ(writer.CONNECTNET(11 + terminal, qnAddress[terminal], kQnTerminalPort, 500, 0, 0), 1);
        for (int slot : fingers)
            ASSERT_EQ(writer.PUTENROLLDATAWITHSTRING(enrolNumber, slot, 0, qnTemplate(slot + 1)), 1);
        writer.SETUSERNAME(enrolNumber, QStringLiteral("QWNAME"));
        writer.SAVEENROLLDATA();
        writer.DISCONNECT();
    }

    // The server refuses every write of `event` ("INSERT", "UPDATE") on `table` while the
    // guard lives.
    struct RefusedWrites {
        TestDatabase &db;
        QStringList names;
        // The trigger names come from the table and the event, such as hphuella_refuse_insert. The
        // signal in a BEFORE trigger makes the statement fail on the server, so the code under
        // test meets a real database error while reads and deletes still work.
        RefusedWrites(TestDatabase &database, const QString &table, const QStringList &events) : db(database)
        {
            for (const QString &event : events) {
                names << table + "_refuse_" + event.toLower();
                db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW"
                                       " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'")
                            .arg(names.last(), event, table));
            }
        }
        // Dropping the triggers lets later steps write to the table again and frees the names for
        // another guard on it.
        ~RefusedWrites()
        {
            for (const QString &name : names)
                db.exec("DROP TRIGGER IF EXISTS " + name);
        }
    };

    // An existing user is looked up first, so a second finger lands under the same sn instead of
    // adding the user twice. This is how one employee gets both finger 0 and slot 15.
    void putZkFinger(int terminal, const TransferEmployee &e, int finger, const QString &templateText)
    {
        zk[terminal].withStore([&](zk::ZkTerminalStore &s) {
            const zk::UserEntry *u = s.userById(terminalUser(e.code).toStdString());
            const auto sn = u ? u->sn : s.addUser(terminalUser(e.code).toStdString(), "EN RELOJ", 0);
            s.putTemplate({sn, static_cast<std::uint8_t>(finger), 1, bytesOf(templateText)});
        });
    }

    // Reads back over a separate connection. The two marker texts keep a failed connection apart
    // from an empty slot, and neither can be mistaken for hex text.
    QString qnTemplateOn(int terminal, int enrolNumber, int slot)
    {
        TONDRASIL reader;
        if (reader.CONNECTNET(11 + terminal, qnAddress[terminal], kQnTerminalPort, 500, 0, 0) != 1)
            return QStringLiteral("<no connection>");
        QString text;
        int privilege = 0;
        const int result = reader.GETENROLLDATAWITHSTRING(enrolNumber, slot, privilege, text);
        reader.DISCONNECT();
        return result == 1 ? text : QStringLiteral("<none>");
    }
};

} // namespace

TEST_F(FingerprintTransferTest, ZkTemplatesGoFromOneTerminalThroughTheDatabaseToAnother)
{
    const TransferEmployee a = employee(1), b = employee(2);
    // The two employees differ on purpose: the first has a card and a 600-byte template, the
    // second no card and 1400 bytes, so the card rule and a longer template are both covered.
    putZkUser(0, a, zkTemplate(1), 991);
    putZkUser(0, b, zkTemplate(2, 1400), 0);
    const FingerTerminal source = terminalRow(1);
    for (const TransferEmployee &e : {a, b}) {
        const ExtractResult r = transfer().extract(source, e, false);
        EXPECT_TRUE(r.userFound);
        EXPECT_EQ(r.templatesRead, 1);
        ASSERT_TRUE(r.user);
        EXPECT_EQ(r.user->id, e.code);
        EXPECT_EQ(r.user->name, "EN RELOJ");
        EXPECT_EQ(r.log, QStringList{"Se pudo extraer Huellas del Usuario: " + e.code + " Dni: " + e.dni});
    }
    EXPECT_TRUE(boxes.has("¿Desea extraer huellas del usuario 00000101?"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella WHERE ndedo='15' AND zfcom='ZK'"), 2);
    // The card the terminal reported replaces the stored one; no card leaves it.
    EXPECT_EQ(scalar("SELECT rfnumero FROM personal WHERE codperson='00000101'"), "991");
    // Employee 2 came with card 0, so the 700002 from the fixture must still be there.
    EXPECT_EQ(scalar("SELECT rfnumero FROM personal WHERE codperson='00000202'"), b.card);
    // The extraction closes the connection itself; the next transfer uses the same zkem for
    // another terminal.
    EXPECT_FALSE(zkem.isConnected());

    SendTally tally;
    for (const TransferEmployee &e : {a, b})
        transfer().send(terminalRow(2), e, SendOptions{}, tally);
    // One tally serves both sends. The counters add up to 2, but the log is started anew by each
    // send, so only the line for user 202 is left.
    EXPECT_EQ(tally.stored, 2);
    EXPECT_EQ(tally.failed, 0);
    EXPECT_EQ(tally.log, QStringList{"Se almaceno el Usuario: 202 - Dni: " + b.dni + " en el reloj Serie ZK 2"});
    for (const TransferEmployee &e : {a, b}) {
        const auto original = zkTemplateOn(0, e.code);
        ASSERT_TRUE(original);
        // Compares raw bytes of the two terminals, which proves the template survived base64, the
        // database row and the second upload unchanged.
        EXPECT_EQ(zkTemplateOn(1, e.code), original) << e.code.toStdString();
    }
    // Terminal 2 names its users by DNI; terminal 1 by the name cut to 20 characters.
    EXPECT_EQ(zkNameOn(1, a.code), a.dni.toStdString());
    // This user already exists on terminal 1 as "EN RELOJ", so the send must also rename him. The
    // first 20 characters give "EMPLEADO NUMERO 2 CO".
    transfer().send(terminalRow(1), b, SendOptions{}, tally);
    EXPECT_EQ(zkNameOn(0, b.code), b.name.left(20).toStdString());
}

TEST_F(FingerprintTransferTest, ZkExtractionOfMissingUserOrTemplate)
{
    struct Case {
        const char *what;
        bool onTerminal;
        QString expectedText;
    };
    const TransferEmployee e = employee(3);
    // The order matters: the first case needs a terminal without the user, and the second adds him
    // and leaves him there for the question below.
    const Case cases[] = {
        {"not on the terminal", false, "No se encontro al Usuario: 00000303 Dni: " + e.dni + " en el Reloj"},
        {"without a template", true, "No se pudo extraer Huellas del Usuario: 00000303 Dni: " + e.dni},
    };
    for (const Case &c : cases) {
        boxes.clear();
        if (c.onTerminal)
            putZkUser(0, e, QString(), 0);
        // With true as the last argument the question speaks of replacing the existing templates
        // and the result asks for the fields to be cleared, even when nothing could be read.
        const ExtractResult r = transfer().extract(terminalRow(1), e, true);
        EXPECT_TRUE(boxes.has("y reemplazar las existentes?")) << c.what;
        EXPECT_TRUE(r.clearFields) << c.what;
        EXPECT_EQ(r.templatesRead, 0) << c.what;
        EXPECT_EQ(r.log, QStringList{c.expectedText}) << c.what;
        ASSERT_FALSE(boxes.boxes().isEmpty());
        EXPECT_EQ(boxes.boxes().last().title, "Error al Extraer Huellas") << c.what;
        EXPECT_EQ(boxes.boxes().last().text, c.expectedText) << c.what;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella"), 0);

    // A no to the question leaves the terminal alone.
    boxes.answer(false);
    // The loop above has already connected, so the count is taken here and must not move once the
    // question is answered with no.
    const int connects = zk[0].requestCount(zk::cmd::CONNECT);
    EXPECT_TRUE(transfer().extract(terminalRow(1), e, false).asked);
    EXPECT_EQ(zk[0].requestCount(zk::cmd::CONNECT), connects);
}

TEST_F(FingerprintTransferTest, ZkExtractionTellsSuccessOnlyForWhatTheServerStored)
{
    struct Case {
        const char *what;
        QString table;
        QStringList events;
        int templateRows; // rows of the employee after the extraction
    };
    // The template is written apart from the card. When the card is refused, the template row
    // stays and templatesRead is 1, yet the extraction as a whole is still told as an error.
    const Case cases[] = {
        {"template refused", "hphuella", {"INSERT", "UPDATE"}, 0},
        {"card refused", "personal", {"UPDATE"}, 1},
    };
    const TransferEmployee e = employee(1);
    putZkUser(0, e, zkTemplate(5), 4242);
    for (const Case &c : cases) {
        boxes.clear();
        // Runs before the guard exists and removes the rows of the previous case, so the row count
        // below belongs to this case alone.
        db->exec("DELETE FROM hphuella");
        ExtractResult r;
        {
            // The guard ends with this block, so the triggers are gone before the results are
            // checked and before the next case creates its own.
            RefusedWrites refused(*db, c.table, c.events);
            r = transfer().extract(terminalRow(1), e, false);
        }
        EXPECT_TRUE(r.userFound) << c.what;
        EXPECT_EQ(r.templatesRead, c.templateRows) << c.what;
        EXPECT_FALSE(boxes.has("Se han extraido con exito las Huellas")) << c.what;
        EXPECT_EQ(r.log, QStringList{"No se pudo extraer Huellas del Usuario: " + e.code + " Dni: " + e.dni}) << c.what;
        ASSERT_FALSE(boxes.boxes().isEmpty()) << c.what;
        EXPECT_EQ(boxes.boxes().last().title, "Error al Extraer Huellas") << c.what;
        EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella WHERE codperson='" + e.code + "'"), c.templateRows) << c.what;
        // The terminal reports card 4242, but in neither case may it replace the stored 700001:
        // the first stops at the template, the second has the card update refused.
        EXPECT_EQ(scalar("SELECT rfnumero FROM personal WHERE codperson='" + e.code + "'"), e.card) << c.what;
        EXPECT_FALSE(zkem.isConnected()) << c.what;
    }
}

TEST_F(FingerprintTransferTest, QnExtractionTellsSuccessOnlyForWhatTheServerStored)
{
    const TransferEmployee e = employee(1);
    // Only slots 2 and 6 hold templates, yet ten failure lines are expected below: the log has a
    // line for a slot that could not be stored as well as for one with nothing to read.
    putQnTemplates(0, 101, {2, 6});
    ExtractResult r;
    {
        RefusedWrites refused(*db, "hphuella", {"INSERT", "UPDATE"});
        r = transfer().extract(terminalRow(11), e, false);
    }
    EXPECT_TRUE(r.userFound);
    EXPECT_EQ(r.templatesRead, 0);
    EXPECT_EQ(r.log.count("Se pudo extraer Huellas del Usuario: 00000101 Dni: " + e.dni), 0);
    EXPECT_EQ(r.log.count("No se pudo extraer Huellas del Usuario: 00000101 Dni: " + e.dni), 10);
    EXPECT_FALSE(boxes.has("Se han extraido con exito las Huellas"));
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.boxes().last().title, "Error al Extraer Huellas");
}

TEST_F(FingerprintTransferTest, AFingerEnrolledAtTheTerminalIsExtractedAndSent)
{
    // The terminal's own enrolment keeps a template under the finger's index; slot 15,
    // when the user has it, is still the one taken.
    const TransferEmployee a = employee(1), b = employee(2);
    putZkFinger(0, a, 3, zkTemplate(31));
    putZkFinger(0, b, 0, zkTemplate(40));
    putZkFinger(0, b, 15, zkTemplate(41));
    // Employee 1 has only finger 3, so seed 31 is expected. Employee 2 has finger 0 with seed 40
    // and slot 15 with seed 41, so 41 shows that slot 15 wins over a lower index. Both end up in
    // the database as ndedo 15.
    for (const auto &[e, expected] : {std::pair{a, zkTemplate(31)}, std::pair{b, zkTemplate(41)}}) {
        boxes.clear();
        const ExtractResult r = transfer().extract(terminalRow(1), e, false);
        EXPECT_EQ(r.templatesRead, 1) << e.code.toStdString();
        EXPECT_TRUE(boxes.has("Se han extraido con exito las Huellas")) << e.code.toStdString();
        EXPECT_EQ(scalar("SELECT hstring FROM hphuella WHERE codperson='" + e.code + "' AND ndedo='15' AND zfcom='ZK'"),
                  expected)
            << e.code.toStdString();
    }
    SendTally tally;
    transfer().send(terminalRow(2), a, SendOptions{}, tally);
    EXPECT_EQ(tally.stored, 1);
    // The template was read from finger 3 but is stored as 15, so the second terminal receives it
    // in slot 15, where zkTemplateOn looks.
    EXPECT_EQ(zkTemplateOn(1, a.code), bytesOf(zkTemplate(31)));
}

TEST_F(FingerprintTransferTest, QnTemplatesOfAUserWithoutSlotZeroAreExtractedAndSent)
{
    const TransferEmployee e = employee(1);
    // Enrol number 101 is code 00000101 without its leading zeros. Slot 0 stays empty, so an
    // extraction that took slot 0 as proof of the user would miss him.
    putQnTemplates(0, 101, {3, 5});
    const ExtractResult r = transfer().extract(terminalRow(11), e, false);
    EXPECT_TRUE(r.userFound);
    EXPECT_EQ(r.templatesRead, 2);
    ASSERT_TRUE(r.user);
    EXPECT_EQ(r.user->name, "QWNAME");
    EXPECT_TRUE(boxes.has("Se han extraido con exito las Huellas"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella WHERE zfcom='QN' AND ndedo IN ('3','5')"), 2);
    EXPECT_EQ(r.log.count("Se pudo extraer Huellas del Usuario: 00000101 Dni: " + e.dni), 2);

    // Taken just before the send, so the difference counts only the commits that this send makes
    // for its two templates.
    const int savesBefore = qn[1].withModel([](qwterm::TerminalModel &m) { return m.saves; });
    SendTally tally;
    transfer().send(terminalRow(12), e, SendOptions{}, tally);
    EXPECT_EQ(tally.stored, 2);
    EXPECT_EQ(tally.log.count("Se almaceno el Usuario: 00000101 - Dni: " + e.dni + " en el reloj Serie QN 12"), 2);
    // One commit for the terminal's writes.
    EXPECT_EQ(qn[1].withModel([](qwterm::TerminalModel &m) { return m.saves; }), savesBefore + 1);
    for (int slot : {3, 5})
        EXPECT_EQ(qnTemplateOn(1, 101, slot), qnTemplateOn(0, 101, slot)) << slot;
    // The send writes only the slots that have a row; it must not fill slot 0.
    EXPECT_EQ(qnTemplateOn(1, 101, 0), "<none>");

    // A second send finds the templates there and counts them as stored.
    transfer().send(terminalRow(12), e, SendOptions{}, tally);
    EXPECT_EQ(tally.stored, 4);
    EXPECT_EQ(tally.failed, 0);
}

TEST_F(FingerprintTransferTest, QnUserUnknownToTheTerminal)
{
    const TransferEmployee e = employee(2);
    // Nothing was put on this terminal for employee 2. It answers, so the outcome is a user not
    // found and not a failed connection.
    const ExtractResult r = transfer().extract(terminalRow(11), e, false);
    EXPECT_FALSE(r.userFound);
    EXPECT_TRUE(boxes.has("No se encontro al Usuario: 00000202 Dni: " + e.dni + " en el Reloj"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella"), 0);
}

TEST_F(FingerprintTransferTest, UnreachableTerminalWritesNothing)
{
    const TransferEmployee e = employee(1);
    // Nothing listens at terminal 9, so the shorter timeout keeps the two failing connections from
    // slowing the suite.
    zkem.setTimeout(300);
    const ExtractResult r = transfer().extract(terminalRow(9), e, false);
    EXPECT_FALSE(r.reached);
    EXPECT_TRUE(r.log.isEmpty());
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.boxes().last().text, "Fallo de Conexion ");
    EXPECT_EQ(boxes.boxes().last().title, "Importante ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM hphuella"), 0);

    SendTally tally;
    transfer().send(terminalRow(9), e, SendOptions{}, tally);
    EXPECT_TRUE(boxes.has("Fallo de Conexion del Reloj LEJANO"));
    // A terminal that was not reached adds to neither counter; only the reached flag and the box
    // tell of it.
    EXPECT_EQ(tally.stored + tally.failed, 0);
    EXPECT_FALSE(tally.reached);
}

TEST_F(FingerprintTransferTest, PartialSendingKeepsTheLastTerminalsLinesAndTellsIt)
{
    const TransferEmployee e = employee(1);
    // The row is inserted directly as a ZK template, so the ZK terminal can be served while the QN
    // terminal finds nothing to send and counts one failure.
    db->exec("INSERT INTO hphuella (codperson, dniperson, ndedo, hstring, zfcom) VALUES ('00000101','" + e.dni +
             "','15','" + zkTemplate(4) + "','ZK')");
    SendTally tally;
    transfer().send(terminalRow(1), e, SendOptions{}, tally);
    transfer().send(terminalRow(11), e, SendOptions{}, tally); // no QN rows
    EXPECT_EQ(tally.stored, 1);
    EXPECT_EQ(tally.failed, 1);
    // The counters keep both terminals, while the log holds just the last one's line.
    EXPECT_EQ(tally.log, QStringList{"No se pudo almacenar en el reloj Serie QN 11 101 " + e.dni});
    FingerprintTransfer::tellSendResult(tally);
    EXPECT_EQ(boxes.boxes().last().text, "Se han trasladado con exito el Usuario y las Huellas, pero es probable \r\n"
                                         " que algunas huellas no se Ingresaron Correctamente");

    struct Verdict {
        int stored, failed;
        const char *text;
    };
    // The text depends on the two counters alone: 1 and 1 above gave the partial text, 1 and 0
    // gives success, 0 and 2 gives the error.
    for (const Verdict &v : {Verdict{1, 0, "Se han trasladado con exito el Usuario y las Huellas"},
                             Verdict{0, 2, "Error al trasladar el Usuario y las Huellas"}}) {
        SendTally t;
        t.stored = v.stored;
        t.failed = v.failed;
        FingerprintTransfer::tellSendResult(t);
        EXPECT_EQ(boxes.boxes().last().text, v.text);
        EXPECT_EQ(boxes.boxes().last().title, "Aviso");
    }

    ASSERT_TRUE(FingerprintTransfer::writeLog(kRegisterLogName, {"uno", "dos"}));
    QFile file(QDir::current().filePath(kRegisterLogName));
    // Opened without text mode, so the line ends are compared as written: each line, the last
    // included, ends in CR LF.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "uno\r\ndos\r\n");
}

TEST_F(FingerprintTransferTest, StaffListCollapsesTemplateRowsAndObeysGrants)
{
    // Three template rows for one employee would turn a plain join into five rows for three
    // employees; the list must still have three.
    for (const char *finger : {"0", "1", "2"})
        db->exec(QStringLiteral("INSERT INTO hphuella (codperson, dniperson, ndedo, hstring, zfcom) VALUES"
                                " ('00000101','x','%1','t','QN')")
                     .arg(finger));
    // The first argument lets the operator see the whole staff, even with an empty list of grants.
    const auto everyone = store->staffRows(StaffVisibility(true, {}));
    ASSERT_TRUE(everyone);
    ASSERT_EQ(everyone->size(), 3);
    EXPECT_EQ(everyone->at(0).at(fingerstaff::Codigo), "00000101");
    EXPECT_EQ(everyone->at(0).at(fingerstaff::Huella), "OK");
    EXPECT_EQ(everyone->at(1).at(fingerstaff::Huella), "XX");
    EXPECT_EQ(everyone->at(0).at(fingerstaff::Tipo), "OBRERO");
    EXPECT_EQ(everyone->at(0).at(fingerstaff::Ingreso1), "--:-- ");
    // The staff are in E01, G01, O01. This grant differs in its first field only, so matching the
    // other two must not be enough.
    const auto nobody = store->staffRows(StaffVisibility(false, {Grant{"E99", "G01", "O01"}}));
    // An empty list is a valid answer and differs from no answer, so the value is asserted before
    // it is looked at.
    ASSERT_TRUE(nobody);
    EXPECT_TRUE(nobody->isEmpty());
}

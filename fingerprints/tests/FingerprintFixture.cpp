/*
 * Each test starts with emptied staff, template and terminal tables, four emulators on loopback
 * addresses and the objects the forms use. SetUp starts the emulators first, because the zfreloj
 * rows are built from the addresses they return, and creates the store last, on top of the modulo.
 * The static helpers compute employees and templates from a small number, so a test can rebuild an
 * expected value.
 */
#include "FingerprintFixture.h"

#include "LoopbackTerminal.h"
#include "QwTestTerminal.h"
#include "SchemaTables.h"

namespace velmor::test {

void FingerprintFixture::prepareDatabase(TestDatabase &db)
{
    for (const char *t : {"personal", "hphuella", "zfreloj", "gpgrupo", "gpopcion", "horario", "csystem"})
        createTable(db, QString::fromLatin1(t));
}

void FingerprintFixture::SetUp()
{
    DatabaseSuite::SetUp();
    // A skip raised in the base SetUp returns only from that function, so without this check the
    // inserts below would still run.
    if (IsSkipped())
        return;
    for (const char *t : {"personal", "hphuella", "zfreloj"})
        db->exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    qwtest::quickTimings();
    for (int i = 0; i < 2; ++i) {
        zkAddress[i] = startOnLoopback(zk[i]);
        ASSERT_FALSE(zkAddress[i].isEmpty());
        qwtest::usualTerminal(qn[i], 11 + i);
        qwterm::Emulator &e = qn[i];
        qnAddress[i] = startOnLoopback([&e](const std::string &a) { return e.listenTcp(kQnTerminalPort, a) != 0; });
        ASSERT_FALSE(qnAddress[i].isEmpty());
    }
    const QString silent = silentLoopbackAddress();
    db->exec(QStringLiteral("INSERT INTO zfreloj (zfnumero, zfnombre, zftipo, zfip, zfcom) VALUES"
                            " ('001','PUERTA','F','%1','ZK'), ('002','ALMACEN','D','%2','ZK'),"
                            " ('011','COMEDOR','F','%3','QN'), ('012','PATIO','D','%4','QN'),"
                            " ('009','LEJANO','F','%5','ZK')")
                 .arg(zkAddress[0], zkAddress[1], qnAddress[0], qnAddress[1], silent));
    for (int n = 1; n <= 3; ++n) {
        const TransferEmployee e = employee(n);
        db->exec(QStringLiteral("INSERT INTO personal (codperson, nomperson, dniperson, gpempresa, gpgrupo, gpopcional,"
                                " activo, rfnumero, tipotrab) VALUES ('%1','%2','%3','E01','G01','O01','S','%4','O')")
                     .arg(e.code, e.name, e.dni, e.card));
    }
    modulo = std::make_unique<TModulo>();
    store = std::make_unique<FingerprintStore>(*modulo);
    zkem.setTimeout(1500);
}

void FingerprintFixture::TearDown()
{
    // The store was built on *modulo, so it is released first.
    store.reset();
    modulo.reset();
}

FingerTerminal FingerprintFixture::terminalRow(int number)
{
    return store->terminal(number).value_or(FingerTerminal{});
}

TransferEmployee FingerprintFixture::employee(int n)
{
    TransferEmployee e;
    // Pads to eight digits: employee(2) gives 202 and so "00000202".
    e.code = QStringLiteral("%1").arg(n * 101, 8, 10, QLatin1Char('0'));
    e.dni = QStringLiteral("4000000%1").arg(n);
    e.name = QStringLiteral("EMPLEADO NUMERO %1 CON NOMBRE LARGO").arg(n);
    e.card = QString::number(700000 + n);
    return e;
}

QString FingerprintFixture::zkTemplate(int seed, int size)
{
    QByteArray bytes(size, '\0');
    // zkTemplate(1) begins 1, 14, 27; another seed shifts each byte, so mixed-up templates compare
    // unequal.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + seed) & 0xFF);
    return QString::fromLatin1(bytes.toBase64());
}

QString FingerprintFixture::qnTemplate(int seed)
{
    QStringList bytes;
    // Two hex digits per byte, joined by spaces: qnTemplate(3) begins "03 0a 11".
    for (int i = 0; i < 1608; ++i)
        bytes << QStringLiteral("%1").arg((i * 7 + seed) & 0xFF, 2, 16, QLatin1Char('0'));
    return bytes.join(' ');
}

} // namespace velmor::test

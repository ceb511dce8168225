#pragma once
// A database with the staff and fingerprint tables, two emulated terminals of each family
// and the terminal objects the forms hold.

#include "DatabaseSuite.h"
#include "FingerprintStore.h"
#include "FingerprintTransfer.h"
#include "TCZKEM.h"
#include "TONDRASIL.h"
#include "db/TModulo.h"
#include "qwterm/Emulator.h"
#include "zkwire/ZkTerminalServer.h"

#include <memory>

namespace velmor::test {

class FingerprintFixture : public DatabaseSuite<FingerprintFixture> {
public:
    static constexpr const char *kPrefix = "finger";
    static void prepareDatabase(TestDatabase &db);

protected:
    void SetUp() override;
    void TearDown() override;

    // Terminal numbers: 1 and 2 ZK, 11 and 12 QN, 9 a ZK number where nothing listens.
    QString zkAddress[2];
    QString qnAddress[2];
    zk::ZkTerminalServer zk[2];
    qwterm::Emulator qn[2];

    std::unique_ptr<TModulo> modulo;
    std::unique_ptr<FingerprintStore> store;
    TCZKEM zkem;
    TONDRASIL tqw;

    FingerTerminal terminalRow(int number);
    QString scalar(const QString &sql) { return db->scalar(sql).toString(); }
    int count(const QString &sql) { return db->scalar(sql).toInt(); }
    static TransferEmployee employee(int n);
    // A template of `size` bytes as the ZK object carries it (base64).
    static QString zkTemplate(int seed, int size = 600);
    // A QW template record as hex text.
    static QString qnTemplate(int seed);
};

} // namespace velmor::test

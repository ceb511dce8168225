// Writes the seed corpus of every fuzz target (fuzz_seed_corpus FOLDER): the valid inputs
// the test suites use, made by the same encoders and writers, one file per seed under
// FOLDER/NAME/. Its output is kept in corpus/; run it again when a format changes.

#include "ControllerCommand.h"
#include "FuzzSecurity.h"
#include "GLogDatagram.h"
#include "OrderBlock.h"
#include "ResultFile.h"
#include "db/ConnectionFile.h"
#include "dbase/DbfTable.h"
#include "ondrasil/ondrasil.h"
#include "security/Scramble.h"
#include "vemlink/LinkFrames.h"
#include "zkwire/ZkCodes.h"
#include "zkwire/ZkFrame.h"
#include "zkwire/ZkRecords.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace velmor;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Set once in main before the first seed is written; both forms of seed() build their paths from
// it.
QString g_root;

// The target's folder is made when needed and an existing seed is replaced, so a repeated run
// gives the same set of names. A file that cannot be opened is passed over.
void seed(const char *target, const char *name, const QByteArray &bytes)
{
    QDir().mkpath(g_root + "/" + target);
    QFile file(g_root + "/" + target + "/" + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The choices go in front because FuzzInput hands the input out in that order: byte() for each
// choice, then rest() for what is parsed. With no choices the whole input is parsed bytes.
void seed(const char *target, const char *name, const Bytes &choices, const Bytes &bytes)
{
    Bytes all = choices;
    all.insert(all.end(), bytes.begin(), bytes.end());
    seed(target, name, QByteArray(reinterpret_cast<const char *>(all.data()), static_cast<qsizetype>(all.size())));
}

// A file that cannot be opened gives an empty array, so a seed made from it is written with no
// parsed bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each char is converted to an unsigned byte, so '\xff' arrives as 255 even where char is signed.
Bytes toBytes(const QByteArray &bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

// Each seed is four choice bytes followed by encoded data. The encoders write into memory the
// caller owns, so every buffer gets its full size before the call; the serial data frame, for
// example, needs 4 data bytes + 5 = 9.
void linkFrames()
{
    Bytes reply(vemlink::kReplySize);
    vemlink::encodeNetReply(1, 1, 42, 7, reply.data());
    // Appended after encoding, since the encoder fills a buffer of exactly kReplySize; the input
    // then carries nine more bytes behind the reply.
    reply.insert(reply.end(), {0x55, 0xAA, 1, 2, 3, 4, 5, 6, 7});
    seed("linkframes", "net-read-reply", {1, 7, 0, 1}, reply);
    Bytes serial(10);
    vemlink::encodeSerialReply(1, 1, 0x1234, serial.data());
    seed("linkframes", "serial-reply", {1, 0, 0, 0}, serial);
    Bytes ack(6);
    vemlink::encodeSerialAck(1, ack.data());
    seed("linkframes", "serial-ack", {1, 0, 0, 0}, ack);
    vemlink::Header h;
    h.machine = 1;
    h.command = 0xB4;
    Bytes header(vemlink::kHeaderSize);
    vemlink::encodeSerialHeader(h, header.data());
    seed("linkframes", "serial-header", {1, 0, 0, 0}, header);
    const Bytes data{9, 8, 7, 6};
    Bytes frame(data.size() + 5);
    vemlink::encodeSerialDataFrame(1, data.data(), data.size(), frame.data());
    seed("linkframes", "serial-data", {1, 0, 0, 0}, frame);
}

void realTime()
{
    selvaro::GLogPunch punch;
    punch.verifyMode = 1;
    punch.enrollNumber = 123;
    punch.year = 2024;
    punch.month = 3;
    punch.day = 5;
    punch.hour = 10;
    punch.minute = 20;
    punch.second = 30;
    punch.deviceId = 7;
    punch.devicePort = 5005;
    punch.deviceAddress = 0x7F000002;
    punch.serialNumber = "QWTERM-0001";
    // The same punch twice, so the datagram holds more than one record and a parser has to step
    // from the first to the second.
    const std::vector<selvaro::GLogPunch> punches{punch, punch};
    seed("glogdatagram", "two-punches", {}, selvaro::buildGLogDatagram(punches, 1));
}

void usbFiles(const QString &work)
{
    const char *attendance = "No\tMchn\tEnNo\tGMNo\tMode\tIn/Out\tVM\tDateTime\r\n"
                             "1\t1\t00000123\t1\t1\t2009/08/12  14:05:07\r\n"
                             "2\t1\t00000456\t2\t0\t2010/01/02  03:04:05\r\n";
    const QByteArray plain(attendance);
    // The same text is stored under two choice bytes, 2 and 0, so one set of lines is read in two
    // ways.
    seed("usblogfile", "attendance-format2", {2}, toBytes(plain));
    seed("usblogfile", "attendance-format1", {0}, toBytes(plain));
    seed("usblogfile", "management", {3}, toBytes(QByteArray("No\tSEnNo\tEnNo\tGMNo\r\n7\t10\t20\t30\t40\t2021/06/07 08:09\r\n")));

    // Each pass enters two records through the library's own calls, writes them with the plain or
    // the colour writer, and reads the file back as the seed. The choice byte is 2 for plain and 3
    // for colour.
    for (const bool colour : {false, true}) {
        QW_USBSetOneEnrollDataWithString(0, 81, 11, 0, "12345", 1, "Ana");
        QW_USBSetOneEnrollDataWithString(0, 82, 10, 1, "999", 1, "Luis");
        const QString path = work + (colour ? "/colour.dat" : "/plain.dat");
        const QByteArray name = QFile::encodeName(path);
        colour ? QW_USBWriteAllEnrollDataToFile_Color(0, name.constData(), 0)
               : QW_USBWriteAllEnrollDataToFile(0, name.constData());
        // The file without the 0xFF bytes at its end, which the target puts back.
        QByteArray file = fileBytes(path);
        // Removes only the run of 0xFF at the end; such bytes inside the file stay. An empty array
        // ends with nothing, so the loop also stops for a file that could not be read or held
        // nothing else.
        while (file.endsWith('\xff'))
            file.chop(1);
        seed("usbenrolfile", colour ? "colour" : "plain", {static_cast<std::uint8_t>(colour ? 3 : 2)}, toBytes(file));
    }
}

void portProfile()
{
    // No choice byte here: the target gets the profile text from its first byte. The four port
    // lines each use another parity letter: e, n, o and m.
    seed("portprofile", "ports", QByteArray("[Ports]\r\nCOM1:=19200,e,8,2\r\nCOM2:=9600,n,8,1\r\nCOM3:=38400,o,8,1\r\n"
                                            "COM4:=9600,m,8,1\r\n[TYPE]\r\nBAUDRATE=38400\r\n"));
}

void zkSets()
{
    using namespace velmor::zk;
    Packet p;
    p.command = reply::ACK_OK;
    p.session = 0x1234;
    p.reply = 3;
    p.data = {1, 2, 3, 4};
    const Bytes tcp = encodeTcpFrame(p);
    // Two copies end to end, so a reader must stop exactly at the end of the first frame to find
    // the second.
    Bytes twice = tcp;
    twice.insert(twice.end(), tcp.begin(), tcp.end());
    seed("zkframe", "two-tcp-frames", {5}, twice);
    seed("zkframe", "datagram", {63}, encodePacket(p));
    // zkstream: the size of the reads, the seed of their random sizes, then items of three
    // bytes: a frame with data, junk, a short frame, a garbled frame, a large frame.
    seed("zkstream", "frames-junk-short-large", {9, 1},
         {0, 0xD0, 0x07, 'a', 'b', 'c', 'd', 'e', 'f', 'g',    // ACK_OK with 7 bytes of data
          1, 9, 0, 'x', 'y', 'z', 'P', 'P', 0x82, 1, 2, 3, 4, // 10 bytes of junk
          2, 4, 0, 0, 1, 2, 3,                                // a frame of 4 bytes
          3, 0x0B, 5,                                         // a garbled frame
          4, 0x10, 0x20,                                      // a frame of 4 488 bytes
          0, 0xD0, 0x07, 'h', 'i', 'j', 'k', 'l', 'm', 'n',
          5, 0, 0, 0});
    // A shorter script of the same kinds of item: a large frame first, then the frame with seven
    // data bytes, with no junk or garbled frame between them.
    seed("zkstream", "one-byte-reads", {0, 7}, {4, 2, 7, 0, 0xD0, 0x07, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 5, 0, 0, 0});

    // From here on the first byte picks the record kind, 0 to 5 in the order of the calls below. A
    // new kind needs its own number, and renumbering would make existing seeds reach another
    // parser.
    UserEntry u;
    u.sn = 5;
    u.id = "1001";
    u.name = "ANA";
    u.card = 987654;
    seed("zkrecords", "users", {0}, buildUserSet({u, u}));
    AttEntry a;
    a.id = "15";
    // encodeTime may give no value; 0 then stands in, so the seed is still written.
    a.time = encodeTime({2024, 12, 31, 23, 59, 58}).value_or(0);
    seed("zkrecords", "attendance", {1}, buildAttSet({a}));
    TemplateEntry t;
    t.sn = 5;
    t.finger = 3;
    t.flag = 1;
    t.data = Bytes(40, 0x5C);
    seed("zkrecords", "templates", {2}, buildTemplateSet({t}));
    // 120000 is 0x1D4C0, which does not fit in 16 bits, so the seed holds a size that needs the
    // wider type.
    seed("zkrecords", "stat-block", {3}, buildStatBlock(120000));
    seed("zkrecords", "attlog-event", {4}, buildAttLogEvent({"15", {2024, 3, 1, 7, 1, 0}}));
    EnrollFingerEvent e;
    e.templateLength = 700;
    e.id = "1001";
    e.finger = 3;
    seed("zkrecords", "enroll-event", {5}, buildEnrollFingerEvent(e));
}

// One answer of the terminal script of the client target: its frames.
struct Answer {
    // Several frames make one answer when data is announced first: PREPARE_DATA, DATA, then
    // ACK_OK.
    std::vector<velmor::zk::Packet> frames;
};

// Writes a count byte, then for each frame its command and data length, both two bytes with the
// low one first, then the data. A 64-byte template thus has the length bytes 0x40 0x00. Session
// and reply numbers are not written. The format holds at most 255 frames an answer and 65535 data
// bytes a frame.
void putAnswer(Bytes &script, const Answer &answer)
{
    script.push_back(static_cast<std::uint8_t>(answer.frames.size()));
    for (const auto &f : answer.frames) {
        script.push_back(static_cast<std::uint8_t>(f.command));
        script.push_back(static_cast<std::uint8_t>(f.command >> 8));
        script.push_back(static_cast<std::uint8_t>(f.data.size()));
        script.push_back(static_cast<std::uint8_t>(f.data.size() >> 8));
        script.insert(script.end(), f.data.begin(), f.data.end());
    }
}

// Builds the terminal's side of runZkSession: the answers stand in the order that session asks,
// from connect through users, attendance, template, status, clock and option to disconnect. When a
// request is added, dropped or moved there, the list here has to change in the same way.
void zkClient()
{
    using namespace velmor::zk;
    const auto frame = [](std::uint16_t command, Bytes data = {}) {
        Packet p;
        p.command = command;
        p.data = std::move(data);
        return p;
    };
    UserEntry u;
    u.sn = 1;
    u.id = "15";
    u.name = "ANA";
    AttEntry a;
    a.id = "15";
    a.time = encodeTime({2024, 12, 31, 23, 59, 58}).value_or(0);
    const Bytes log = buildAttSet({a, a, a});
    // The size of the log goes in as one byte followed by zeros, which is right only while the set
    // is shorter than 256 bytes. Keep that in mind when adding entries to log.
    Bytes prepare{static_cast<std::uint8_t>(log.size()), 0, 0, 0, 0, 0, 0, 0};
    // The template's PREPARE_DATA frame below announces these 64 bytes as a literal, so the two
    // numbers change together.
    const Bytes tpl(64, 0x5C);
    Bytes time{0x10, 0x20, 0x30, 0x40};
    Bytes status(92, 0);
    status[24] = 3;
    // An array and not a pointer, so that sizeof counts the text with its closing zero: 28
    // characters + 1 = 29 bytes sent.
    const char option[] = "~SerialNumber=EMU4370A000001";
    Bytes script;
    for (const Answer &answer : std::vector<Answer>{
             {{frame(reply::ACK_OK)}},                                   // CONNECT
             {{frame(reply::ACK_OK)}},                                   // OPTIONS_WRQ SDKBuild=1
             {{frame(cmd::DATA, buildUserSet({u}))}},                    // the small answer
             {{frame(reply::ACK_OK, buildStatBlock(static_cast<std::uint32_t>(log.size())))}}, // the large one
             {{frame(cmd::PREPARE_DATA, prepare), frame(cmd::DATA, log), frame(reply::ACK_OK)}}, // DATA_RDY
             {{frame(reply::ACK_OK)}},                                   // FREE_DATA
             {{frame(cmd::PREPARE_DATA, {64, 0, 0, 0}), frame(cmd::DATA, tpl), frame(reply::ACK_OK)}},
             {{frame(reply::ACK_OK, status)}},
             {{frame(reply::ACK_OK, time)}},
             {{frame(reply::ACK_OK, Bytes(option, option + sizeof option))}},
             {{frame(reply::ACK_OK)}},                                   // EXIT
         })
        putAnswer(script, answer);
    seed("zkclient", "session", {}, script);
}

void collectionLines()
{
    // The first byte tells the kind of file: 0 for the USB text, 1 for the txt form, 2 for the web
    // one. The explicit length of 1 is needed because a literal that starts with a zero byte would
    // otherwise give an empty array.
    seed("importlines", "usb-dat", QByteArray("\x00", 1) + "No.\tFecha Hora\r\n        15\t2014-08-12 14:05:00\t1\t0\t1\t0\r\n"
                                                             "1234567890\t2014-08-12 07:00:09\t1\r\n");
    seed("importlines", "txt", QByteArray("\x01") + "No     Mchn EnNo     Name                    DateTime\r\n"
                                                 "0001   0001 00000042 ANA                    2014-08-12  08:01:02 0\r\n");
    {
        const QString marked = QStringLiteral("        15\t2014-08-12 14:05:00\t1\t0\t1\t0\r\n");
        // Choice byte 0 again, then FF FE, the byte order mark of little-endian UTF-16. The length
        // is given because of the leading zero.
        QByteArray utf16("\x00\xFF\xFE", 3);
        // Low byte first, as the mark announces: '1' (U+0031) becomes 31 00.
        for (QChar c : marked)
            utf16 += QByteArray(1, char(c.unicode() & 0xFF)) + QByteArray(1, char(c.unicode() >> 8));
        seed("importlines", "usb-dat-utf16", utf16);
    }
    seed("importlines", "web-dat", QByteArray("\x02") + "        77  2014-08-12 18:30:00  1  0\r\n"
                                                     "       123  2014-08-12 18:30:00  1\r\n");
}

void controllerFiles(const QString &work)
{
    const QString path = work + "/result.txt";
    writeResultFile(QString::fromUtf8("\r\n00000015 - 2024-12-31 - 23:59:58 - 007\r\n00000123 - 2025-01-02 - 06:00:00 - 007"),
                    path);
    // The first byte chooses the size of the pieces the file is read in.
    seed("resultfile", "download", {7}, toBytes(fileBytes(path)));
    // Writes over the first result file, whose bytes were already taken for the seed above. Ñ
    // exists in Latin-1 and € does not, so the row puts both sorts of character through the
    // writer.
    writeResultFile(QString::fromUtf8("\r\n00000009   PEÑA €                 12             "), path);
    seed("resultfile", "users", {63}, toBytes(fileBytes(path)));

    ControllerBlock block;
    block.title1 = QStringLiteral("VELMOR");
    block.family = QStringLiteral("ZK");
    block.number = QStringLiteral("007");
    block.ip = QStringLiteral("127.0.0.1");
    block.name = QStringLiteral("PUERTA");
    // The builder may give no argument for a block; no seed is written then.
    if (const auto argument = buildControllerArgument(QStringLiteral("DESC"), block))
        seed("controllerargument", "download", argument->toLatin1());
}

void shellFiles(const QString &work)
{
    seed("decry", "text", ENCRY(QStringLiteral("Conexión de prueba")).toLatin1());
    seed("decry", "bytes", ENCRYBYTES(QByteArrayLiteral("[seguridad]\r\nclave=1\r\n")));

    const QString table = work + "/work.dbf";
    // With dBASE's one-byte deletion mark in front, a record is 1 + 8 + 20 + 6 + 8 + 1 = 44 bytes.
    DbfTable::create(table, {{QStringLiteral("CODIGO"), 'C', 8, 0}, {QStringLiteral("NOMBRE"), 'C', 20, 0},
                             {QStringLiteral("HORAS"), 'N', 6, 2}, {QStringLiteral("FECHA"), 'D', 8, 0},
                             {QStringLiteral("ACTIVO"), 'L', 1, 0}});
    // One full row and one that gives three of the five values, leaving out FECHA and ACTIVO. The
    // table is closed before its file is read back.
    DbfTable t;
    if (t.open(table, DbfTable::OpenMode::ReadWrite)) {
        t.appendRecord({QStringLiteral("00000123"), QStringLiteral("Muñoz"), 7.5, QDate(2009, 8, 12), true});
        t.appendRecord({QStringLiteral("00000124"), QStringLiteral("Ana"), 12.0});
        t.close();
    }
    seed("dbasetable", "two-records", fileBytes(table));

    const QString connection = work + "/Conexvelf.da2";
    ConnectionSettings settings{QStringLiteral("velmor"), QStringLiteral("127.0.0.1"), QStringLiteral("velmor"),
                                QStringLiteral("secreto"), QStringLiteral("3306"), QStringLiteral("mysql"),
                                QStringLiteral("30"), QStringLiteral("lan")};
    writeConnectionFile(connection, settings);
    seed("connectionfile", "mysql", fileBytes(connection));
}

void reports(const QString &sourceRoot)
{
    // These templates are copied from the source tree and not generated, so they follow the
    // catalogue each time the seeds are made again.
    seed("reporttemplate", "MRELL001.xml", fileBytes(sourceRoot + "/reports/catalogue/normal/MRELL001.xml"));
    seed("reporttemplate", "LTITU001.xml", fileBytes(sourceRoot + "/reports/catalogue/normal/LTITU001.xml"));
    // Each line brings another form: arithmetic, joined text, brackets, mod, formatting, a text
    // function, a total and a condition. Seeds are named by position, expression-1 to
    // expression-8, so add new ones at the end to keep the names of the others.
    const char *expressions[] = {"oDataSet.B * 2", "oDataSet.A + '!'", "(1 + 2) * 3", "7 mod 4",
                                 "FORMAT(oDataSet.B, '0.00')", "LEFT(oDataSet.A, 3)", "SUM(oDataSet.B)",
                                 "IIF(oDataSet.B > 1, 'si', 'no')"};
    int n = 0;
    for (const char *e : expressions)
        seed("reportexpression", ("expression-" + std::to_string(++n)).c_str(), QByteArray(e));
}

void stationOrders()
{
    const QList<TerminalGroup> groups = {{"ZK", "001", "192.168.1.201", "PUERTA", "ADMIN"},
                                         {"QN", "002", "192.168.1.202", "COMEDOR", "ADMIN"}};
    // Byte 0 leads a whole order made by the builder; byte 1 leads the five bare lines of a single
    // group. QByteArray(1, '\0') makes a real one-byte array holding zero.
    seed("stationorder", "two-groups", QByteArray(1, '\0') + buildStationOrder(QStringLiteral("DESC"), groups).toLatin1());
    seed("stationorder", "block", QByteArray(1, '\1') + QByteArray("ZK\r\n001\r\n192.168.1.201\r\nPUERTA\r\nADMIN\r\n"));
}

// An older table file of the migration; `choice` is its place among the older files.
void legacyTable(const QString &work, const char *name, char choice, const QList<DbfField> &fields,
                 const QList<QVariantList> &rows)
{
    const QString path = work + "/" + name;
    DbfTable::create(path, fields);
    {
        // The inner block ends the table object before its file is read back below, the same order
        // shellFiles keeps with close().
        DbfTable table;
        table.open(path, DbfTable::OpenMode::ReadWrite);
        for (const QVariantList &r : rows)
            table.appendRecord(r);
    }
    // The file name doubles as the seed's name, and the choice is stored as a raw byte, not as a
    // digit.
    seed("legacytables", name, QByteArray(1, choice) + fileBytes(path));
}

DbfField field(const char *name, char type, int length, int decimals = 0)
{
    DbfField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
}

void legacyTables(const QString &work)
{
    // The numbers 3, 6 and 8 in these calls must match the order of the older files in the target.
    // The second row carries a null date, so an absent FECHA is covered as well.
    legacyTable(work, "fmarcas.dbf", 3,
                {field("CODPERSON", 'C', 8), field("HORA", 'C', 8), field("DEVICE", 'C', 3), field("FECHA", 'D', 8)},
                {{"00000001", "08:01:00", "001", QDate(2014, 3, 3)}, {"00000002", "08:05:00", "001", QDate()}});
    legacyTable(work, "feriado.dbf", 6, {field("TIPO", 'C', 30), field("FECHA", 'D', 8)},
                {{QString::fromUtf8("AÑO NUEVO"), QDate(2014, 1, 1)}});
    // GPERUC is filled to its full width: 11 characters for an 11-digit value.
    legacyTable(work, "gpempres.dbf", 8,
                {field("GPEMPRESA", 'C', 5), field("GPERUC", 'C', 11), field("GPDIRECCIO", 'C', 50),
                 field("GPRAZONSOC", 'C', 50), field("GPDAT1", 'C', 40), field("GPDAT2", 'C', 40), field("GPDAT3", 'C', 40)},
                {{"E0001", "20123456789", "Av. Lima 1", "EMPRESA SA", "uno", "dos", "tres"}});
}

// Texts joined by 0x1F, the separator of the agent settings, workbook and schema targets.
QByteArray joined(const QList<QByteArray> &parts)
{
    QByteArray out;
    // The separator goes before every part but the first, so empty parts keep their place: {"",
    // "Solo"} gives 0x1F and then Solo. Parts are not escaped, so none may contain 0x1F itself.
    for (qsizetype i = 0; i < parts.size(); ++i)
        out += (i ? "\x1f" : "") + parts.at(i);
    return out;
}

void textTargets()
{
    // An odd first byte selects the shaped form, whose four values become sondeo, espera, serie
    // and nombre. All are plain here, so the target checks each one exactly.
    seed("agentsettings", "plain", "\x01" + joined({"60000", "1500", "12345", "RECEPCION"}));
    // Neither 0 nor -5 is a positive number, so the target asks only that the intervals read are
    // positive. The name has 29 characters, and the target expects its first 15, ESTACION-DE-ENT.
    seed("agentsettings", "long-name", "\x01" + joined({"0", "-5", "987654321", "ESTACION-DE-ENTRADA-PRINCIPAL"}));
    // An even first byte passes the text on as the file itself. That allows a quoted name and a
    // word as interval, for which the target makes only its general checks.
    seed("agentsettings", "whole-file",
         QByteArray(1, 0) + "[agente]\nsondeo=abc\nespera=2000\n[estacion]\nserie=42\nnombre=\"SALA 2\"\n");
    seed("workbook", "table",
         QByteArray("\x01\x03") + joined({"Resumen Laboral", "Codigo", "Nombre", "00012345", "ANA MARIA", "00012346",
                                          QString::fromUtf8("LUIS PEÑA").toUtf8()}));
    // The cells include an empty one, one with blanks at both ends, and ones with &, <, > and
    // quotes, characters that XML treats specially.
    seed("workbook", "header-row",
         QByteArray("\x02\x01") + joined({"T", "A", "B", "C", "1", "", "3", "  espacios  ", "x & <y>", "\"q\""}));
    // The length 2 keeps the leading zero byte. The empty title puts a separator directly after
    // the choices.
    seed("workbook", "no-title", QByteArray("\x00\x03", 2) + joined({"", "Solo", "uno", "dos"}));
    QByteArray choices;
    // Eight rounds of eight bytes give 64 choices; with the byte in front of them the texts start
    // at offset 65.
    for (int i = 0; i < 8; ++i)
        choices += QByteArray("\x02\x01\x06\x03\x02\x09\x0a\x05", 8);
    seed("schemastatements", "aoperador",
         QByteArray(1, 0) + choices +
             joined({"aoperador", "varchar(3)", "'x'", "int", "0", "char(2)", "NULL", "text", "current_timestamp()",
                     "tinyint", "abc def"}));
    QByteArray others;
    // The same 64 bytes in all, so the texts start at the same offset. The pattern begins with
    // zero and would be lost without its length.
    for (int i = 0; i < 8; ++i)
        others += QByteArray("\x00\x01\x02\x04\x08\x02\x02\x02", 8);
    // The texts hold what SQL quoting has to deal with: a backtick in the table name, a doubled
    // quote and a backslash.
    seed("schemastatements", "other-table",
         QByteArray(1, 7) + others + joined({"Otra`Tabla", "char(1)", "'it''s'", "int(11)", "-1.5", "varchar(1)", "back\\slash"}));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_seed_corpus CORPUS_FOLDER SOURCE_FOLDER\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    const QString source = QString::fromLocal8Bit(argv[2]);
    // Scratch files live under the corpus folder only during the run; the whole folder is removed
    // at the end, so none is kept as a seed.
    const QString work = g_root + "/.work";
    QDir().mkpath(work);
    // Comes before every generator, because the settings are process-wide and scrambled seeds must
    // be made with the same ones the targets use to read them.
    fuzz::useFixedSecurity();
    linkFrames();
    realTime();
    usbFiles(work);
    portProfile();
    zkSets();
    zkClient();
    collectionLines();
    controllerFiles(work);
    shellFiles(work);
    reports(source);
    stationOrders();
    legacyTables(work);
    textTargets();
    QDir(work).removeRecursively();
    return 0;
}

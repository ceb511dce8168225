/*
 * Builds the small database that the period tests run on and reads back the rows a run stores in
 * bpdata. SetUp fills it before each test: tables first, then schedules, staff and punches that
 * refer to each other by code. A test may call fill again, for another bpdata engine or after
 * pointing db at another database, since it works on whatever db holds then. Afterwards storedDays
 * gives whole rows to compare between runs, and value a single column.
 */
#pragma once
// A small company on the test server: the tables of the period processing, two schedules,
// three employees and a week of punches (Monday 8 to Sunday 14 September 2014).

#include "DatabaseSuite.h"
#include "SchemaTables.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace velmor::test {

class PeriodFixture : public DatabaseSuite<PeriodFixture> {
public:
    static constexpr const char *kPrefix = "period";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check fill
        // would still run.
        if (IsSkipped())
            return;
        fill(QStringLiteral("InnoDB"));
    }

    void fill(const QString &bpdataEngine)
    {
        for (const char *t : {"asiste", "tareos", "horario", "feriado", "gconceptos", "personal", "gpempres", "gpgrupo",
                              "gpopcion"})
            createTable(*db, t);
        createTable(*db, "bpdata", bpdataEngine);
        // Tests create this trigger under a fixed name to make inserts fail; one left behind would
        // break the next fill.
        db->exec("DROP TRIGGER IF EXISTS bpdata_fails");
        // Both schedules make eight hours: 01 as 08:00-12:00 plus 13:00-17:00, 03 as one stretch
        // across midnight. Ana's 08:05 on Monday therefore gives 00:05 late and 07:55 worked.
        db->exec("INSERT INTO horario (codhorario, ingreso1, salida1, ingreso2, salida2, ingreso3, salida3, descanso,"
                 " thorario, corteds, cierredia) VALUES"
                 " ('01','08:00','12:00','00:00','00:00','13:00','17:00',' DO_','N','05:00',''),"
                 " ('03','22:00','06:00','00:00','00:00','00:00','00:00',' SA_','N','12:00','')");
        db->exec("INSERT INTO gconceptos VALUES ('V','Vacaciones','VAC','D','N'),('P','Permiso','PER','H',' ')");
        // A Friday on which Ana has no valid punch, so it must not count as an absence, while
        // Luis's night falls on it.
        db->exec("INSERT INTO feriado (fecha, tipo) VALUES ('2014-09-12','Feriado Regional')");
        db->exec("INSERT INTO gpempres (gpempresa, gprazonsoc) VALUES ('EMP01','Empresa Uno SAC'),"
                 " ('EMP02','Empresa Dos SRL')");
        db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('GRU01','Oficina'),('GRU02','Planta')");
        db->exec("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('OPC01','Lima')");
        // Luis's retirement date matters only to a run with the retirement flag, which leaves him
        // 5 days instead of 7. The third employee is inactive, so a full week stores 2 x 7 = 14
        // rows.
        db->exec("INSERT INTO personal (codperson, nomperson, dniperson, activo, fecharet, gpempresa, gpgrupo,"
                 " gpopcional, tipotrab, sueldo, horario) VALUES"
                 " ('00000001','O''BRIEN PEREZ, ANA','11111111','S',NULL,'EMP01','GRU01','OPC01','E',1500,'01'),"
                 " ('00000002','QUISPE MAMANI, LUIS','22222222','S','2014-09-12','EMP01','GRU02','OPC01','O',1200,'03'),"
                 " ('00000003','RETIRADO, JOSE','33333333','N',NULL,'EMP01','GRU01','OPC01','E',900,'01')");
        // Ana works the week, was in another company until Tuesday, takes Wednesday off
        // (vacation) and leaves early on Thursday; Luis works nights, Saturday off.
        QStringList rows;
        // Only collects a row of text; the values are not escaped, so they must hold no quotes.
        // The group is GRU01 even for Luis, whom personal puts in GRU02.
        auto punch = [&](const char *who, const char *day, const char *time, const char *company, const char *type,
                         const char *state = "") {
            rows << QStringLiteral("('%1','%2','%3','%4','GRU01','%5','%6','1','')")
                        .arg(who, day, time, company, type, state);
        };
        for (const char *day : {"2014-09-08", "2014-09-09"})
            for (const char *t : {"08:05:00", "12:00:00", "13:00:00", "17:00:00"})
                punch("00000001", day, t, "OLD01", "01");
        // The time is no clock time: the state V, a code of gconceptos, marks the day as vacation.
        punch("00000001", "2014-09-10", "xx", "EMP01", "01", "V");
        for (const char *t : {"08:00:00", "12:00:00", "13:00:00", "16:30:00"})
            punch("00000001", "2014-09-11", t, "EMP01", "01");
        for (const char *d : {"08", "09", "10", "11", "12", "14"}) {
            punch("00000002", qPrintable(QStringLiteral("2014-09-%1").arg(d)), "22:00:00", "EMP01", "03");
            // A night's exit is dated the next day: "08" gives 9, padded back to "09", and "14"
            // gives the 15th, outside the week, which the run must still read to close Sunday
            // night.
            const int next = QString::fromLatin1(d).toInt() + 1;
            punch("00000002", qPrintable(QStringLiteral("2014-09-%1").arg(next, 2, 10, QLatin1Char('0'))),
                  "06:00:00", "EMP01", "03");
        }
        // A punch of the inactive employee, which must produce no processed day.
        punch("00000003", "2014-09-08", "08:00:00", "EMP01", "01");
        db->exec(QStringLiteral("INSERT INTO asiste (codpersona, fecha, hora, aempresa, agrupo, tipo, estado, equipo,"
                                " control) VALUES %1")
                     .arg(rows.join(", ")));
        // An annulled punch is not read.
        db->exec("INSERT INTO asiste (codpersona, fecha, hora, tipo, control) VALUES"
                 " ('00000001','2014-09-12','07:00:00','01','XX')");
    }

    // Every stored processed day, as text, by employee and date.
    QStringList storedDays(const QString &where = QStringLiteral("1=1")) const
    {
        QSqlQuery q(db->connection());
        // The fixed order lets two runs be compared list against list; a failed query fails the
        // test but still returns an empty list.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM bpdata WHERE %1 ORDER BY codigo, fecha").arg(where)));
        QStringList out;
        const int columns = q.record().count();
        while (q.next()) {
            QStringList values;
            // NULL and an empty text both become "", so a comparison does not tell them apart.
            for (int i = 0; i < columns; ++i)
                values << q.value(i).toString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    QString value(const char *employee, const char *day, const char *column) const
    {
        return db->scalar(QStringLiteral("SELECT %1 FROM bpdata WHERE codigo = '%2' AND fecha = '%3'")
                              .arg(QLatin1String(column), QLatin1String(employee), QLatin1String(day)))
            .toString();
    }
};

} // namespace velmor::test

// A varied schedule whose Monday crosses midnight, typed and saved through the editor:
// both forms show its hours, and period processing takes them for a night's punches.

#include "CatalogueFixture.h"
#include "Ehorarios.h"
#include "PeriodRun.h"
#include "SchemaRegistry.h"
#include "SchemaSql.h"
#include "THorario.h"

#include "db/TModulo.h"
#include "ui/Progress.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>

using namespace velmor;
using namespace velmor::schedule;

namespace {

// Follows one night shift from the editor to the processed day. A Monday of 22:00 to 06:00 is
// typed and saved as schedule N8, then an employee with that schedule gets a punch on each side of
// midnight, and PeriodRun writes the result to bpdata. The expected values come from the times of
// the shift, so the stored day length in horlun may be right or negative without changing them.
class NightSchedule : public test::CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // The base set-up can skip the test. A skip only leaves that function, so the tables must
        // not be touched here without this return.
        if (IsSkipped())
            return;
        // Both tables are built anew from the program's own schema, so the processing starts with
        // no holidays and no earlier results.
        for (const char *name : {"feriado", "bpdata"}) {
            db->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(name)));
            db->exec(schema::createTableStatement(*schema::findTable(QLatin1String(name)), schema::Shape::Current));
        }
    }
    QString stored(const char *column) const
    {
        return db->scalar(QStringLiteral("SELECT %1 FROM bpdata WHERE codigo = '00000001' AND fecha = '2014-09-08'")
                              .arg(QLatin1String(column)))
            .toString();
    }
    static void setTime(QTimeEdit *e, const char *t) { e->setTime(QTime::fromString(QString::fromLatin1(t), "hh:mm")); }
};

TEST_F(NightSchedule, BothFormsAndPeriodProcessingCountTheNightToItsEnd)
{
    QString editorDay, editorWeekTotal;
    THorario form;
    form.setEditorRunner([&](Ehorarios &e) {
        e.show();
        e.codigo->setText("N8");
        e.variado->setChecked(true);
        setTime(e.corte, "12:00");
        setTime(e.refrigerio, "00:00");
        // The shift enters at 22:00 and leaves at 06:00; the pairs left at 00:00 are unused. The
        // length is 8 hours only if the exit counts as the next day, since 6 - 22 gives -16.
        const char *monday[6] = {"22:00", "00:00", "00:00", "06:00", "00:00", "00:00"};
        for (int n = 0; n < 6; ++n)
            setTime(e.dias[0][n], monday[n]);
        e.mCalcular();
        // The texts are copied out while the editor is open, because it is reachable only inside
        // the runner.
        editorDay = e.horasDia[0]->text();
        editorWeekTotal = e.totalSemana->text();
        e.mGuardar();
    });
    form.show();
    form.mAgregar();
    EXPECT_EQ(editorDay, "08:00");
    // The week total fills its hours with a blank, where a day uses a zero.
    EXPECT_EQ(editorWeekTotal, " 8:00");
    EXPECT_EQ(db->scalar("SELECT horlun FROM horario WHERE codhorario = 'N8'").toString(), "08:00");
    form.lista->selectRow(0);
    EXPECT_EQ(form.jornada->text(), "08:00");

    db->exec("INSERT INTO personal (codperson, nomperson, dniperson, activo, gpempresa, gpgrupo, gpopcional, horario)"
             " VALUES ('00000001', 'NOCHE, ANA', '11111111', 'S', 'EMP01', 'GRU01', 'OPC01', 'N8')");
    // The exit punch is dated the 9th, but only Monday the 8th is processed: the run has to look
    // past its last date and book 06:30 on Monday.
    db->exec("INSERT INTO asiste (codpersona, fecha, hora, aempresa, agrupo, tipo, control) VALUES"
             " ('00000001', '2014-09-08', '21:55:00', 'EMP01', 'GRU01', 'N8', ''),"
             " ('00000001', '2014-09-09', '06:30:00', 'EMP01', 'GRU01', 'N8', '')");
    TModulo modulo;
    NoProgress progress;
    PeriodRun run(modulo, progress);
    const QDate monday(2014, 9, 8);
    // As the editor saves the schedule now, and as earlier versions of it left the day.
    for (const char *horlun : {"08:00", "-16:0"}) {
        SCOPED_TRACE(horlun);
        db->exec(QStringLiteral("UPDATE horario SET horlun = '%1'").arg(QLatin1String(horlun)));
        ASSERT_EQ(run.run({monday, monday, false}, {}).outcome, PeriodRun::Outcome::Done);
        EXPECT_EQ(stored("marca2"), "06:30");
        EXPECT_EQ(stored("horalab"), "08:00");
        // 5 minutes before 22:00 and 30 after 06:00 make 35, and hed25 holds all of them.
        EXPECT_EQ(stored("horasextra"), "00:35");
        EXPECT_EQ(stored("hed25"), "00:35");
    }
}

} // namespace

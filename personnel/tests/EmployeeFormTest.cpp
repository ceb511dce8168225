// The employee edit form over the test database: the next code, the code check, saving
// with the membership and the photo in one transaction, the retirement date and the right
// to save.

#include "CodeSpellings.h"
#include "Foredicionpersonal.h"
#include "FullDisk.h"
#include "PersonnelFixture.h"
#include "SchemaTables.h"
#include "ShownForms.h"
#include "StaffListModel.h"
#include "StaffReports.h"
#include "TPERSONAL.h"
#include "TypingOver.h"

#include "db/TModulo.h"
#include "signin/WorkingData.h"
#include "worktables/CodeKey.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QAction>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>

using namespace velmor;

namespace {

// Tests call mCargar and mGrabar directly instead of clicking, then compare the recorded message
// boxes, the globals and the tables. The form takes its mode and employee from shared globals, so
// these must be set before mCargar runs.
class EmployeeFormTest : public test::PersonnelFixture {
protected:
    // A new-employee form as the staff browse opens it, loaded.
    void openNew(Foredicionpersonal &form)
    {
        // The mode is passed twice, as the global CACCION and as the form's own lagregar. Both
        // have to agree and be in place before mCargar, here and in openEdit.
        globals().CACCION = "Agregar";
        form.lagregar = true;
        form.mCargar();
    }
    void openEdit(Foredicionpersonal &form, const QString &code)
    {
        globals().CACCION = "Editar";
        // ADATA is replaced by a list holding just the employee's code, which tells the form whom
        // to load.
        globals().ADATA = {code};
        form.lagregar = false;
        form.mCargar();
    }
    QString membership() const
    {
        // Flattens the whole table into one string, so a single comparison catches missing, extra
        // and changed rows alike. The company comes second here, while the table's own column
        // order, used by the plain INSERTs below, is person, group, option, company.
        QStringList out;
        QSqlQuery q(db->connection());
        q.exec("SELECT codperson, gpempresa, gpgrupo, gpopcion FROM nivelpersonal ORDER BY 1,2,3,4");
        while (q.next())
            out << q.value(0).toString() + "/" + q.value(1).toString() + "/" + q.value(2).toString() + "/"
                       + q.value(3).toString();
        // The sort makes the text repeatable, and an empty table gives an empty string. Rows are
        // parted by a blank, so codes used with this helper must not contain one.
        return out.join(' ');
    }
    // A picture file whose photo text has exactly `textLength` characters.
    QString pictureOfTextLength(int textLength)
    {
        QByteArray bytes = placeholderPicture();
        // The photo text is "0x" plus two hex digits per byte, so 2000 characters need (2000 - 2)
        // / 2 = 999 bytes, and zero bytes after the picture fill the gap. An odd length would come
        // out one character short, and a length below the picture's own adds no padding and leaves
        // the file longer than asked.
        bytes.append(QByteArray((textLength - 2) / 2 - bytes.size(), '\0'));
        const QString path = dir.file("foto.jpg");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // The file is flushed and closed when f goes out of scope, before the caller loads it.
        // Opening it for writing truncates it, so a second call leaves nothing of a longer earlier
        // picture.
        return path;
    }
};

TEST_F(EmployeeFormTest, TheNextCode)
{
    {
        // With no employee stored yet, numbering starts at all zeros rather than at one.
        Foredicionpersonal form;
        openNew(form);
        EXPECT_EQ(form.field("codperson")->text(), "00000000");
    }
    // The higher code goes in first, so 42 can only come from the highest code plus one: the last
    // one inserted would give 8, and a row count of two would give neither.
    addEmployee("00000041", "ANA");
    addEmployee("00000007", "BETO");
    Foredicionpersonal form;
    openNew(form);
    EXPECT_EQ(form.field("codperson")->text(), "00000042");
    EXPECT_TRUE(form.activo()->isChecked());
    EXPECT_EQ(form.fechaNacimiento()->date(), QDate::currentDate().addDays(-10800));
}

TEST_F(EmployeeFormTest, ATakenCodeIsRefusedAndNothingIsWritten)
{
    addEmployee("00000041", "ANA");
    Foredicionpersonal form;
    openNew(form);
    // The code is typed without its zeros. By the end of mGrabar it has been padded to eight
    // digits, which is what makes "41" collide with the stored "00000041".
    form.field("codperson")->setText("41");
    form.field("nomperson")->setText("OTRO");
    form.mGrabar();
    EXPECT_EQ(form.field("codperson")->text(), "00000041");
    EXPECT_TRUE(boxes.has("[Codigo ya se encuentra registrado]"));
    // The taken code ends the save before the user is asked anything.
    EXPECT_EQ(boxes.count("ask"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM personal"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM nivelpersonal"), 0);
    // LOPPENDIENTE is raised by a save that went through, as the next test shows, so a refused one
    // has to leave it down.
    EXPECT_FALSE(globals().LOPPENDIENTE);
}

TEST_F(EmployeeFormTest, ANewEmployeeIsSavedWithOneMembership)
{
    db->exec("INSERT INTO horario (codhorario, ingreso1, thorario, descanso) VALUES ('01','08:00','N','SA_DO'),"
             " ('02','07:00','V','')");
    Foredicionpersonal form;
    openNew(form);
    // Two schedules give three entries because the list also has one for no schedule. Index 2 is
    // therefore the second schedule, "02", as the stored row confirms below.
    ASSERT_EQ(form.horario()->count(), 3);
    form.field("nomperson")->setText("maria lopez");
    form.field("dniperson")->setText("40506070");
    form.field("sueldo")->setText("1500.40");
    form.field("supervisor")->setText("JEFE");
    form.empresa()->setCurrentIndex(1);
    form.horario()->setCurrentIndex(2);
    // The button's id in the group is what selects the stored type: id 2 is saved as "O".
    form.workerType()->button(2)->setChecked(true);
    form.mGrabar();
    EXPECT_TRUE(boxes.has("[El registro fue guardado correctamente]"));
    EXPECT_TRUE(globals().LOPPENDIENTE);
    // The person's code is the first free one, EMP02 is the company picked at index 1, and group
    // and option are the ones the form offered without being touched.
    EXPECT_EQ(membership(), "00000000/EMP02/GRU01/OPC01");
    QSqlQuery q(db->connection());
    // The retirement date is cast to text because "0000-00-00", which marks an employee without
    // one, has no valid QDate to be read into.
    q.exec("SELECT nomperson, gpempresa, horario, tipotrab, modalidad, sueldo, activo, seguro, CAST(fecharet AS CHAR)"
           " FROM personal");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "MARIA LOPEZ");
    EXPECT_EQ(q.value(1).toString(), "EMP02");
    EXPECT_EQ(q.value(2).toString(), "02");
    EXPECT_EQ(q.value(3).toString(), "O");
    EXPECT_EQ(q.value(4).toString(), "00001");
    EXPECT_EQ(q.value(5).toInt(), 1500);
    EXPECT_EQ(q.value(6).toString(), "S");
    EXPECT_EQ(q.value(7).toString(), "15");
    EXPECT_EQ(q.value(8).toString(), "0000-00-00");
}

TEST_F(EmployeeFormTest, ACompanyChangeMovesTheMembershipOrKeepsAnExistingOne)
{
    addEmployee("00000005", "ANA", "EMP01");
    // The first membership belongs to the employee's current company and should follow a change.
    // The one for EMP09 is unrelated and must survive both saves.
    db->exec("INSERT INTO nivelpersonal VALUES ('00000005','GRU01','OPC01','EMP01'), ('00000005','GRU09','OPC09','EMP09')");
    {
        Foredicionpersonal form;
        openEdit(form, "00000005");
        EXPECT_EQ(form.empresa()->currentIndex(), 0);
        form.empresa()->setCurrentIndex(1);
        form.mGrabar();
        EXPECT_TRUE(boxes.has("[El registro fue editado correctamente]"));
    }
    // The EMP01 row has become the EMP02 row with its group and option kept, so the number of
    // memberships is still two.
    EXPECT_EQ(membership(), "00000005/EMP02/GRU01/OPC01 00000005/EMP09/GRU09/OPC09");
    // Puts a membership for EMP01 back, so the second change, from EMP02 to EMP01, meets a row
    // that already exists at its target.
    db->exec("INSERT INTO nivelpersonal VALUES ('00000005','GRU01','OPC01','EMP01')");
    {
        Foredicionpersonal form;
        openEdit(form, "00000005");
        form.empresa()->setCurrentIndex(0);
        form.mGrabar();
    }
    // Nothing is moved or duplicated this time: the EMP02 row stays beside the existing EMP01 row,
    // giving three, while the employee's own company still changes to EMP01.
    EXPECT_EQ(membership(), "00000005/EMP01/GRU01/OPC01 00000005/EMP02/GRU01/OPC01 00000005/EMP09/GRU09/OPC09");
    EXPECT_EQ(db->scalar("SELECT gpempresa FROM personal").toString(), "EMP01");
}

TEST_F(EmployeeFormTest, APhotoAtTheLimitIsStoredAndOneByteMoreIsNot)
{
    struct Case {
        int textLength;
        bool stored;
    };
    // The step past the limit is 2 because one more byte in the file means two more hex digits in
    // the text.
    for (const Case c : {Case{kPhotoTextLimit, true}, Case{kPhotoTextLimit + 2, false}}) {
        // Both tables are emptied so that the counts below speak of this case alone, and the form
        // again starts from the first code.
        db->exec("DELETE FROM personal");
        db->exec("DELETE FROM fpersonal");
        boxes.clear();
        Foredicionpersonal form;
        openNew(form);
        form.field("nomperson")->setText("ANA");
        form.mCargarImagen(pictureOfTextLength(c.textLength));
        form.mGrabar();
        // The employee is saved in both cases; a photo that is too large costs only the photo.
        EXPECT_EQ(count("SELECT COUNT(*) FROM personal"), 1) << c.textLength;
        EXPECT_EQ(count("SELECT COUNT(*) FROM fpersonal"), c.stored ? 1 : 0) << c.textLength;
        if (c.stored) {
            // The length counts the "0x" prefix too, and equality with the limit shows that the
            // text was not cut on its way into the column.
            EXPECT_EQ(count("SELECT LENGTH(fimagen) FROM fpersonal"), kPhotoTextLimit);
            EXPECT_EQ(db->scalar("SELECT fmostra FROM fpersonal").toString(), "s");
        } else {
            EXPECT_TRUE(boxes.has(QString::fromUtf8("Lo siento, Debe seleccionar una imagen de menor tamaño si desea grabar")));
            EXPECT_TRUE(boxes.has(QString::fromUtf8("[El registro fue guardado correctamente , pero la imagen debe ser "
                                                    "mas pequeña para poder ser guardada]")));
        }
    }
}

// The stored photo's work file "Imagen.jpg" on a full disk: the form says which file could
// not be written and why.
TEST_F(EmployeeFormTest, APhotoFileThatCannotBeWrittenIsTold)
{
    addEmployee("00000005", "ANA");
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    QSqlQuery q(db->connection());
    ASSERT_TRUE(q.prepare("INSERT INTO fpersonal (codperson, fimagen, fmostra) VALUES ('00000005', ?, 's')"));
    // Builds the photo text in the stored format: "0x" followed by upper-case hex digits.
    q.addBindValue(QByteArray("0x") + png.toHex().toUpper());
    ASSERT_TRUE(q.exec());
    // This has to be in place before the form opens, because the work file is written while the
    // employee is being loaded, under a bare name in the current directory.
    ASSERT_FALSE(reports::test::fullDeviceLink(QDir::currentPath(), "Imagen.jpg").isEmpty());
    boxes.clear();
    {
        Foredicionpersonal form;
        openEdit(form, "00000005");
    }
    EXPECT_TRUE(boxes.has("No se pudo escribir el archivo Imagen.jpg: no queda espacio en el disco"))
        << (boxes.boxes().isEmpty() ? std::string() : boxes.boxes().last().text.toStdString());
    // Clears the name in the working directory, so a later test that loads a photo can write its
    // file there.
    QFile::remove("Imagen.jpg");
}

TEST_F(EmployeeFormTest, TheRetirementDateIsKeptOrCleared)
{
    addEmployee("00000005", "ANA");
    db->exec("UPDATE personal SET fecharet='2013-12-31'");
    {
        Foredicionpersonal form;
        openEdit(form, "00000005");
        // The box is ticked from the stored date at loading. That is what lets an untouched save
        // write the same date back instead of clearing it.
        EXPECT_TRUE(form.grabarFechaRetiro()->isChecked());
        form.mGrabar();
    }
    EXPECT_EQ(db->scalar("SELECT CAST(fecharet AS CHAR) FROM personal").toString(), "2013-12-31");
    {
        Foredicionpersonal form;
        openEdit(form, "00000005");
        form.grabarFechaRetiro()->setChecked(false);
        form.mGrabar();
    }
    EXPECT_EQ(db->scalar("SELECT CAST(fecharet AS CHAR) FROM personal").toString(), "0000-00-00");
}

TEST_F(EmployeeFormTest, AFailedStatementStopsTheSaveAndWritesNothing)
{
    // Only inserts into personal are refused. The membership and photo statements would succeed by
    // themselves, so their empty tables show that the failure stops or undoes them as well.
    db->exec("CREATE TRIGGER personal_refuses BEFORE INSERT ON personal FOR EACH ROW"
             " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    Foredicionpersonal form;
    openNew(form);
    form.field("nomperson")->setText("ANA");
    // A photo is loaded so that there is something to write to fpersonal; without it, the zero
    // count below would prove nothing.
    form.mCargarImagen(pictureOfTextLength(2000));
    boxes.clear();
    form.mGrabar();
    // The trigger lives in the database and not in the form, so it is dropped before it can affect
    // another test's inserts.
    db->exec("DROP TRIGGER personal_refuses");
    EXPECT_TRUE(boxes.has("Error al Agregar registro "));
    EXPECT_FALSE(boxes.has("correctamente"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM nivelpersonal"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fpersonal"), 0);
    EXPECT_FALSE(globals().LOPPENDIENTE);
}

TEST_F(EmployeeFormTest, UnreadableSchedulesCloseTheForm)
{
    db->exec("DROP TABLE horario");
    Foredicionpersonal form;
    openNew(form);
    EXPECT_TRUE(boxes.has("Error al cargar horarios"));
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Recreates the dropped table, so the schema is complete again for whatever runs next.
    test::createTable(*db, "horario");
}

TEST_F(EmployeeFormTest, WithoutTheEditRightThereIsNoGrabar)
{
    addEmployee("00000005", "ANA");
    // A blank in this position of AOPERADOR takes away the right to edit. It must be set before
    // the form is built and loaded.
    globals().AOPERADOR[2] = " ";
    Foredicionpersonal form;
    openEdit(form, "00000005");
    EXPECT_EQ(form.grabarButton(), nullptr);
    for (QAction *a : form.toolBar()->actions())
        EXPECT_NE(a->text(), " Grabar ");
    // Calls the save directly, past the missing button: mGrabar has to check the right itself and
    // stop before asking.
    form.mGrabar();
    EXPECT_EQ(boxes.count("ask"), 0);
}

TEST_F(EmployeeFormTest, TheBrowseReloadsAfterASave)
{
    addEmployee("00000005", "ANA");
    TPERSONAL browse;
    // The runner takes the place of showing the dialog and runs inside mEditar, so the save is
    // already done when mEditar returns to the browse.
    browse.setDialogRunner([](QDialog &d) {
        auto &form = static_cast<Foredicionpersonal &>(d);
        form.mCargar();
        form.field("nomperson")->setText("ANA MARIA");
        EXPECT_THAT(screenshot(form, "Foredicionpersonal"), testing::IsEmpty());
        form.mGrabar();
    });
    browse.mEditar();
    // The test never reloads the list itself, so the new name in the first row can only come from
    // the browse reading the table again after the save.
    EXPECT_EQ(browse.staffModel()->rows().first().value(1), "ANA MARIA");
    EXPECT_TRUE(globals().ADATA.isEmpty());
}

// The catalogue entries as the sign-in builds them pad short codes to five characters, and
// the server gives a char code back without its trailing blanks: an untouched save still
// keeps the employee's company, group, option, schedule and membership.
TEST_F(EmployeeFormTest, AnUntouchedSaveChangesNothingWhateverTheCodesLength)
{
    const QString codes[] = {"A", "A1", "A12", "A123", "A1234"};
    // Entries that sort before the employees' own, so that a missed match shows.
    db->exec("INSERT INTO gpempres (gpempresa, gprazonsoc) VALUES ('0','PRIMERA')");
    db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('0','PRIMERO')");
    db->exec("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('0','PRIMERA')");
    db->exec("INSERT INTO horario (codhorario, ingreso1, thorario, descanso) VALUES ('01','08:00','N','SA_DO'),"
             " ('M','07:00','N','DO')");
    // Each round makes a company, a group and an option of matching length: n = 0 gives "A", "G"
    // and "1", and n = 2 gives "A12", "G12" and "333".
    for (int n = 0; n < 5; ++n) {
        const QString c = codes[n];
        db->exec(QStringLiteral("INSERT INTO gpempres (gpempresa, gprazonsoc) VALUES ('%1','EMPRESA %1')").arg(c));
        db->exec(QStringLiteral("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('G%1','GRUPO %1')").arg(c.mid(1)));
        db->exec(QStringLiteral("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('%1','OPCION %1')").arg(QString::number(n + 1).repeated(n + 1)));
    }
    TModulo modulo;
    const GrantLists lists = loadGrantLists(modulo, globals().COPERADOR);
    // Five companies from the loop plus the early-sorting "0" make six.
    ASSERT_EQ(lists.companies.size(), 6);
    // The globals are replaced before a form is built, so its lists hold the padded entries as the
    // sign-in would supply them.
    globals().AEMPRESAG = lists.companies;
    globals().AGRUPOG = lists.groups;
    globals().AOPCIONG = lists.options;
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(codes[n].toStdString());
        const QString code = QStringLiteral("0000000%1").arg(n + 1);
        const QString empresa = codes[n];
        const QString grupo = QStringLiteral("G") + codes[n].mid(1);
        const QString opcion = QString::number(n + 1).repeated(n + 1);
        addEmployee(code, QStringLiteral("EMPLEADO %1").arg(n + 1), empresa, grupo, opcion);
        db->exec(QStringLiteral("UPDATE personal SET horario = 'M' WHERE codperson = '%1'").arg(code));
        db->exec(QStringLiteral("INSERT INTO nivelpersonal VALUES ('%1','%2','%3','%4')").arg(code, grupo, opcion, empresa));
        // Queries the table afresh at each call, so the same expression serves before and after
        // the save.
        const auto stored = [&] {
            return db->scalar(QStringLiteral("SELECT CONCAT(gpempresa,'/',gpgrupo,'/',gpopcional,'/',horario) FROM personal"
                                             " WHERE codperson = '%1'").arg(code)).toString();
        };
        const QString before = stored();
        // Confirms that the row went in as intended, so that a later difference can be laid to the
        // save.
        ASSERT_EQ(before, empresa + "/" + grupo + "/" + opcion + "/M");
        Foredicionpersonal form;
        openEdit(form, code);
        // The one-letter schedule is shown padded to the two characters of its column, hence the
        // blank after "M".
        EXPECT_EQ(form.horario()->currentText().left(2), "M ");
        form.mGrabar();
        EXPECT_TRUE(boxes.has("[El registro fue editado correctamente]"));
        EXPECT_EQ(stored(), before);
        // Employees from earlier rounds keep their memberships, so the text is filtered by this
        // round's code. Comparing whole lists also catches a second row for the same person.
        EXPECT_EQ(membership().split(' ').filter(code), QStringList{code + "/" + empresa + "/" + grupo + "/" + opcion});
    }
}

// The schedule shown is the one the server finds under the employee's code ("k0" is "K0",
// " L" is not "L"), and an untouched save keeps his code as stored, also where no schedule
// of the list is his.
TEST_F(EmployeeFormTest, TheScheduleShownIsTheServersAndAnUntouchedSaveKeepsItsSpelling)
{
    addEmployee("00000001", "ANA");
    // Codes are bound rather than spliced into the statement, so blanks and case reach the server
    // as they are and its own comparison decides the match. No match gives an empty list.
    const auto rowsFor = [&](const char *sql, const QString &code) {
        QSqlQuery q(db->connection());
        q.prepare(QString::fromLatin1(sql));
        q.addBindValue(code);
        EXPECT_TRUE(q.exec());
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    for (const test::CodeSpelling &s : test::codeSpellings(2)) {
        SCOPED_TRACE(s.kind);
        // The list with one spelling and the employee on the other, and the list with both.
        const struct {
            QStringList listed, employees;
        } lists[] = {{{s.kept}, {s.read}}, {{s.read}, {s.kept}}, {{s.kept, s.read}, {s.kept, s.read}}};
        for (const auto &[listed, employees] : lists) {
            db->exec("DELETE FROM horario");
            for (const QString &code : listed) {
                // Skips a spelling that the server already takes for one in the list, since both
                // would be the same code to it.
                if (!rowsFor("SELECT codhorario FROM horario WHERE codhorario = ?", code).isEmpty())
                    continue;
                QSqlQuery q(db->connection());
                q.prepare("INSERT INTO horario (codhorario, ingreso1, thorario, descanso) VALUES (?, '08:00', 'N', 'DO')");
                q.addBindValue(code);
                ASSERT_TRUE(q.exec());
            }
            for (const QString &schedule : employees) {
                SCOPED_TRACE(("listed [" + listed.join("] [") + "], employee on [" + schedule + "]").toStdString());
                QSqlQuery q(db->connection());
                q.prepare("UPDATE personal SET horario = ? WHERE codperson = '00000001'");
                q.addBindValue(schedule);
                ASSERT_TRUE(q.exec());
                // The brackets keep blanks in view, so "[ L]" and "[L]" cannot be mistaken for
                // each other.
                const char *stored = "SELECT CONCAT('[', horario, ']') FROM personal WHERE codperson = ?";
                const QStringList before = rowsFor(stored, "00000001");
                // The server's own lookup sets the expectation: for an employee on "k0" with "K0"
                // listed it returns "K0", and the form has to show that entry.
                const QStringList his = rowsFor("SELECT codhorario FROM horario WHERE codhorario = ?", schedule);
                Foredicionpersonal form;
                openEdit(form, "00000001");
                const QString shown = form.horario()->currentText();
                if (his.isEmpty())
                    EXPECT_EQ(shown, "No Definido");
                else
                    EXPECT_EQ(codeText(shown.left(2)), his.first()) << shown.toStdString();
                // Cleared in each round, so the success message checked below belongs to this
                // save.
                boxes.clear();
                form.mGrabar();
                EXPECT_TRUE(boxes.has("[El registro fue editado correctamente]"));
                EXPECT_EQ(rowsFor(stored, "00000001"), before);
            }
        }
    }
}

// An employee who cannot be read is never offered to be saved over blank fields: the form
// says so and its opener does not show it.
TEST_F(EmployeeFormTest, AnEmployeeWhoCannotBeReadIsNeverShown)
{
    addEmployee("00000005", "ANA");
    TPERSONAL browse;
    // The browse has read its rows by now. Deleting the employee afterwards leaves it with a row
    // whose record is gone when mEditar tries to load it.
    ASSERT_FALSE(browse.staffModel()->rows().isEmpty());
    db->exec("DELETE FROM personal");
    test::ShownForms shown(QStringLiteral("Foredicionpersonal"));
    browse.mEditar();
    EXPECT_EQ(shown.shown(), 0);
    EXPECT_TRUE(boxes.has("Error al Editar registro "));
    EXPECT_EQ(boxes.count("ask"), 0);
    // A schedule list that cannot be read ends a new employee's form as well.
    boxes.clear();
    // Renaming makes the table unreadable but keeps its structure and rows, so it can be brought
    // back whole.
    db->exec("RENAME TABLE horario TO horario_aparte");
    browse.mNuevo();
    EXPECT_EQ(shown.shown(), 0);
    EXPECT_TRUE(boxes.has("Error al cargar horarios"));
    db->exec("RENAME TABLE horario_aparte TO horario");
    // The same call with the table back does show the form, which proves that the zeros above come
    // from the failed loading and not from a counter that never counts.
    browse.mNuevo();
    EXPECT_EQ(shown.shown(), 1);
}

// "Nuevo Personal" fits a 1366x768 desktop, whose panel and the window's title bar take
// part of the screen the offscreen one gives whole: the form opens inside the free area and
// what its layout needs, with a title bar, fits the free area such a desktop leaves. Every
// page shows its texts whole.
TEST_F(EmployeeFormTest, NuevoPersonalFitsA1366x768Desktop)
{
    // A desktop panel and a title bar with the window's borders, 40 px each.
    constexpr int kPanel = 40;
    constexpr int kTitleBar = 40;
    // A schedule that rests on every day gives the longest entry of the schedule list.
    db->exec("INSERT IGNORE INTO horario (codhorario, ingreso1, thorario, descanso)"
             " VALUES ('09','08:00','N','LU_MA_MI_JU_VI_SA_DO')");
    TPERSONAL browse;
    // The checks sit inside the runner, so this counter guards against the form never opening and
    // the test passing without having checked anything.
    int opened = 0;
    browse.setDialogRunner([&](QDialog &d) {
        ++opened;
        d.show();
        // Lets the pending show and layout events run, so that the geometry measured next is the
        // final one.
        QApplication::processEvents();
        const QRect free = d.screen()->availableGeometry();
        EXPECT_TRUE(free.contains(d.frameGeometry())) << d.frameGeometry().bottom() << " of " << free.bottom();
        // With a free height of 768, for example, the layout may need at most 768 - 40 - 40 = 688
        // pixels.
        EXPECT_LE(d.minimumSizeHint().height() + kTitleBar, free.height() - kPanel)
            << "needs " << d.minimumSizeHint().height() << " px";
        auto *pages = d.findChild<QTabWidget *>();
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabEnabled(i))
                continue;
            // Each page is made current before it is measured, because the tab widget shows and
            // lays out only the current one. The widest entries are selected first, as a short one
            // could hide a cut text.
            pages->setCurrentIndex(i);
            test::showWidestItems(d);
            QApplication::processEvents();
            EXPECT_THAT(test::cutTexts(d), testing::IsEmpty()) << pages->tabText(i).toStdString();
        }
        pages->setCurrentIndex(2);
        EXPECT_THAT(screenshot(d, "Foredicionpersonal-laborales"), testing::IsEmpty());
    });
    browse.mNuevo();
    EXPECT_EQ(opened, 1);
}

// "Fecha Ingreso" of "Nuevo Personal" takes a date typed over it wherever a click left the
// caret, also once the field has the focus.
TEST_F(EmployeeFormTest, TheEntryDateTakesADateTypedOverIt)
{
    TPERSONAL browse;
    int opened = 0;
    browse.setDialogRunner([&](QDialog &d) {
        ++opened;
        auto &form = static_cast<Foredicionpersonal &>(d);
        d.show();
        QDateEdit *entry = form.fechaIngreso();
        auto *pages = d.findChild<QTabWidget *>();
        ASSERT_NE(pages, nullptr);
        // Finds the page by looking for the one that holds the field, so the order of the tabs may
        // change. The field has to be on the visible page to take the focus.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(entry))
                pages->setCurrentIndex(i);
        QApplication::processEvents();
        // The digits are typed without separators, in day, month, year order. Only the second date
        // may remain: 15032024 becomes "15/03/2024" with nothing left of 01022024.
        EXPECT_EQ(test::typeOverFocused(*entry, "01022024", "15032024"), "15/03/2024");
        // Checks the value as well as the text, since a save reads the date and not what the field
        // displays.
        EXPECT_EQ(entry->date(), QDate(2024, 3, 15));
    });
    browse.mNuevo();
    EXPECT_EQ(opened, 1);
}

} // namespace

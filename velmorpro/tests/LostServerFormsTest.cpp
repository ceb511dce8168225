// Every form of the main menu opened through its item with the server gone, as an operator
// who signed in before the server stopped meets it: one box each, the step's own words and
// the reason; a form whose loading failed is not shown; the lists the main window keeps
// come back once the server does.

#include "PrivateServer.h"
#include "RecordingMessages.h"
#include "SchemaUpgrade.h"
#include "TestDatabase.h"
#include "TestWorkDir.h"

#include "ProgramForms.h"
#include "ReportCatalogue.h"

#include "app/ProgramProfile.h"
#include "app/ProgramVariables.h"
#include "db/TModulo.h"
#include "mainwindow/FormOpeners.h"
#include "mainwindow/MENUVELMOR.h"
#include "security/Scramble.h"
#include "security/SecuritySettings.h"
#include "signin/WorkingData.h"
#include "ui/Progress.h"

#include <QApplication>

#include <algorithm>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace velmor;

namespace {

const QString kConnectReason = QStringLiteral("No se pudo conectar con el servidor de la base de datos");
// The database object's own words, which are never the step's.
const QStringList kGenericTexts = {QStringLiteral("Error al Conectar, Revise su Conexion"),
                                   QStringLiteral("Ocurrio un error en el Proceso Realizado")};

// Every dialog that becomes visible: its class is noted and it is closed as soon as its
// modal loop runs, so each item's opener returns.
class ShownDialogs : public QObject {
public:
    ShownDialogs() { qApp->installEventFilter(this); }
    ~ShownDialogs() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isWindow()) {
            shown << QString::fromLatin1(dialog->metaObject()->className()).section(QStringLiteral("::"), -1);
            QTimer::singleShot(0, this, [form = QPointer<QDialog>(dialog)] {
                if (form) {
                    form->show();
                    form->reject();
                }
            });
        }
        return false;
    }
};

QVariantList allRightsRow()
{
    QVariantList row;
    for (int i = 1; i <= 22; ++i)
        row << QStringLiteral("S");
    row << QString() << QString() << ENCRY("OPERADOR");
    return row;
}

// The items of the main window that open a form: its menus and its toolbar, as it built
// them for an operator with every right.
QList<QAction *> formItems(MENUVELMOR &w)
{
    // The shell's own actions, and the fingerprint administration, which is velcontroler's
    // window (another program, started and waited for).
    static const QStringList shellActions = {"flogin", "frefresca", "Fsalir", "mAyuda", "ffinal", "fregistrardriver",
                                             "fregistrarhuellas"};
    QList<QAction *> out;
    auto take = [&](QAction *a) {
        if (!a->isSeparator() && !a->menu() && !shellActions.contains(a->objectName())
            && !a->objectName().startsWith(QLatin1String("fejecutar")))
            out << a;
    };
    for (QAction *top : w.menuBar()->actions())
        if (top->menu())
            for (QAction *a : top->menu()->actions())
                take(a);
    for (QToolBar *bar : w.findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            take(a);
    return out;
}

class LostServerFormsTest : public ::testing::Test {
protected:
    // One server and database for the suite: a test that stops the server leaves it to the
    // next one to start again.
    static void SetUpTestSuite() { server = new test::PrivateServer; }
    static void TearDownTestSuite()
    {
        if (db && !server->running() && server->start())
            db->reopen(); // the database goes as it came, through the server
        delete db;
        db = nullptr;
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server->running() && !server->start())
            GTEST_SKIP() << server->failure().toStdString();
        setCurrentProgram(ProgramKind::Main);
        saved = globals();
        const auto security = ensureSecuritySettings(dir.file(QString::fromLatin1(kSettingsFileName)));
        ASSERT_TRUE(security);
        setCurrentSecurity(*security);
        if (db) {
            db->reopen();
            db->writeConnectionFile();
        } else {
            db = new test::TestDatabase(QStringLiteral("lostforms"), server->address());
            db->writeConnectionFile();
            TModulo modulo;
            NoProgress tables, columns, data;
            schema::UpgradeReport report;
            schema::SchemaUpgrade(modulo, {tables, columns, data}).createDatabase(report);
        }
        for (const char *t : {"gpempres", "gpgrupo", "gpopcion", "zfreloj", "personal"})
            db->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        db->exec("INSERT INTO gpempres (gpempresa, gprazonsoc) VALUES ('EMP01','EMPRESA UNO')");
        db->exec("INSERT INTO gpgrupo (gpgrupo, gpdesgrup) VALUES ('GRU01','OBREROS')");
        db->exec("INSERT INTO gpopcion (gpopcion, gpdesopc1) VALUES ('OPC01','CONTRATADOS')");
        db->exec("INSERT INTO zfreloj (zfnumero, zfnombre, zfip, zfcom) VALUES ('001','PUERTA','10.0.0.1','ZK')");
        db->exec("INSERT INTO personal (codperson, nomperson, activo, gpempresa, gpgrupo, gpopcional, horario)"
                 " VALUES ('00000001','ANA TORRES','S','EMP01','GRU01','OPC01','01')");
        // The operator signed in while the server answered: the working data of the sign-in.
        ProgramVariables &g = globals();
        g.CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
        g.COPERADOR = QStringLiteral("ADMIN");
        g.NNIVELACCESO = 4;
        g.AOPERADOR = allRightsRow();
        {
            TModulo modulo;
            ASSERT_TRUE(WorkingDataLoader(modulo, nullptr).mCargare());
        }
        const auto templates = reports::readTemplateSources(QStringLiteral(VELMOR_CATALOGUE_SOURCES "/normal"));
        ASSERT_TRUE(templates);
        for (const reports::ReportRow &r : *templates)
            g.ADATAREP.append({r.code, r.title, r.templateText, r.active, r.level, r.variants, r.form});
        ASSERT_FALSE(g.AEMPRESAG.isEmpty());
        ASSERT_EQ(g.ARELOJES.size(), 1);
        registerProgramForms();
        boxes.clear();
    }
    void TearDown() override
    {
        formOpeners().clear();
        globals() = saved;
    }

    inline static test::PrivateServer *server = nullptr;
    inline static test::TestDatabase *db = nullptr;
    test::TestWorkDir dir;
    test::RecordingMessages boxes;
    ProgramVariables saved;
};

TEST_F(LostServerFormsTest, EveryItemSaysInOneBoxWhatFailedAndWhyAndShowsNoEmptyForm)
{
    MENUVELMOR w;
    w.FMENU();
    const QList<QAction *> items = formItems(w);
    ASSERT_GE(items.size(), 39);
    server->kill();

    QStringList faults;
    int failedLoads = 0;
    for (QAction *item : items) {
        if (!item->isEnabled())
            continue; // its form is not built into the program
        const QString name = item->text().remove(QLatin1Char('&')).trimmed() + " (" + item->objectName() + ")";
        boxes.clear();
        ShownDialogs shown;
        item->trigger();
        QStringList texts;
        bool aboutTheServer = false;
        for (const auto &b : boxes.boxes()) {
            texts << b.kind + ": " + b.text;
            aboutTheServer = aboutTheServer || b.text.contains(kConnectReason)
                             || std::any_of(kGenericTexts.cbegin(), kGenericTexts.cend(),
                                            [&b](const QString &t) { return b.text.contains(t); });
        }
        // A form that needs no server to open opens as always (a failure of a read at its
        // opening cannot pass unsaid: the opener says it).
        if (!aboutTheServer)
            continue;
        ++failedLoads;
        if (boxes.boxes().size() != 1) {
            faults << name + QStringLiteral(" showed %1 boxes: ").arg(boxes.boxes().size()) + texts.join(" | ");
            continue;
        }
        const test::RecordedMessage &box = boxes.boxes().front();
        const QString step = box.text.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (box.kind != QLatin1String("stop") || !box.text.contains(kConnectReason) || kGenericTexts.contains(step))
            faults << name + " showed: " + texts.join(" | ");
        if (!shown.shown.isEmpty())
            faults << name + " was shown after its loading failed: " + shown.shown.join(", ");
    }
    EXPECT_GE(failedLoads, 26) << "the forms that read at opening";
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

// The terminal list the main window keeps for the other forms: the register's failed
// reload leaves it as it was and says nothing more, and the next item reads it again once
// the server answers, so "Descargar" offers the terminals without "Refrescar".
TEST_F(LostServerFormsTest, TheTerminalListComesBackWithTheServer)
{
    MENUVELMOR w;
    w.FMENU();
    const auto action = [&w](const char *handler) {
        for (QAction *a : w.findChildren<QAction *>())
            if (a->objectName() == QLatin1String(handler))
                return a;
        return static_cast<QAction *>(nullptr);
    };
    ASSERT_NE(action("frelojes"), nullptr);
    ASSERT_NE(action("fdescargar"), nullptr);
    server->kill();
    {
        ShownDialogs shown;
        action("frelojes")->trigger();
        EXPECT_TRUE(shown.shown.isEmpty());
    }
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes().front().text.startsWith("Error al Iniciar Mantenimiento de Relojes\n"));
    ASSERT_EQ(globals().ARELOJES.size(), 1) << "the list read at the sign-in stays";

    ASSERT_TRUE(server->start()) << server->failure().toStdString();
    db->reopen();
    db->exec("INSERT INTO zfreloj (zfnumero, zfnombre, zfip, zfcom) VALUES ('002','PATIO','10.0.0.2','ZK')");
    boxes.clear();
    ShownDialogs shown;
    action("fdescargar")->trigger();
    EXPECT_EQ(shown.shown, QStringList{"Timportarreloji"});
    ASSERT_EQ(globals().ARELOJES.size(), 2);
    EXPECT_EQ(globals().ARELOJES.at(1).value(1).toString().trimmed(), "PATIO");
    EXPECT_EQ(boxes.count("stop"), 0);
}

} // namespace

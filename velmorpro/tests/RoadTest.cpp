// The main road of a new office, walked through the program's own forms on an empty
// database: the first sign-in with the tables it offers, the catalogues, a weekly schedule, two terminals (a QW terminal
// without web service, a ZK terminal) and two employees; the download of both terminals
// through velcontroler from the emulators, the consolidation, the period processing, a
// vacation entered in the punch review, a holiday, a second processing and the attendance
// listing printed to PDF. Each step is checked in the stored rows.

#include "DatabaseSuite.h"
#include "LoopbackTerminal.h"
#include "NullWrites.h"
#include "QtPrinting.h"
#include "PdfText.h"
#include "QwTestTerminal.h"
#include "RecordingPresenter.h"

#include "CatalogueForm.h"
#include "Ehorarios.h"
#include "Foredicionpersonal.h"
#include "ProcessingForms.h"
#include "SchemaForms.h"
#include "ReportCatalogue.h"
#include "TConceptos.h"
#include "TFeriados.h"
#include "THorario.h"
#include "TIngresysali.h"
#include "StaffListModel.h"
#include "TPERSONAL.h"
#include "TProcesarper.h"
#include "Timportarreloji.h"
#include "Tprocesarmarcas.h"
#include "Trelojes.h"
#include "attendance/TListIngreso.h"
#include "factualizardatos.h"
#include "ProgramReportContext.h"

#include "app/ProgramVariables.h"
#include "mainwindow/FormOpeners.h"
#include "security/SecuritySettings.h"
#include "signin/SignInCheck.h"
#include "signin/Tingreso.h"
#include "dialogs/TEdit.h"
#include "signin/WorkingData.h"
#include "ui/Progress.h"
#include "zkwire/ZkTerminalServer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimeEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>

using namespace velmor;

namespace {

// The week of the road: Monday 4 to Sunday 10 March 2024.
const QDate kMonday(2024, 3, 4);
const QDate kSunday = kMonday.addDays(6);

class RoadTest : public test::DatabaseSuite<RoadTest> {
public:
    static constexpr const char *kPrefix = "road";

protected:
    void SetUp() override
    {
        DatabaseSuite::SetUp();
        if (IsSkipped())
            return;
        saved = globals();
        // The working folder velcontroler runs in: the installation's settings, and a
        // runtime folder of its own for the instance lock.
        const auto security = ensureSecuritySettings(dir.file(QString::fromLatin1(kSettingsFileName)));
        ASSERT_TRUE(security);
        setCurrentSecurity(*security);
        db->writeConnectionFile(); // scrambled with this installation's key
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        QDir().mkpath(dir.file("run"));
        QFile::setPermissions(dir.file("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.file("run").toLocal8Bit());
        controller.program = QStringLiteral(VELCONTROLER_PATH);
        globals().NNIVELACCESO = 4;
        globals().CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
        setIntroReportHook([](QWidget *, const IntroReport &) {});
        qwtest::quickTimings();
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        qw.stop();
        ondrasil::setDeviceTimings({});
        setIntroReportHook({});
        formOpeners().clear();
        if (previousRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previousRuntime);
        globals() = saved;
    }

    QStringList rows(const QString &sql) const
    {
        QSqlQuery q(db->connection());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList out;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString().trimmed();
            out << values.join('|');
        }
        return out;
    }
    QString day(const char *code, const QDate &date, const char *columns) const
    {
        return rows(QStringLiteral("SELECT %1 FROM bpdata WHERE codigo = '%2' AND fecha = '%3'")
                        .arg(QLatin1String(columns), QLatin1String(code), date.toString(Qt::ISODate)))
            .value(0);
    }
    // The boxes of one kind shown since the last look at them.
    QStringList newBoxes(const char *kind = "stop")
    {
        QStringList out;
        for (qsizetype i = seen; i < boxes.boxes().size(); ++i)
            if (boxes.boxes().at(i).kind == QLatin1String(kind))
                out << boxes.boxes().at(i).text;
        seen = boxes.boxes().size();
        return out;
    }
    // "&Refrescar": the working data of the sign-in loaded again, with the listings'
    // templates of the report catalogue.
    void refresh()
    {
        TModulo modulo;
        ASSERT_TRUE(WorkingDataLoader(modulo, nullptr).mCargare());
        const auto templates = reports::readTemplateSources(QStringLiteral(VELMOR_CATALOGUE_SOURCES "/normal"));
        ASSERT_TRUE(templates);
        globals().ADATAREP.clear();
        for (const reports::ReportRow &r : *templates)
            globals().ADATAREP.append({r.code, r.title, r.templateText, r.active, r.level, r.variants, r.form});
    }

    ProgramVariables saved;
    qsizetype seen = 0;
    QByteArray previousRuntime;
    ControllerRunOptions controller;
    qwterm::Emulator qw;
    zk::ZkTerminalServer zk;
};

// Acts on the next modal form of class Form that the program opens and ends it when the
// act left it open, while the opener's exec() runs.
template <class Form>
class OnNextModal {
public:
    explicit OnNextModal(std::function<void(Form &)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *form = dynamic_cast<Form *>(QApplication::activeModalWidget());
            if (!form)
                return;
            m_timer.stop();
            m_act(*form);
            ++m_runs;
            if (form->isVisible())
                static_cast<QDialog *>(form)->reject();
        });
        m_timer.start();
    }
    int runs() const { return m_runs; }

private:
    std::function<void(Form &)> m_act;
    QTimer m_timer;
    int m_runs = 0;
};

void typeCatalogueRow(CatalogueForm &form, const QStringList &values)
{
    form.mAgregar();
    for (int i = 0; i < values.size(); ++i)
        if (form.field(i)->isEnabled())
            form.field(i)->setText(values.at(i));
    form.mGuardar();
}

void typeIp(Trelojes &form, const QString &address)
{
    const QStringList parts = address.split('.');
    for (int i = 0; i < 4; ++i)
        form.ipField(i)->setText(parts.value(i));
}

TEST_F(RoadTest, ANewOfficeFromTheEmptyDatabaseToThePrintedAttendance)
{
    // The first sign-in on the empty database: the sign-in offers the tables, and a new
    // office has no older installation to bring in; then the master operator is admitted.
    registerSchemaForms();
    registerProcessingForms();
    {
        const QString master = currentSecurity().masterCode;
        OnNextModal<factualizardatos> creation([this](factualizardatos &form) {
            boxes.answer(false);
            form.procesar->trigger();
            EXPECT_TRUE(form.lastReport().emptyDatabase);
        });
        SignInCheck signIn(nullptr);
        ASSERT_EQ(signIn.fvalidaop(master), CodeCheck::Accepted);
        EXPECT_EQ(creation.runs(), 1);
        ASSERT_EQ(signIn.fvalclave(currentSecurity().masterPassword, master), PasswordCheck::Accepted);
        ASSERT_TRUE(signIn.fingresar(master));
        EXPECT_EQ(globals().COPERADOR, master);
    }
    EXPECT_TRUE(boxes.has("Desea Actualizar la Data de Versiones 2.0018 o Mayor a la presente Versión"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM gconceptos"), QStringList{"25"});
    EXPECT_EQ(rows("SELECT abrconcepto FROM gconceptos WHERE codconcepto = 'V'"), QStringList{"Vac."});
    const test::NullWrites nulls(*db);
    newBoxes();

    // Company, group and option; a concept of the office's own; the weekly schedule.
    {
        Tempresa empresas;
        empresas.show();
        typeCatalogueRow(empresas, {"EMP01", "TALLERES ANDINOS SAC", "20100200300", "AV. LIMA 100", "", "", ""});
        TGrupos grupos;
        grupos.show();
        typeCatalogueRow(grupos, {"GRU01", "PLANTA", "", ""});
        TOpciones opciones;
        opciones.show();
        typeCatalogueRow(opciones, {"OPC01", "NOMBRADOS", "", ""});
    }
    EXPECT_EQ(rows("SELECT gpempresa, gprazonsoc FROM gpempres"), QStringList{"EMP01|TALLERES ANDINOS SAC"});
    EXPECT_EQ(rows("SELECT gpgrupo, gpdesgrup FROM gpgrupo"), QStringList{"GRU01|PLANTA"});
    EXPECT_EQ(rows("SELECT gpopcion, gpdesopc1 FROM gpopcion"), QStringList{"OPC01|NOMBRADOS"});
    {
        TConceptos conceptos;
        conceptos.show();
        conceptos.mAgregar();
        conceptos.codigo->setText("R");
        conceptos.descripcion->setText("REUNION SINDICAL");
        conceptos.abreviatura->setText("R/S.");
        conceptos.tipo->setCurrentIndex(conceptos.tipo->findText("REMUNERABLE"));
        emit conceptos.tipo->activated(conceptos.tipo->currentIndex());
        conceptos.motivo->setCurrentIndex(conceptos.motivo->findText("PERMISO C/PAGO"));
        emit conceptos.motivo->activated(conceptos.motivo->currentIndex());
        conceptos.mGuardar();
    }
    EXPECT_EQ(rows("SELECT CONCAT_WS('|', desconcepto, abrconcepto, tconcepto) FROM gconceptos WHERE codconcepto = 'R'"),
              QStringList{"REUNION SINDICAL|R/S.|P"});
    {
        THorario horarios;
        horarios.setEditorRunner([](Ehorarios &e) {
            e.show();
            e.codigo->setText("01");
            const char *times[4] = {"08:00", "12:00", "13:00", "17:00"};
            for (int i = 0; i < 4; ++i)
                e.general[i]->setTime(QTime::fromString(QString::fromLatin1(times[i]), "hh:mm"));
            e.descanso[5]->setChecked(true); // Saturday
            e.descanso[6]->setChecked(true); // Sunday
            e.mGenerar();
            e.mGuardar();
        });
        horarios.show();
        horarios.mAgregar();
    }
    EXPECT_EQ(rows("SELECT codhorario, thorario, ingreso1, salida3, descanso FROM horario"),
              QStringList{"01|N|08:00|17:00|DO_SA_"});
    EXPECT_EQ(newBoxes(), QStringList());

    // The terminals: a QW terminal on its port 5005 without web service (as most offices
    // have it), a ZK terminal on 4370; each tested through velcontroler.
    qwtest::usualTerminal(qw, 1);
    const QString qwAddress = test::startOnLoopback([this](const std::string &a) { return qw.listenTcp(5005, a) != 0; });
    const QString zkAddress = test::startOnLoopback(zk);
    ASSERT_FALSE(qwAddress.isEmpty());
    ASSERT_FALSE(zkAddress.isEmpty());
    {
        Trelojes relojes;
        relojes.setControllerOptions(controller);
        relojes.show();
        struct Terminal {
            const char *name;
            QString address;
            bool qn;
        };
        for (const Terminal &t : {Terminal{"COMEDOR", qwAddress, true}, Terminal{"PORTERIA", zkAddress, false}}) {
            SCOPED_TRACE(t.name);
            relojes.agregar();
            relojes.descripcion()->setText(t.name);
            typeIp(relojes, t.address);
            (t.qn ? relojes.familyQn() : relojes.familyZk())->setChecked(true);
            relojes.webService()->setChecked(false);
            relojes.grabar();
            ASSERT_EQ(newBoxes(), QStringList());
            EXPECT_EQ(relojes.message()->text(), QStringLiteral("Falta Testear Reloj ") + t.name);
            relojes.test();
            EXPECT_EQ(relojes.message()->text(), QStringLiteral("Reloj %1 Testeado Correctamente").arg(t.name));
        }
        EXPECT_FALSE(relojes.testDue());
    }
    EXPECT_EQ(rows("SELECT zfnumero, zfnombre, zfip, zfcom, zkpuerto, modo FROM zfreloj ORDER BY zfnumero"),
              (QStringList{"001|COMEDOR|" + qwAddress + "|QN||", "002|PORTERIA|" + zkAddress + "|ZK||"}));
    refresh();
    ASSERT_EQ(globals().ARELOJES.size(), 2);

    // Two employees through the staff browse, on the schedule of the office.
    {
        TPERSONAL personal;
        struct Employee {
            const char *code, *name, *dni;
        };
        const Employee staff[] = {{"1", "ana torres", "11111111"}, {"2", "luis quispe", "22222222"}};
        int next = 0;
        personal.setDialogRunner([&](QDialog &d) {
            auto &form = static_cast<Foredicionpersonal &>(d);
            form.mCargar();
            form.field("codperson")->setText(staff[next].code);
            form.field("nomperson")->setText(staff[next].name);
            form.field("dniperson")->setText(staff[next].dni);
            form.horario()->setCurrentIndex(1);
            form.mGrabar();
        });
        for (next = 0; next < 2; ++next)
            personal.mNuevo();
        EXPECT_EQ(personal.staffModel()->rows().size(), 2);
    }
    EXPECT_EQ(rows("SELECT codperson, nomperson, dniperson, gpempresa, gpgrupo, gpopcional, horario, activo"
                   " FROM personal ORDER BY codperson"),
              (QStringList{"00000001|ANA TORRES|11111111|EMP01|GRU01|OPC01|01|S",
                           "00000002|LUIS QUISPE|22222222|EMP01|GRU01|OPC01|01|S"}));
    EXPECT_EQ(newBoxes(), QStringList());

    // A week on the terminals: Ana punches on the QW terminal Monday to Thursday and is
    // away on Friday; Luis on the ZK terminal, ten minutes late every morning.
    qw.withModel([](qwterm::TerminalModel &m) {
        for (int d = 0; d < 4; ++d)
            for (const auto &[h, mi] : {std::pair{8, 0}, {12, 0}, {13, 0}, {17, 0}})
                m.addAttendance(1, 1, 0, 2024, 3, 4 + d, h, mi, 0);
    });
    zk.withStore([](zk::ZkTerminalStore &s) {
        for (int d = 0; d < 5; ++d)
            for (const auto &[h, mi] : {std::pair{8, 10}, {12, 0}, {13, 0}, {17, 0}})
                s.addPunch("2", {2024, 3, 4 + d, h, mi, 0});
    });
    {
        Timportarreloji descarga;
        descarga.setControllerOptions(controller);
        descarga.show();
        for (int i = 1; i <= 2; ++i) {
            descarga.terminals()->setCurrentIndex(i);
            descarga.descargar();
            EXPECT_EQ(descarga.lastOutcome().kind, DownloadOutcome::Kind::Done) << i;
        }
        EXPECT_EQ(newBoxes("info"), QStringList(2, QStringLiteral("Proceso De Descarga Terminado")));
    }
    EXPECT_EQ(rows("SELECT device, codperson, COUNT(*) FROM fmarcas GROUP BY device, codperson"),
              (QStringList{"001|00000001|16", "002|00000002|20"}));

    // Consolidation into the punch table.
    {
        Tprocesarmarcas procesar;
        procesar.show();
        procesar.startDate()->setDate(kMonday);
        procesar.endDate()->setDate(kSunday);
        procesar.procesar();
        EXPECT_EQ(procesar.lastOutcome().taken, 36);
    }
    EXPECT_EQ(rows("SELECT codpersona, COUNT(*) FROM asiste GROUP BY codpersona"),
              (QStringList{"00000001|16", "00000002|20"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM fmarcas WHERE verificado = 'X'"), QStringList{"36"});

    // The period processing of the week.
    const auto processWeek = [&] {
        TProcesarper periodo(globals().CVERSION);
        periodo.show();
        periodo.oFechai->setDate(kMonday);
        periodo.oFechaf->setDate(kSunday);
        periodo.mProcesar();
        EXPECT_FALSE(periodo.lprocesando);
    };
    processWeek();
    EXPECT_EQ(rows("SELECT codigo, COUNT(*) FROM bpdata GROUP BY codigo"), (QStringList{"00000001|7", "00000002|7"}));
    EXPECT_EQ(day("00000001", kMonday, "marca1, marca4, horas"), "08:00|17:00|08:00");
    EXPECT_EQ(day("00000002", kMonday, "marca1, tardanza"), "08:10|00:10");
    EXPECT_EQ(day("00000001", kMonday.addDays(4), "falta"), "S");

    // Friday a vacation day for Ana, in her punch review opened from the staff browse.
    {
        TPERSONAL personal;
        personal.show();
        personal.fechaInicio()->setDate(kMonday);
        personal.fechaFinal()->setDate(kSunday);
        OnNextModal<TIngresysali> review([](TIngresysali &form) {
            form.fespeciales();
            const QAbstractItemModel *concepts = form.conceptList()->model();
            for (int r = 0; r < concepts->rowCount(); ++r)
                if (concepts->index(r, 0).data().toString().trimmed() == "V")
                    form.conceptList()->selectRow(r);
            form.fechaInicial()->setDate(kMonday.addDays(4));
            form.fechaFinal()->setDate(kMonday.addDays(4));
            form.fProcesabloque();
            form.fconsolida();
        });
        personal.selectRow(0);
        personal.mAjustar();
        EXPECT_EQ(review.runs(), 1);
    }
    EXPECT_TRUE(boxes.has("El proceso ha finalizado "));
    EXPECT_EQ(rows("SELECT hora, estado FROM asiste WHERE codpersona = '00000001' AND fecha = '2024-03-08'"),
              QStringList{"xx|V"});
    EXPECT_EQ(day("00000001", kMonday.addDays(4), "observaci, vacacion, falta"), "Vac.|S|");

    // A holiday on Tuesday, and the week processed again.
    {
        TFeriados feriados;
        feriados.show();
        feriados.mAgregar();
        feriados.fecha()->setDate(kMonday.addDays(1));
        feriados.motivo()->setText("dia de la fundacion");
        feriados.mGuardar();
    }
    EXPECT_EQ(rows("SELECT fecha, tipo FROM feriado"), QStringList{"2024-03-05|DIA DE LA FUNDACION"});
    processWeek();
    EXPECT_EQ(day("00000001", kMonday.addDays(1), "feriado"), "S");
    EXPECT_EQ(day("00000002", kMonday.addDays(1), "feriado"), "S");
    EXPECT_EQ(day("00000001", kMonday.addDays(4), "observaci, vacacion, falta"), "Vac.|S|");
    EXPECT_EQ(day("00000002", kMonday.addDays(2), "marca1, tardanza"), "08:10|00:10");

    // The attendance listing of the week, printed.
    refresh();
    reports::test::RecordingPresenter presenter(dir.path());
    {
        NoProgress quiet;
        const reports::ReportContext context = reports::programReportContext(); // the form keeps it
        reports::TListIngreso listado(context);
        listado.setProgress(&quiet);
        listado.show();
        listado.fechaIni()->setDate(kMonday);
        listado.fechaFin()->setDate(kSunday);
        listado.mProcesar();
        EXPECT_EQ(listado.core().rows().size(), 14);
        ASSERT_NE(listado.printMenu(), nullptr);
        ASSERT_FALSE(listado.printMenu()->actions().isEmpty());
        listado.printMenu()->actions().first()->trigger();
    }
    ASSERT_EQ(presenter.runs.size(), 1);
    const QString text = reports::test::pdfText(presenter.runs.first().pdf);
    for (const char *expected : {"ANA TORRES", "LUIS QUISPE", "04/03/2024", "08/03/2024", "08:10", "Vac.",
                                 "Del 04/03/2024 al 10/03/2024"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();

    // Along the whole road: no box under the wait window, no NULL into a NOT NULL column.
    EXPECT_EQ(boxes.underWaitWindow(), QStringList());
    EXPECT_EQ(nulls.noted(), QStringList());
}

} // namespace

namespace {
// The first sign-in on an empty database, on the sign-in form: Return in the code field
// offers the tables, and once they are made Return in the password field checks the
// password as on any later sign-in.
TEST_F(RoadTest, AfterTheFirstSignInMadeTheTablesReturnInThePasswordFieldChecksIt)
{
    for (const QString &table : rows(QStringLiteral("SHOW TABLES")))
        db->exec(QStringLiteral("DROP TABLE `%1`").arg(table));
    registerSchemaForms();
    const QString master = currentSecurity().masterCode;
    OnNextModal<factualizardatos> creation([this](factualizardatos &form) {
        boxes.answer(false);
        form.procesar->trigger();
    });
    Tingreso form;
    form.show();
    form.activateWindow();
    form.codigo->setFocus();
    QApplication::processEvents();
    form.codigo->setText(master);
    QTest::keyClick(form.codigo, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(creation.runs(), 1);
    EXPECT_GT(rows(QStringLiteral("SHOW TABLES")).size(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form.clave);
    form.clave->setText(currentSecurity().masterPassword);
    QTest::keyClick(form.clave, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(globals().LINGRESO);
    EXPECT_EQ(globals().COPERADOR, master.trimmed().toUpper());
    // Return in the password field signs in, as "Ingresar" does: the sign-in is over.
    EXPECT_EQ(form.result(), QDialog::Accepted);
}
} // namespace

#include "IntroReport.h"
#include "PdfText.h"
#include "RecordingMessages.h"
#include "RecordingPresenter.h"
#include "ReportPrinter.h"
#include "TestWorkDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace velmor::reports;
using velmor::reports::test::pdfText;
using velmor::reports::test::RecordingPresenter;

namespace {

TEST(IntroReport, ShowsVersionOperatorDatabaseNameAndStation)
{
    velmor::test::TestWorkDir dir;
    RecordingPresenter presenter;
    ReportContext c;
    c.CVERSION = QStringLiteral("Velmor Duv - 4.0.0.13 ");
    c.COPERADOR = QStringLiteral("SUPERV");
    QFile f(QStringLiteral(VELMOR_CATALOGUE_SOURCES) + QStringLiteral("/normal/INTRO.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    c.ADATAREP = {ReportRow{QStringLiteral("INTRO "), QStringLiteral("Intro"), QString::fromUtf8(f.readAll()),
                            QStringLiteral("1"), QStringLiteral("0"), {}, {}}};
    const IntroData data{QStringLiteral("velmor_planta"), QStringLiteral("MARIA SUPERVISORA"), QStringLiteral("pc-rrhh-01")};
    ASSERT_TRUE(showIntroReport(c, data));
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto *set = presenter.runs.first().dataSet(QStringLiteral("oDataSet0"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->fields, (QStringList{"fechacompilacion", "version", "operador", "basedatos", "nombreop", "terminal"}));
    EXPECT_EQ(set->rows.first().first(), QVariant(QStringLiteral("12 de Agosto del 2014 - 14:00")));
    EXPECT_EQ(presenter.runs.first().title, QString());
    EXPECT_EQ(presenter.runs.first().buttons, 0);
    const QString text = pdfText(presenter.runs.first().pdf);
    for (const char *s : {"Velmor Duv - 4.0.0.13", "SUPERV - MARIA SUPERVISORA", "velmor_planta", "pc-rrhh-01",
                          "12 de Agosto del 2014 - 14:00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(s))) << s << "\n" << text.toStdString();
}

TEST(IntroReport, WithoutAnIntroRowNothingIsShown)
{
    velmor::test::TestWorkDir dir;
    RecordingPresenter presenter;
    ReportContext c;
    EXPECT_FALSE(showIntroReport(c, IntroData{QString::fromLatin1(kNoDatabaseName), {}, {}}));
    EXPECT_TRUE(presenter.runs.isEmpty());
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(kTemplateFile)));
}

} // namespace

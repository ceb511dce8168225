/*
 * Runs the introductory report from a template file on disk to the text of the finished PDF. A
 * helper writes the template and fills the field and value lists, showIntroReport renders them,
 * and a recording presenter keeps the run for inspection. The presenter has to exist before the
 * report is shown, and the work directory before the template is written.
 */
#include "IntroReport.h"
#include "PdfText.h"
#include "RecordingMessages.h"
#include "RecordingPresenter.h"
#include "ReportPrinter.h"
#include "TestWorkDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace velmor::reports;
using velmor::reports::test::pdfText;
using velmor::reports::test::RecordingPresenter;

namespace {

// The report as the loading of the working data prepares it.
velmor::IntroReport preparedIntro(const QByteArray &templateText)
{
    // The path is relative, so it resolves against the current directory. Both tests create their
    // TestWorkDir before calling this helper.
    QDir().mkpath(QStringLiteral("reportes"));
    QFile out(QString::fromLatin1(velmor::kIntroTemplatePath));
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // The file is closed, and its buffer flushed, when the helper returns. That is before
    // showIntroReport starts reading the template.
    out.write(templateText);
    velmor::IntroReport report;
    report.templatePath = QString::fromLatin1(velmor::kIntroTemplatePath);
    // Names and values are matched by position, so both lists must keep the same order and length.
    report.fields = {"fechacompilacion", "version", "operador", "basedatos", "nombreop", "terminal"};
    report.row = {QStringLiteral("12 de Agosto del 2014 - 14:00"), QStringLiteral("Velmor Duv - 4.0.0.13 "),
                  QStringLiteral("SUPERV"), QStringLiteral("velmor_planta"), QStringLiteral("MARIA SUPERVISORA"),
                  QStringLiteral("pc-rrhh-01")};
    return report;
}

TEST(IntroReport, ShowsVersionOperatorDatabaseNameAndStation)
{
    velmor::test::TestWorkDir dir;
    RecordingPresenter presenter;
    QFile f(QStringLiteral(VELMOR_CATALOGUE_SOURCES) + QStringLiteral("/normal/INTRO.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    showIntroReport(nullptr, preparedIntro(f.readAll()));
    ASSERT_EQ(presenter.runs.size(), 1);
    const auto *set = presenter.runs.first().dataSet(QStringLiteral("oDataSet0"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->fields, (QStringList{"fechacompilacion", "version", "operador", "basedatos", "nombreop", "terminal"}));
    EXPECT_EQ(presenter.runs.first().title, QString());
    EXPECT_EQ(presenter.runs.first().buttons, 0);
    const QString text = pdfText(presenter.runs.first().pdf);
    // SUPERV - MARIA SUPERVISORA joins operador and nombreop, so this text exists only in the
    // rendered page and in no single field.
    for (const char *s : {"Velmor Duv - 4.0.0.13", "SUPERV - MARIA SUPERVISORA", "velmor_planta", "pc-rrhh-01",
                          "12 de Agosto del 2014 - 14:00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(s))) << s << "\n" << text.toStdString();
}

TEST(IntroReport, AFaultyOrMissingTemplateShowsNothing)
{
    velmor::test::TestWorkDir dir;
    velmor::test::RecordingMessages boxes;
    RecordingPresenter presenter;
    // Two failures in turn: a template that is not well-formed XML, then a path with no file
    // behind it. Neither may reach the presenter.
    showIntroReport(nullptr, preparedIntro("<report><broken"));
    velmor::IntroReport missing;
    missing.templatePath = QStringLiteral("reportes/none.fr3");
    showIntroReport(nullptr, missing);
    EXPECT_TRUE(presenter.runs.isEmpty());
}

} // namespace

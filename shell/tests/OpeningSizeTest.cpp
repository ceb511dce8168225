// Opening sizes of forms on screens of several sizes, and the check of the screenshots
// that finds captions and column headers cut by their widgets.

#include "FormScreenshot.h"
#include "ui/OpeningSize.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmor {
namespace {

using testing::IsEmpty;
using testing::SizeIs;

// Works on plain sizes with no window involved. The form is 1000x600 at 1366x768, the screen on
// which it opens unchanged.
TEST(OpeningSize, KeepsItsShareOfTheScreenWithinWhatTheLayoutNeedsAndTheFreeArea)
{
    // The smaller of the two ratios sets the scale: 2560x768 is 1.87 times as wide but no higher,
    // so the size stays 1000x600. At 1024x600 the share would be about 750x450, below the 900x500
    // the layout needs, so the need wins. At 800x600 a need of 1200x700 is cut to 784x560, which
    // is 16 and 40 pixels less than the screen.
    struct Case {
        const char *what;
        QSize available;
        QSize least;
        QSize expected;
    } cases[] = {
        {"the reference screen", {1366, 768}, {300, 200}, {1000, 600}},
        {"a screen twice as large", {2732, 1536}, {300, 200}, {2000, 1200}},
        {"a wide screen scales by its height", {2560, 768}, {300, 200}, {1000, 600}},
        {"a small screen, bounded by the layout's need", {1024, 600}, {900, 500}, {900, 500}},
        {"the layout needs more than the screen has", {800, 600}, {1200, 700}, {784, 560}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(openingSize({1000, 600}, c.available, c.least), c.expected) << c.what;
}

TEST(OpeningSize, OpensAtItsSizeOnTheSuitesScreen)
{
    QDialog form;
    // The expected size is the nominal one, unscaled, so this also pins down the screen the suite
    // runs on: a smaller one would give another size.
    openAt(form, {1000, 600});
    form.show();
    EXPECT_EQ(form.size(), QSize(1000, 600));
}

// A grid that stretches its last column, fitted before it is shown, gives that column the room
// its caption needs, not the width it had.
TEST(OpeningSize, FittedColumnsOfAStretchingGridFitItsWidth)
{
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Usuario"), QStringLiteral("Est."), QStringLiteral("Tipo")});
    QTableView grid;
    grid.setModel(&model);
    // The row header would take its width from the viewport, and the comparison below is meant for
    // the columns alone.
    grid.verticalHeader()->hide();
    grid.horizontalHeader()->setStretchLastSection(true);
    // Called before the grid has its final size. If the last column's present width were kept as
    // its minimum, the three could be wider than the 180 pixels set next.
    fitColumns(grid, true);
    grid.resize(180, 120);
    grid.show();
    QApplication::processEvents();
    // length() is the sum of the column widths; above the viewport's width the grid would have to
    // scroll sideways.
    EXPECT_LE(grid.horizontalHeader()->length(), grid.viewport()->width());
    EXPECT_TRUE(grid.horizontalHeader()->stretchLastSection());
}

// A small form whose texts fit or not, by the width it is given.
struct Sample {
    // Declared first and so destroyed last. It owns the widgets made with new below, which become
    // its children through the layouts and must not be deleted by hand.
    QDialog form;
    QLabel *label = new QLabel(QStringLiteral("Descansos y Tolerancia"));
    QPushButton *button = new QPushButton(QStringLiteral("&Procesar Periodo Completo"));
    QGroupBox *box = new QGroupBox(QStringLiteral("Periodo a Evaluar de la Empresa"));
    QLineEdit *total = new QLineEdit(QStringLiteral(" 1250"));
    QStandardItemModel model{2, 3};
    QTableView *grid = new QTableView;

    Sample()
    {
        auto *layout = new QVBoxLayout(&form);
        auto *row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(button);
        total->setReadOnly(true);
        row->addWidget(total);
        // The row has no widget of its own until it joins the form's layout, so this is where the
        // label, the button and the field get the form as parent.
        layout->addLayout(row);
        new QVBoxLayout(box);
        layout->addWidget(box);
        model.setHorizontalHeaderLabels({QStringLiteral("Codigo"), QStringLiteral("Apellidos y Nombres del Trabajador"),
                                         QStringLiteral("Salida")});
        grid->setModel(&model);
        layout->addWidget(grid);
    }
};

TEST(CutTexts, AFormAtItsNeededSizeShowsEveryTextWhole)
{
    Sample s;
    // Must come before the resize, which takes the width of the fitted columns from the header.
    fitColumns(*s.grid);
    // The size hint covers the texts in the row and the box, while the grid scrolls and so does
    // not ask for all its columns. Their width is added here, with 60 pixels for what surrounds
    // them.
    s.form.resize(s.form.sizeHint().expandedTo(QSize(s.grid->horizontalHeader()->length() + 60, 300)));
    s.form.show();
    EXPECT_THAT(test::cutTexts(s.form), IsEmpty());
}

TEST(CutTexts, NamesEveryTextItsWidgetCuts)
{
    Sample s;
    // A fixed width holds against the layout, so these texts stay cut however wide the form is.
    for (QWidget *w : std::initializer_list<QWidget *>{s.label, s.button, s.box})
        w->setFixedWidth(60);
    s.total->setFixedWidth(24);
    s.grid->setColumnWidth(1, 50);
    s.form.resize(400, 300);
    s.form.show();
    const test::CutTexts cut = test::cutTexts(s.form);
    // Three widgets, the field and one column make five. The exact count also shows that the short
    // headers Codigo and Salida are not reported; it must hold before the list is indexed.
    ASSERT_THAT(cut, SizeIs(5)) << testing::PrintToString(cut);
    EXPECT_THAT(cut[0], testing::StartsWith("QLabel \"Descansos y Tolerancia\": needs ")) << cut[0];
    // The report gives the text as it is seen, without the & that marks the shortcut key. In the
    // same way the field's " 1250" is named without its leading blank.
    EXPECT_THAT(cut[1], testing::StartsWith("QPushButton \"Procesar Periodo Completo\": needs ")) << cut[1];
    EXPECT_THAT(cut[2], testing::StartsWith("QLineEdit \"1250\": needs ")) << cut[2];
    // The group box comes after the field although it was narrowed before it: the order is that of
    // the form, the row first, then the box and the grid.
    EXPECT_THAT(cut[3], testing::StartsWith("QGroupBox \"Periodo a Evaluar de la Empresa\": needs ")) << cut[3];
    EXPECT_THAT(cut[4], testing::StartsWith("column \"Apellidos y Nombres del Trabajador\" of QTableView: needs "))
        << cut[4];
}

TEST(CutTexts, NamesAColumnTheGridsEdgeCutsAndAWidgetTheWindowsEdgeCuts)
{
    Sample s;
    fitColumns(*s.grid);
    s.form.resize(s.form.sizeHint().width(), 300);
    s.form.show();
    // sectionPosition(2) is the left edge of the third column, so at most 20 pixels of Salida
    // remain in view. The column itself is wide enough for its header; it is the grid's edge that
    // cuts it.
    s.grid->setFixedWidth(s.grid->horizontalHeader()->sectionPosition(2) + 20);
    auto *strip = new QLabel(QStringLiteral("Total"), &s.form);
    // Starts 6 pixels above the lower edge with a height of 20, which gives the "80x6 of 80x20"
    // expected below. The label is in no layout, so nothing moves it back inside.
    strip->setGeometry(10, s.form.height() - 6, 80, 20);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    strip->show();
    const test::CutTexts cut = test::cutTexts(s.form);
    // Contains, not an exact list: other texts may be cut at this width too, and they are not the
    // subject here.
    EXPECT_THAT(cut, testing::Contains(testing::HasSubstr("column \"Salida\" of QTableView: ")))
        << testing::PrintToString(cut);
    EXPECT_THAT(cut, testing::Contains(testing::StartsWith("QLabel \"Total\": 80x6 of 80x20 px inside the window")))
        << testing::PrintToString(cut);
}

} // namespace
} // namespace velmor

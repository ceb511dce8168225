// The grid model of the forms: rows of texts under captions, shown read-only by a view.

#include "ui/TextTableModel.h"

#include <QTableView>
#include <gtest/gtest.h>

using namespace velmor;

namespace {

TEST(TextTableModel, HoldsRowsUnderItsCaptionsAndTellsTheViewOfEachChange)
{
    TextTableModel model({QStringLiteral("Codigo"), QStringLiteral("Fecha"), QStringLiteral("Hora")});
    // Declared after the model, so it is destroyed first and never outlives the model it shows.
    QTableView view;
    view.setModel(&model);
    int inserted = 0, reset = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++reset; });

    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Fecha"));
    model.appendRow({QStringLiteral("00000001"), QStringLiteral("2014-08-12"), QStringLiteral("08:00:00")});
    model.appendRow({QStringLiteral("00000002")}); // a short row shows blanks
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(view.model()->index(0, 2).data().toString(), QStringLiteral("08:00:00"));
    // The second row has only its first text. QString() equals null and empty strings alike, so
    // either passes as the blank.
    EXPECT_EQ(model.index(1, 1).data().toString(), QString());
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // Row 5 lies past the two rows held, and text() must answer with an empty string.
    EXPECT_EQ(model.text(5, 0), QString()) << "outside the rows";

    QList<QStringList> many;
    for (int i = 0; i < 20000; ++i)
        many.append({QString::number(i), QString(), QString()});
    // Replaces the two appended rows, so the count becomes 20000, not 20002, and the whole list is
    // announced by a single reset.
    model.setRows(many);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(model.rowCount(), 20000);
    EXPECT_EQ(model.text(19999, 0), QStringLiteral("19999"));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // Clearing is also announced as a reset, taking the counter from 1 to 2.
    EXPECT_EQ(reset, 2);
}

} // namespace

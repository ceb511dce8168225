#include "OpeningSize.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace velmor {

namespace {

// Rows measured when the columns are fitted: the ones the form shows when it opens.
constexpr int kFirstRows = 40;

// Room left on the free area for the window's title bar and frame.
constexpr QSize kWindowFrame{16, 40};

} // namespace

QSize openingSize(QSize onReference, QSize available, QSize least)
{
    const double scale = std::min(double(available.width()) / kReferenceScreen.width(),
                                  double(available.height()) / kReferenceScreen.height());
    const QSize room = (available - kWindowFrame).expandedTo(QSize(1, 1));
    QSize size(qRound(onReference.width() * scale), qRound(onReference.height() * scale));
    size = size.expandedTo(least).boundedTo(room);
    return size;
}

void openAt(QWidget &form, QSize onReference)
{
    const QScreen *screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : kReferenceScreen;
    form.resize(openingSize(onReference, available, form.minimumSizeHint()));
}

int captionWidth(const QString &caption)
{
    // Window frames draw their captions bold at the application's size or near it.
    QFont font = QApplication::font();
    font.setBold(true);
    constexpr int kFrameRoom = 160; // icon, minimise, maximise and close buttons, borders
    return QFontMetrics(font).horizontalAdvance(caption) + kFrameRoom;
}

void fitCaption(QWidget &form)
{
    const QScreen *screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    const int most = screen ? screen->availableGeometry().width() : kReferenceScreen.width();
    const int wanted = std::min(captionWidth(form.windowTitle()), most);
    if (form.width() < wanted)
        form.resize(wanted, form.height());
}

void fitColumns(QTableView &grid, bool stretchLast)
{
    QHeaderView *header = grid.horizontalHeader();
    header->setResizeContentsPrecision(kFirstRows);
    // A stretched last column keeps the width it had as its least one: measure it unstretched.
    header->setStretchLastSection(false);
    grid.resizeColumnsToContents();
    header->setStretchLastSection(stretchLast);
}

} // namespace velmor

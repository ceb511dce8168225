#pragma once
// The generic table printer: an array of rows printed as a paged table straight on the
// printer canvas, without a template: up to three titles, column headers, widths, display
// pictures, optional column fonts, running totals and page numbers, then the preview.
// Positions are device units of a 300 dpi page.

#include "log/ErrorLog.h"
#include "ui/Progress.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class QPagedPaintDevice;
class QPainter;

namespace velmor::reports {

inline constexpr int kTableResolution = 300;

struct ColumnFont {
    QString name;
    double size = 8;
    int width = 0;
    int weight = 400;
};

struct TableReportInput {
    QList<QVariantList> rows;
    QStringList headers;
    QStringList titles;                   // 0 to 3; more is an error
    QList<std::optional<ColumnFont>> fonts; // per column, optional
    QString jobTitle;                     // "Reporte" when empty
    QList<int> widths;                    // device units
    QStringList pictures;                 // display pictures ("999,999.99", "XXXXXXXX", "@E 99.99")
    QStringList totals;                   // "T" for a totalled column
};

// The page plan of a table: line height, rows per page, orientation and page count.
struct TablePlan {
    int lineHeight = 0;
    int linesPerPage = 0;
    int rowsPerPage = 0;
    bool landscape = false;
    int paperWidth = 0;  // after the orientation is chosen
    int paperLength = 0;
    int pages = 0;
    bool totals = false;
};

TablePlan planTable(const TableReportInput &input, const QSize &portraitPaper);
// A value written with a display picture: numbers right-justified to its width (stars when
// they do not fit), texts cut to its length.
QString formatWithPicture(const QVariant &value, const QString &picture);

class TGeneradorReport {
public:
    explicit TGeneradorReport(Progress *progress = nullptr) : m_progress(progress) {}

    // Prints the table and shows the preview, or paints it on `target` when one is given.
    // False when the titles are more than three (an empty document is printed).
    bool mGeneraReport(const QList<QVariantList> &rows, const QVariantList &headers, const QStringList &titles,
                       const QVariant &names, const QList<QVariantList> &fonts, const QString &jobTitle,
                       const QList<int> &widths, const QStringList &pictures, const QStringList &totals,
                       QPagedPaintDevice *target = nullptr);

    // Paints the table on a device (its resolution should be kTableResolution).
    bool generate(const TableReportInput &input, QPagedPaintDevice &device);

    // The error log of the title error.
    ErrorLog oError;

private:
    void sayTitleError();
    void paintPages(const TableReportInput &input, const TablePlan &plan, QPainter &painter, QPagedPaintDevice &device);
    Progress *m_progress;
};

} // namespace velmor::reports

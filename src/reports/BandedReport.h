#pragma once

#include "reports/PageModel.h"

#include <QMarginsF>
#include <QString>
#include <functional>
#include <vector>

namespace reports {

// Where one band prints: the page, the band's rectangle on it and the page numbers. Positions
// given to the helpers are in millimetres from the band's top-left corner.
struct BandCanvas {
    Page& page;
    QRectF area;
    int pageNo = 1;
    // Known only to the page footer (the footers print once every page is laid out); 0 in
    // the other bands.
    int pageCount = 0;

    // How a text that does not fit its box is made to: cut short with "…", or set in a
    // smaller size first (down to 5.5 points; captions), then cut.
    enum class Fit { Elide, Shrink };

    double width() const { return area.width(); }
    // A text in its box, never wider than the box.
    TextItem& text(double x, double y, double w, double h, const QString& text, double pointSize = 8.0,
                   bool bold = false, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
                   Fit fit = Fit::Elide);
    void line(double x1, double y1, double x2, double y2, double widthMm = 0.2);
    void rect(double x, double y, double w, double h, double widthMm = 0.2);
    void image(double x, double y, double w, double h, const QImage& image);
};

// The width of a one-line text on paper, in millimetres (DejaVu Sans, unhinted metrics at
// 1200 dpi, so that the preview, the PDF and the printer agree).
double paperWidthMm(const QString& text, double pointSize, bool bold);
// The text cut short with "…" to fit `widthMm` (the text itself when it fits).
QString elideToMm(const QString& text, double widthMm, double pointSize, bool bold);

// One band: its height and what it prints. A band whose `visible` answers false is left out
// (a conditional sub-report of the detail, for instance).
struct Band {
    double height = 0;
    std::function<void(BandCanvas&)> print;
    std::function<bool()> visible;

    bool isVisible() const { return print && (!visible || visible()); }
};

// A report laid out in bands over a row source, as a report designer lays it out: the page
// header (and the column captions under it) on top of every page, the page footer at the
// bottom of every page, per row the detail band and its sub-report bands kept together on one
// page, the title band once under the first page's header and the summary once after the
// last row.
//
// The rows come from `nextRow`, which moves to the next row and answers false at the end; the
// bands read the current row themselves. Everything is produced at once into a Document of
// positioned items, which the preview shows, the PDF writer writes and the printer prints.
class BandedReport {
public:
    QString title;
    QSizeF pageSizeMm{210.0, 297.0};
    bool landscape = true;
    QMarginsF marginsMm{8, 8, 8, 8};

    Band pageHeader;
    Band columnHeader;
    Band titleBand; // once, between the first page's header and its column captions
    Band detail;
    std::vector<Band> subReports; // after each detail, when visible
    Band summary;
    Band pageFooter;

    // Runs before the first row is read (the report's "before print").
    std::function<void()> beforePrint;
    // Moves to the first row on the first call and to the next one after; false at the end.
    std::function<bool()> nextRow;

    Document run() const;
};

} // namespace reports

#include "reports/BandedReport.h"

namespace reports {

TextItem& BandCanvas::text(double x, double y, double w, double h, const QString& t, double pointSize,
                           bool bold, Qt::Alignment alignment) {
    TextItem item;
    item.rect = QRectF(area.left() + x, area.top() + y, w, h);
    item.text = t;
    item.pointSize = pointSize;
    item.bold = bold;
    item.alignment = alignment;
    page.items.emplace_back(std::move(item));
    return std::get<TextItem>(page.items.back());
}

void BandCanvas::line(double x1, double y1, double x2, double y2, double widthMm) {
    page.line(area.left() + x1, area.top() + y1, area.left() + x2, area.top() + y2, widthMm);
}

void BandCanvas::rect(double x, double y, double w, double h, double widthMm) {
    page.rect(QRectF(area.left() + x, area.top() + y, w, h), widthMm);
}

void BandCanvas::image(double x, double y, double w, double h, const QImage& img) {
    page.image(QRectF(area.left() + x, area.top() + y, w, h), img);
}

namespace {

double heightOf(const Band& band) {
    return band.isVisible() ? band.height : 0.0;
}

} // namespace

Document BandedReport::run() const {
    Document doc;
    doc.title = title;
    doc.pageSizeMm = pageSizeMm;
    doc.landscape = landscape;
    const QSizeF size = doc.orientedSizeMm();
    const double left = marginsMm.left();
    const double width = size.width() - marginsMm.left() - marginsMm.right();
    const double footerHeight = heightOf(pageFooter);
    const double bottom = size.height() - marginsMm.bottom() - footerHeight;

    double y = 0;
    auto printBand = [&](const Band& band) {
        if (!band.isVisible()) return;
        BandCanvas canvas{doc.pages.back(), QRectF(left, y, width, band.height), int(doc.pages.size()), 0};
        band.print(canvas);
        y += band.height;
    };
    auto startPage = [&] {
        doc.newPage();
        y = marginsMm.top();
        printBand(pageHeader);
        printBand(columnHeader);
    };
    // A group of bands that does not fit below goes to a new page, unless the page holds
    // nothing yet (a group taller than a page then runs as far as it goes).
    const double firstRowTop = [&] {
        double top = marginsMm.top() + heightOf(pageHeader) + heightOf(columnHeader);
        return top;
    }();
    auto ensureRoom = [&](double needed) {
        if (y + needed > bottom + 1e-6 && y > firstRowTop + 1e-6) startPage();
    };

    if (beforePrint) beforePrint();
    startPage();
    printBand(titleBand);
    if (nextRow) {
        while (nextRow()) {
            double needed = heightOf(detail);
            std::vector<const Band*> children;
            for (const Band& sub : subReports)
                if (sub.isVisible()) {
                    children.push_back(&sub);
                    needed += sub.height;
                }
            ensureRoom(needed);
            printBand(detail);
            for (const Band* sub : children)
                printBand(*sub);
        }
    }
    if (summary.isVisible()) {
        ensureRoom(summary.height);
        printBand(summary);
    }

    if (pageFooter.isVisible()) {
        const int count = int(doc.pages.size());
        for (int i = 0; i < count; ++i) {
            BandCanvas canvas{
                doc.pages[size_t(i)],
                QRectF(left, size.height() - marginsMm.bottom() - footerHeight, width, footerHeight), i + 1,
                count};
            pageFooter.print(canvas);
        }
    }
    return doc;
}

} // namespace reports

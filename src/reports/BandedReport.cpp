#include "reports/BandedReport.h"

#include <QFontMetricsF>
#include <QImage>
#include <map>
#include <memory>

namespace reports {

namespace {

constexpr double kPaperDpi = 1200.0;

// Metrics per size and weight, measured on a 1200-dpi picture (never the screen's).
const QFontMetricsF& paperMetrics(double pointSize, bool bold) {
    static QImage paper = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        img.setDotsPerMeterX(qRound(kPaperDpi / 0.0254));
        img.setDotsPerMeterY(qRound(kPaperDpi / 0.0254));
        return img;
    }();
    static std::map<std::pair<int, bool>, std::unique_ptr<QFontMetricsF>> cache;
    const std::pair<int, bool> key{qRound(pointSize * 100), bold};
    auto& slot = cache[key];
    if (!slot) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(pointSize);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        slot = std::make_unique<QFontMetricsF>(f, &paper);
    }
    return *slot;
}

} // namespace

double paperWidthMm(const QString& text, double pointSize, bool bold) {
    return paperMetrics(pointSize, bold).horizontalAdvance(text) / kPaperDpi * 25.4;
}

QString elideToMm(const QString& text, double widthMm, double pointSize, bool bold) {
    if (paperWidthMm(text, pointSize, bold) <= widthMm) return text;
    return paperMetrics(pointSize, bold).elidedText(text, Qt::ElideRight, widthMm / 25.4 * kPaperDpi);
}

TextItem& BandCanvas::text(double x, double y, double w, double h, const QString& t, double pointSize,
                           bool bold, Qt::Alignment alignment, Fit fit) {
    if (fit == Fit::Shrink)
        while (pointSize > 5.5 && paperWidthMm(t, pointSize, bold) > w * 0.97)
            pointSize -= 0.5;
    TextItem item;
    item.rect = QRectF(area.left() + x, area.top() + y, w, h);
    // A little room is kept: the screen's glyphs come in whole pixels and run a few per cent
    // wider than on paper.
    item.text = elideToMm(t, w * 0.97, pointSize, bold);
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
    // The title band prints once, between the first page's header and the column captions.
    auto startPage = [&](bool first) {
        doc.newPage();
        y = marginsMm.top();
        printBand(pageHeader);
        if (first) printBand(titleBand);
        printBand(columnHeader);
    };
    // A group of bands that does not fit below goes to a new page, unless the page holds
    // nothing yet (a group taller than a page then runs as far as it goes).
    double pageTop = 0; // where the rows of the current page start
    auto ensureRoom = [&](double needed) {
        if (y + needed > bottom + 1e-6 && y > pageTop + 1e-6) {
            startPage(false);
            pageTop = y;
        }
    };

    if (beforePrint) beforePrint();
    startPage(true);
    pageTop = y;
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

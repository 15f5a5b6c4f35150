#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <variant>
#include <vector>

namespace reports {

// A printed page as positioned items, in millimetres from the page's top-left corner. The
// same pages are painted on the preview, written to PDF and sent to the printer, so what the
// user sees is what comes out.
struct TextItem {
    QRectF rect;
    QString text;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double pointSize = 9.0;
    bool bold = false;
    bool italic = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    // A text never runs past its rectangle: what does not fit is cut short with "…". With
    // wrap on it first breaks into lines at its spaces, as many as the height takes.
    bool wrap = false;
    // Printer text (tickets): each character takes exactly this width, in millimetres, and
    // what the rectangle cannot hold is left off. 0: the face's own widths.
    double pitchMm = 0;
};

struct LineItem {
    QLineF line;
    double widthMm = 0.2;
    QColor color = Qt::black;
};

struct RectItem {
    QRectF rect;
    double widthMm = 0.2;
    QColor border = Qt::black;
    QColor fill = Qt::transparent;
};

struct ImageItem {
    QRectF rect;
    QImage image;
    bool keepAspect = true;
};

using PageItem = std::variant<TextItem, LineItem, RectItem, ImageItem>;

struct Page {
    std::vector<PageItem> items;

    TextItem& text(const QRectF& rect, const QString& text, double pointSize = 9.0, bool bold = false,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    void line(double x1, double y1, double x2, double y2, double widthMm = 0.2);
    void rect(const QRectF& rect, double widthMm = 0.2);
    void image(const QRectF& rect, const QImage& image);
    // Every text of the page in reading order (top to bottom, left to right), for tests and
    // for the preview's search.
    QStringList texts() const;
};

struct Document {
    QString title;
    QSizeF pageSizeMm{210.0, 297.0}; // A4 portrait
    bool landscape = false;
    std::vector<Page> pages;

    QSizeF orientedSizeMm() const {
        return landscape ? QSizeF(pageSizeMm.height(), pageSizeMm.width()) : pageSizeMm;
    }
    Page& newPage() {
        pages.emplace_back();
        return pages.back();
    }
};

} // namespace reports

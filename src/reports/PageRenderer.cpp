#include "reports/PageRenderer.h"

#include "reports/ReportErrors.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace reports {

namespace {

struct ItemPainter {
    QPainter& p;
    double pxPerMm;

    QRectF px(const QRectF& mm) const {
        return QRectF(mm.left() * pxPerMm, mm.top() * pxPerMm, mm.width() * pxPerMm, mm.height() * pxPerMm);
    }

    void operator()(const TextItem& t) const {
        QFont f(t.fontFamily);
        f.setPointSizeF(t.pointSize);
        f.setBold(t.bold);
        f.setItalic(t.italic);
        p.setFont(f);
        p.setPen(t.color);
        p.drawText(px(t.rect), int(t.alignment) | Qt::TextDontClip, t.text);
    }
    void operator()(const LineItem& l) const {
        p.setPen(QPen(l.color, std::max(1.0, l.widthMm * pxPerMm)));
        p.drawLine(QLineF(l.line.p1() * pxPerMm, l.line.p2() * pxPerMm));
    }
    void operator()(const RectItem& r) const {
        p.setPen(QPen(r.border, std::max(1.0, r.widthMm * pxPerMm)));
        p.setBrush(r.fill.alpha() ? QBrush(r.fill) : QBrush(Qt::NoBrush));
        p.drawRect(px(r.rect));
    }
    void operator()(const ImageItem& i) const {
        if (i.image.isNull()) return;
        QRectF target = px(i.rect);
        if (i.keepAspect) {
            QSizeF s = QSizeF(i.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
            target = QRectF(target.topLeft(), s);
        }
        p.drawImage(target, i.image);
    }
};

} // namespace

void paintPage(QPainter& painter, const Page& page, double dpi) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ItemPainter ip{painter, dpi / 25.4};
    for (const auto& item : page.items)
        std::visit(ip, item);
    painter.restore();
}

QImage renderPageImage(const Document& doc, int pageIndex, double dpi) {
    const QSizeF mm = doc.orientedSizeMm();
    QImage img(qMax(1, qRound(mm.width() / 25.4 * dpi)), qMax(1, qRound(mm.height() / 25.4 * dpi)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    if (pageIndex >= 0 && size_t(pageIndex) < doc.pages.size()) {
        QPainter p(&img);
        paintPage(p, doc.pages[size_t(pageIndex)], dpi);
    }
    return img;
}

void paintDocument(const Document& doc, QPagedPaintDevice& device) {
    QPainter p;
    if (!p.begin(&device)) throw OutputError(QStringLiteral("Não foi possível iniciar a impressão"));
    const double dpi = device.logicalDpiX();
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) device.newPage();
        paintPage(p, doc.pages[i], dpi);
    }
    p.end();
}

void writePdf(const Document& doc, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setTitle(doc.title);
    writer.setCreator(QStringLiteral("vornapec"));
    writer.setPageLayout(QPageLayout(QPageSize(doc.pageSizeMm, QPageSize::Millimeter),
                                     doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&writer))
        throw OutputError(
            QStringLiteral("Não foi possível gravar o arquivo %1").arg(QFileInfo(path).absoluteFilePath()));
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) writer.newPage();
        paintPage(p, doc.pages[i], writer.resolution());
    }
    if (!p.end())
        throw OutputError(
            QStringLiteral("Não foi possível gravar o arquivo %1").arg(QFileInfo(path).absoluteFilePath()));
}

} // namespace reports

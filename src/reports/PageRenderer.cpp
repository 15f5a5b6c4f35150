#include "reports/PageRenderer.h"

#include "reports/ReportErrors.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace reports {

namespace {

// Glyph widths are fractional: a text that fits within this much of its box is drawn whole.
constexpr double kFitTolerance = 0.01;
// Texts are broken and cut on paper: measured at this resolution, whatever the device, so the
// preview at any zoom, the PDF and the printer all show the same lines.
constexpr double kMeasuringDpi = 1200.0;

// Cuts a text to a width: the longest start of it that fits, followed by "…".
QString elided(const QFontMetricsF& fm, const QString& text, double width) {
    if (fm.horizontalAdvance(text) <= width + kFitTolerance) return text;
    return fm.elidedText(text, Qt::ElideRight, width);
}

// The lines of a text inside a box of `width` x `height`: one line, or with `wrap` as many
// as the height takes, broken at spaces; the last line that shows carries the rest, elided.
QStringList fitLines(const QFontMetricsF& fm, const QString& text, double width, double height, bool wrap) {
    if (!wrap || fm.horizontalAdvance(text) <= width + kFitTolerance) return {elided(fm, text, width)};
    const int maxLines = std::max(1, int(std::floor((height + kFitTolerance) / fm.lineSpacing())));
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    qsizetype next = 0;
    while (next < words.size()) {
        if (int(lines.size()) == maxLines - 1) {
            lines << elided(fm, words.mid(next).join(QLatin1Char(' ')), width);
            return lines;
        }
        QString line = words[next++];
        while (next < words.size() &&
               fm.horizontalAdvance(line + QLatin1Char(' ') + words[next]) <= width + kFitTolerance)
            line += QLatin1Char(' ') + words[next++];
        lines << elided(fm, line, width);
    }
    return lines;
}

QFont itemFont(const QString& family, double pointSize, bool bold, bool italic) {
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QImage& measuringDevice() {
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        i.setDotsPerMeterX(qRound(kMeasuringDpi / 0.0254));
        i.setDotsPerMeterY(qRound(kMeasuringDpi / 0.0254));
        return i;
    }();
    return image;
}

struct ItemPainter {
    QPainter& p;
    double pxPerMm;

    QRectF px(const QRectF& mm) const {
        return QRectF(mm.left() * pxPerMm, mm.top() * pxPerMm, mm.width() * pxPerMm, mm.height() * pxPerMm);
    }

    void operator()(const TextItem& t) const {
        const QFont f = itemFont(t.fontFamily, t.pointSize, t.bold, t.italic);
        QStringList lines;
        if (t.pitchMm > 0) {
            // Printer text: as many characters as the cells hold, as the paper would take them.
            lines << t.text.left(qsizetype(std::floor(t.rect.width() / t.pitchMm + 1e-6)));
        } else {
            const QFontMetricsF paper(f, &measuringDevice());
            const double perMm = kMeasuringDpi / 25.4;
            lines = fitLines(paper, t.text, t.rect.width() * perMm, t.rect.height() * perMm, t.wrap);
        }
        p.setFont(f);
        p.setPen(t.color);
        const QRectF r = px(t.rect);
        // The device's glyphs come in whole pixel sizes, a few percent off the paper's: a line
        // that would run past its box is narrowed to it, and printer text is set to its pitch.
        const QFontMetricsF fm(f, p.device());
        p.save();
        // Accents and descenders may reach above and below the box; the sides never.
        p.setClipRect(QRectF(r.left(), r.top() - r.height(), r.width(), 3 * r.height()), Qt::IntersectClip);
        const double lineHeight = fm.lineSpacing();
        const double block = lineHeight * double(lines.size());
        double top = r.top() + (r.height() - block) / 2;
        if (t.alignment & Qt::AlignTop)
            top = r.top();
        else if (t.alignment & Qt::AlignBottom)
            top = r.bottom() - block;
        for (const QString& line : lines) {
            const double natural = fm.horizontalAdvance(line);
            double width = natural;
            if (t.pitchMm > 0)
                width = double(line.size()) * t.pitchMm * pxPerMm;
            else if (natural > r.width())
                width = r.width();
            double left = r.left();
            if (t.alignment & Qt::AlignRight)
                left = r.right() - width;
            else if (t.alignment & Qt::AlignHCenter)
                left = r.left() + (r.width() - width) / 2;
            p.save();
            p.translate(left, 0);
            if (natural > 0 && std::abs(width - natural) > 1e-9) p.scale(width / natural, 1.0);
            p.drawText(QRectF(0, top, natural, lineHeight),
                       int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextDontClip | Qt::TextSingleLine, line);
            p.restore();
            top += lineHeight;
        }
        p.restore();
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

double textWidthMm(const QString& text, const QString& fontFamily, double pointSize, bool bold) {
    const QFontMetricsF fm(itemFont(fontFamily, pointSize, bold, false), &measuringDevice());
    return fm.horizontalAdvance(text) / kMeasuringDpi * 25.4;
}

double lineHeightMm(const QString& fontFamily, double pointSize, bool bold) {
    const QFontMetricsF fm(itemFont(fontFamily, pointSize, bold, false), &measuringDevice());
    return fm.lineSpacing() / kMeasuringDpi * 25.4;
}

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
    std::vector<int> pages(doc.pages.size());
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i] = int(i);
    paintDocument(doc, device, pages);
}

void paintDocument(const Document& doc, QPagedPaintDevice& device, const std::vector<int>& pages) {
    QPainter p;
    if (!p.begin(&device)) throw OutputError(QStringLiteral("Não foi possível iniciar a impressão"));
    const double dpi = device.logicalDpiX();
    bool first = true;
    for (const int index : pages) {
        if (index < 0 || size_t(index) >= doc.pages.size()) continue;
        if (!first) device.newPage();
        first = false;
        paintPage(p, doc.pages[size_t(index)], dpi);
    }
    if (!p.end()) throw OutputError(QStringLiteral("A impressão não foi concluída"));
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

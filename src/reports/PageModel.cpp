#include "reports/PageModel.h"

#include <algorithm>

namespace reports {

TextItem& Page::text(const QRectF& r, const QString& t, double pointSize, bool bold,
                     Qt::Alignment alignment) {
    TextItem item;
    item.rect = r;
    item.text = t;
    item.pointSize = pointSize;
    item.bold = bold;
    item.alignment = alignment;
    return std::get<TextItem>(items.emplace_back(std::move(item)));
}

void Page::line(double x1, double y1, double x2, double y2, double widthMm) {
    items.emplace_back(LineItem{QLineF(x1, y1, x2, y2), widthMm, Qt::black});
}

void Page::rect(const QRectF& r, double widthMm) {
    items.emplace_back(RectItem{r, widthMm, Qt::black, Qt::transparent});
}

void Page::image(const QRectF& r, const QImage& img) {
    items.emplace_back(ImageItem{r, img, true});
}

QStringList Page::texts() const {
    std::vector<const TextItem*> found;
    for (const auto& item : items)
        if (const auto* t = std::get_if<TextItem>(&item)) found.push_back(t);
    std::stable_sort(found.begin(), found.end(), [](const TextItem* a, const TextItem* b) {
        if (qAbs(a->rect.top() - b->rect.top()) > 0.5) return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const auto* t : found)
        out << t->text;
    return out;
}

} // namespace reports

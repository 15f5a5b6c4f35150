#include "framework/TPreviewViewer.h"

#include "reports/PageRenderer.h"

#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>

namespace framework {

namespace {
// The screen resolution that "100 %" means.
constexpr double kScreenDpi = 96.0;
} // namespace

TPreviewViewer::TPreviewViewer(QWidget* parent) : QScrollArea(parent), m_pageLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("ppViewer1"));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_pageLabel->setBackgroundRole(QPalette::Base);
    setWidget(m_pageLabel);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    setFocusPolicy(Qt::NoFocus);
}

void TPreviewViewer::setDocument(reports::Document doc) {
    m_doc = std::move(doc);
    m_page = m_doc.pages.empty() ? 0 : 1;
    render();
    emit pageChanged(m_page);
}

void TPreviewViewer::clear() {
    setDocument(reports::Document());
}

void TPreviewViewer::gotoPage(int page) {
    if (m_doc.pages.empty()) return;
    page = std::clamp(page, 1, pageCount());
    if (page == m_page) return;
    m_page = page;
    render();
    emit pageChanged(m_page);
}

void TPreviewViewer::setZoomPercent(int percent) {
    m_zoomMode = ZoomMode::Percent;
    m_percent = std::clamp(percent, 10, 400);
    render();
}

void TPreviewViewer::setZoomMode(ZoomMode mode) {
    m_zoomMode = mode;
    if (mode == ZoomMode::Percent) m_percent = 100;
    render();
}

double TPreviewViewer::effectiveDpi() const {
    const QSizeF mm = m_doc.orientedSizeMm();
    const QSize area = viewport()->size();
    switch (m_zoomMode) {
    case ZoomMode::PageWidth:
        return std::max(10.0, (area.width() - 20) / (mm.width() / 25.4));
    case ZoomMode::WholePage:
        return std::max(10.0, std::min((area.width() - 20) / (mm.width() / 25.4),
                                       (area.height() - 20) / (mm.height() / 25.4)));
    case ZoomMode::Percent:
        break;
    }
    return kScreenDpi * m_percent / 100.0;
}

void TPreviewViewer::render() {
    if (m_doc.pages.empty()) {
        m_pageLabel->setPixmap(QPixmap());
        m_pageLabel->resize(1, 1);
        setStatus(QStringLiteral("..."));
        return;
    }
    const QImage img = reports::renderPageImage(m_doc, m_page - 1, effectiveDpi());
    m_pageLabel->setPixmap(QPixmap::fromImage(img));
    m_pageLabel->resize(img.size());
    // A scroll step of a tenth of a centimetre on paper keeps "10 increments" a sensible page step.
    verticalScrollBar()->setSingleStep(std::max(1, int(effectiveDpi() / 25.4 * 10)));
    horizontalScrollBar()->setSingleStep(std::max(1, int(effectiveDpi() / 25.4 * 10)));
    setStatus(QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount()));
}

void TPreviewViewer::setStatus(const QString& s) {
    if (s == m_status) return;
    m_status = s;
    emit statusChanged(s);
}

void TPreviewViewer::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (m_zoomMode != ZoomMode::Percent) render();
}

} // namespace framework

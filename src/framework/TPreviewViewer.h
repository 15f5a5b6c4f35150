#pragma once

#include "reports/PageModel.h"

#include <QScrollArea>

class QLabel;

namespace framework {

// Shows the pages of a report document one at a time, zoomed, inside scroll bars. Page
// changes and status texts are announced so that the preview window can mirror them.
class TPreviewViewer : public QScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Percent, PageWidth, WholePage };

    explicit TPreviewViewer(QWidget* parent = nullptr);

    void setDocument(reports::Document doc);
    const reports::Document& document() const { return m_doc; }
    void clear();

    int pageCount() const { return int(m_doc.pages.size()); }
    int pageNo() const { return m_page; } // 1-based; 0 without pages
    void gotoPage(int page);
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(m_page - 1); }
    void nextPage() { gotoPage(m_page + 1); }
    void lastPage() { gotoPage(pageCount()); }

    void setZoomPercent(int percent);
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_zoomMode; }
    int zoomPercent() const { return m_percent; }
    // The resolution the current page is drawn at.
    double effectiveDpi() const;
    QString status() const { return m_status; }

signals:
    void pageChanged(int page);
    void statusChanged(const QString& status);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void setStatus(const QString& s);

    reports::Document m_doc;
    QLabel* m_pageLabel;
    int m_page = 0;
    int m_percent = 100;
    ZoomMode m_zoomMode = ZoomMode::Percent;
    QString m_status;
};

} // namespace framework

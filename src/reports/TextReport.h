#pragma once

#include "reports/PageModel.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace reports {

// A report for a text printer (weighing tickets): pages of character lines and columns,
// text placed at (line, column) counted from 1, with bold and compressed (17 cpi) styles.
// The same pages come out as plain text, as the raw codes of a dot-matrix printer, or as a
// PDF/preview document in a monospaced font.
class TextReport {
public:
    enum Style : unsigned { Normal = 0, Bold = 1u << 0, Compressed = 1u << 1 };

    struct Settings {
        int columns = 80;
        int linesPerInch = 6;
        int defaultCpi = 10; // 10 or 17: the pitch of Normal text
        int pageLength = 66; // lines per page
        QString port = QStringLiteral("LPT1");
    };

    TextReport() : TextReport(Settings()) {}
    explicit TextReport(Settings settings);

    const Settings& settings() const { return m_settings; }
    // The document's title (the preview's default PDF file name starts with it).
    void setTitle(const QString& title) { m_title = title; }
    QString title() const { return m_title; }
    void setPageLength(int lines) { m_settings.pageLength = qMax(1, lines); }
    // Runs at the start of every page (the ticket's header).
    void setNewPageHandler(std::function<void(TextReport&, int pageNumber)> handler) {
        m_onNewPage = std::move(handler);
    }

    // Starts the job with its first page.
    void open();
    bool isOpen() const { return m_open; }
    // Places text; a line past the page length continues on the next page(s), which start
    // with their header.
    void print(int line, int column, const QString& text, unsigned style = Normal);
    void newPage();
    void close();

    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return int(m_pages.size()); }

    // Pages as text, each line right-trimmed, pages separated by form feeds.
    QString toPlainText() const;
    // Raw printer codes: bold ESC E/ESC F, compressed SI/DC2, CR LF per line, FF per page;
    // characters outside Latin-1 become '?'.
    QByteArray toPrinterCodes() const;
    // The pages for the preview and PDF output.
    Document toDocument() const;

private:
    struct Cell {
        QChar ch = QLatin1Char(' ');
        unsigned style = Normal;
        bool set = false;
    };
    using Line = std::vector<Cell>;
    using TextPage = std::vector<Line>;

    void startPage();
    Cell& cell(int page, int line, int column);

    Settings m_settings;
    QString m_title = QStringLiteral("Ticket");
    std::function<void(TextReport&, int)> m_onNewPage;
    std::vector<TextPage> m_pages;
    bool m_open = false;
    bool m_inHeader = false;
};

} // namespace reports

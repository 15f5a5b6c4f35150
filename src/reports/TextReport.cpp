#include "reports/TextReport.h"

#include "reports/ReportErrors.h"

namespace reports {

TextReport::TextReport(Settings settings) : m_settings(std::move(settings)) {
    if (m_settings.columns < 1) m_settings.columns = 80;
    if (m_settings.pageLength < 1) m_settings.pageLength = 66;
    if (m_settings.linesPerInch < 1) m_settings.linesPerInch = 6;
    if (m_settings.defaultCpi != 17) m_settings.defaultCpi = 10;
}

void TextReport::open() {
    m_pages.clear();
    m_open = true;
    startPage();
}

void TextReport::startPage() {
    m_pages.emplace_back();
    if (m_onNewPage && !m_inHeader) {
        m_inHeader = true;
        try {
            m_onNewPage(*this, int(m_pages.size()));
        } catch (...) {
            m_inHeader = false;
            throw;
        }
        m_inHeader = false;
    }
}

void TextReport::newPage() {
    if (!m_open) throw OutputError(QStringLiteral("O relatório não foi aberto"));
    startPage();
}

void TextReport::close() {
    m_open = false;
}

TextReport::Cell& TextReport::cell(int page, int line, int column) {
    TextPage& p = m_pages[size_t(page)];
    if (int(p.size()) < line) p.resize(size_t(line));
    Line& l = p[size_t(line - 1)];
    if (int(l.size()) < column) l.resize(size_t(column));
    return l[size_t(column - 1)];
}

void TextReport::print(int line, int column, const QString& text, unsigned style) {
    if (!m_open) throw OutputError(QStringLiteral("O relatório não foi aberto"));
    if (line < 1 || column < 1) return;
    // Lines past the end of the page flow onto the following pages, as the paper would.
    while (line > m_settings.pageLength) {
        line -= m_settings.pageLength;
        if (!m_inHeader) startPage();
    }
    const int page = int(m_pages.size()) - 1;
    // Compressed text fits more characters per line; the line's capacity follows its pitch.
    const bool compressed = (style & Compressed) || m_settings.defaultCpi == 17;
    const int capacity = compressed ? m_settings.columns * 17 / 10 : m_settings.columns;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int col = column + int(i);
        if (col > capacity) break;
        Cell& c = cell(page, line, col);
        c.ch = text.at(i);
        c.style = style;
        c.set = true;
    }
}

QString TextReport::toPlainText() const {
    QString out;
    for (size_t p = 0; p < m_pages.size(); ++p) {
        if (p > 0) out += QLatin1Char('\f');
        const TextPage& page = m_pages[p];
        for (size_t l = 0; l < page.size(); ++l) {
            QString s;
            for (const Cell& c : page[l])
                s += c.ch;
            while (s.endsWith(QLatin1Char(' ')))
                s.chop(1);
            out += s;
            out += QLatin1Char('\n');
        }
    }
    return out;
}

QByteArray TextReport::toPrinterCodes() const {
    constexpr char kEsc = 0x1B, kSi = 0x0F, kDc2 = 0x12, kFf = 0x0C;
    QByteArray out;
    out += kEsc;
    out += '@'; // reset the printer
    const bool defaultCompressed = m_settings.defaultCpi == 17;
    out += defaultCompressed ? kSi : kDc2;
    for (size_t p = 0; p < m_pages.size(); ++p) {
        const TextPage& page = m_pages[p];
        for (const Line& line : page) {
            unsigned current = Normal;
            int last = int(line.size());
            while (last > 0 && !line[size_t(last - 1)].set)
                --last;
            for (int i = 0; i < last; ++i) {
                const Cell& c = line[size_t(i)];
                const unsigned style = c.set ? c.style : current;
                if ((style & Bold) != (current & Bold)) {
                    out += kEsc;
                    out += (style & Bold) ? 'E' : 'F';
                }
                const bool wantCompressed = (style & Compressed) || defaultCompressed;
                const bool haveCompressed = (current & Compressed) || defaultCompressed;
                if (wantCompressed != haveCompressed) out += wantCompressed ? kSi : kDc2;
                current = style;
                const char16_t u = c.ch.unicode();
                out += u < 256 ? char(u) : '?';
            }
            if (current & Bold) {
                out += kEsc;
                out += 'F';
            }
            if ((current & Compressed) && !defaultCompressed) out += kDc2;
            out += "\r\n";
        }
        out += kFf;
    }
    return out;
}

Document TextReport::toDocument() const {
    Document doc;
    doc.title = m_title;
    const double lineMm = 25.4 / m_settings.linesPerInch;
    const double normalMm = 25.4 / m_settings.defaultCpi;
    const double compressedMm = 25.4 / 17.0;
    // A glyph of the monospaced face is 1233/2048 em wide: the point size that gives the
    // printer's pitch (the renderer then holds every character to its cell).
    auto pointsFor = [](double cellMm) { return cellMm / (1233.0 / 2048.0) / 25.4 * 72.0; };
    const double marginMm = 10.0;
    doc.pageSizeMm = QSizeF(2 * marginMm + m_settings.columns * normalMm,
                            std::max(297.0, 2 * marginMm + m_settings.pageLength * lineMm));
    for (const TextPage& page : m_pages) {
        Page& out = doc.newPage();
        for (size_t l = 0; l < page.size(); ++l) {
            const Line& line = page[l];
            // Each character advances by its own pitch, as on the printer.
            double x = marginMm;
            size_t i = 0;
            while (i < line.size()) {
                const unsigned style = line[i].set ? line[i].style : unsigned(Normal);
                const bool compressed = (style & Compressed) || m_settings.defaultCpi == 17;
                const double cell = compressed ? compressedMm : normalMm;
                if (!line[i].set) {
                    x += cell;
                    ++i;
                    continue;
                }
                // One text item per run of one style.
                QString run;
                while (i < line.size() && line[i].set && line[i].style == style)
                    run += line[i++].ch;
                TextItem t;
                t.fontFamily = QStringLiteral("DejaVu Sans Mono");
                t.pointSize = pointsFor(cell);
                t.bold = style & Bold;
                t.rect = QRectF(x, marginMm + double(l) * lineMm, double(run.size()) * cell, lineMm);
                t.pitchMm = cell;
                t.text = run;
                x += double(run.size()) * cell;
                out.items.emplace_back(std::move(t));
            }
        }
    }
    return doc;
}

} // namespace reports

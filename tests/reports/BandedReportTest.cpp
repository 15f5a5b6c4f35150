// The banded report layer: what goes on every page, what stays together, where the summary
// goes, and texts kept inside their boxes.
#include "reports/BandedReport.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace reports {
namespace {

QGuiApplication& app() {
    static int argc = 1;
    static char arg0[] = "reports-test";
    static char* argv[] = {arg0, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    return *qGuiApp;
}

// Where each text of a page sits, by its text.
std::vector<std::pair<QString, QRectF>> textsOf(const Page& page) {
    std::vector<std::pair<QString, QRectF>> out;
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item)) out.emplace_back(t->text, t->rect);
    return out;
}

int countOf(const Page& page, const QString& text) {
    int n = 0;
    for (const auto& [t, r] : textsOf(page))
        n += t == text ? 1 : 0;
    return n;
}

struct Fixture {
    int rows = 0;
    int current = -1;
    std::vector<bool> withNote; // rows whose sub-report prints
    BandedReport report;

    explicit Fixture(int n, double detailHeight = 10, double noteHeight = 6) : rows(n), withNote(size_t(n)) {
        report.pageSizeMm = QSizeF(210, 297);
        report.landscape = true; // 297 x 210: 194 mm between the margins
        report.pageHeader = {
            20, [](BandCanvas& c) { c.text(0, 0, 100, 8, QStringLiteral("Cabeçalho")); }, {}};
        report.columnHeader = {6, [](BandCanvas& c) { c.text(0, 0, 50, 6, QStringLiteral("Coluna")); }, {}};
        report.titleBand = {10, [](BandCanvas& c) { c.text(0, 0, 100, 8, QStringLiteral("Título")); }, {}};
        report.detail = {
            detailHeight,
            [this](BandCanvas& c) { c.text(0, 0, 50, 5, QStringLiteral("Linha %1").arg(current)); },
            {}};
        report.subReports = {
            {noteHeight,
             [this](BandCanvas& c) { c.text(0, 0, 50, 5, QStringLiteral("Nota %1").arg(current)); },
             [this] { return withNote[size_t(current)]; }}};
        report.summary = {30, [](BandCanvas& c) { c.text(0, 0, 50, 5, QStringLiteral("Totais")); }, {}};
        report.pageFooter = {6,
                             [](BandCanvas& c) {
                                 c.text(0, 0, 50, 5,
                                        QStringLiteral("Página %1 de %2").arg(c.pageNo).arg(c.pageCount));
                             },
                             {}};
        report.nextRow = [this] { return ++current < rows; };
    }
};

TEST(BandedReport, HeadersAndFootersOnEveryPageRowsAndTheirSubReportsKeptTogether) {
    app();
    Fixture f(40);
    for (int i = 0; i < 40; i += 3)
        f.withNote[size_t(i)] = true;
    const Document doc = f.report.run();
    ASSERT_GE(doc.pages.size(), 3u);
    const double bottom = 210 - 8 - 6; // above the footer
    int rowsSeen = 0;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        const Page& page = doc.pages[p];
        EXPECT_EQ(countOf(page, QStringLiteral("Cabeçalho")), 1) << p;
        EXPECT_EQ(countOf(page, QStringLiteral("Coluna")), 1) << p;
        EXPECT_EQ(countOf(page, QStringLiteral("Título")), p == 0 ? 1 : 0) << p;
        EXPECT_EQ(countOf(page, QStringLiteral("Página %1 de %2").arg(p + 1).arg(doc.pages.size())), 1) << p;
        for (const auto& [text, rect] : textsOf(page)) {
            if (text.startsWith(QStringLiteral("Linha"))) {
                ++rowsSeen;
                EXPECT_LE(rect.top() + 10, bottom + 1e-6) << text.toStdString();
                // The row's note is on the same page, right under it.
                const int row = text.mid(6).toInt();
                if (f.withNote[size_t(row)]) {
                    EXPECT_EQ(countOf(page, QStringLiteral("Nota %1").arg(row)), 1) << row;
                }
            }
            if (text.startsWith(QStringLiteral("Nota"))) {
                const int row = text.mid(5).toInt();
                EXPECT_TRUE(f.withNote[size_t(row)]);
                EXPECT_LE(rect.top() + 6, bottom + 1e-6);
            }
        }
    }
    EXPECT_EQ(rowsSeen, 40);
    EXPECT_EQ(countOf(doc.pages.back(), QStringLiteral("Totais")), 1);
}

TEST(BandedReport, TheSummaryGoesToANewPageWhenItDoesNotFit) {
    app();
    // Header 20 + captions 6 + title 10 from the top margin 8: rows start at 44 and the footer
    // at 196. 12 rows of 10 end at 164 and leave room for the 30 mm summary; 13 end at 174.
    Fixture fits(12), breaks(13);
    const Document a = fits.report.run();
    const Document b = breaks.report.run();
    ASSERT_EQ(a.pages.size(), 1u);
    ASSERT_EQ(b.pages.size(), 2u);
    EXPECT_EQ(countOf(b.pages[1], QStringLiteral("Totais")), 1);
    EXPECT_EQ(countOf(b.pages[1], QStringLiteral("Cabeçalho")), 1);
    EXPECT_EQ(countOf(b.pages[1], QStringLiteral("Página 2 de 2")), 1);
    // No rows: headers, title, summary and footer on one page.
    Fixture empty(0);
    const Document c = empty.report.run();
    ASSERT_EQ(c.pages.size(), 1u);
    EXPECT_EQ(countOf(c.pages[0], QStringLiteral("Totais")), 1);
}

TEST(BandedReport, TextsNeverRunPastTheirBox) {
    app();
    Page page;
    BandCanvas canvas{page, QRectF(10, 10, 200, 10), 1, 0};
    const QString longName = QStringLiteral("Agropecuária Santa Maria da Boa Esperança do Pantanal Sul Ltda");
    struct Case {
        QString text;
        double width;
        BandCanvas::Fit fit;
        bool whole; // printed whole
    };
    const Case cases[] = {
        {longName, 40, BandCanvas::Fit::Elide, false},
        {longName, 200, BandCanvas::Fit::Elide, true},
        {QStringLiteral("Procedência"), 15, BandCanvas::Fit::Shrink, true},
        {QStringLiteral("Emerg. Búfalos"), 5, BandCanvas::Fit::Shrink, false},
        {QString(), 10, BandCanvas::Fit::Elide, true},
    };
    for (const Case& c : cases) {
        const TextItem& t = canvas.text(0, 0, c.width, 5, c.text, 8, true, Qt::AlignLeft, c.fit);
        EXPECT_LE(paperWidthMm(t.text, t.pointSize, true), c.width) << c.text.toStdString();
        EXPECT_EQ(t.text == c.text, c.whole) << t.text.toStdString();
        if (!c.whole) {
            EXPECT_TRUE(t.text.endsWith(QChar(0x2026))) << t.text.toStdString();
        }
    }
}

} // namespace
} // namespace reports

#include "reports/TextReport.h"

#include "reports/ReportErrors.h"

#include <gtest/gtest.h>

using reports::TextReport;

namespace {

QStringList pageLines(const QString& text, int page) {
    return text.split(QLatin1Char('\f')).at(page).split(QLatin1Char('\n'));
}

} // namespace

TEST(TextReport, HeaderRunsOnEveryPageAndOverflowContinuesOnTheNextPage) {
    TextReport r(TextReport::Settings{80, 6, 10, 25, QStringLiteral("LPT1")});
    int headers = 0;
    r.setNewPageHandler([&](TextReport& rep, int page) {
        ++headers;
        rep.print(1, 1, QStringLiteral("Cabeçalho %1").arg(page), TextReport::Bold);
    });
    r.open();
    r.print(5, 10, QStringLiteral("Peso"));
    // Line 30 of a 25-line page is line 5 of page 2, after that page's header.
    r.print(30, 3, QStringLiteral("Depois"));
    r.close();

    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(headers, 2);
    const QString text = r.toPlainText();
    EXPECT_EQ(pageLines(text, 0).at(0), QStringLiteral("Cabeçalho 1"));
    EXPECT_EQ(pageLines(text, 0).at(4), QStringLiteral("         Peso"));
    EXPECT_EQ(pageLines(text, 1).at(0), QStringLiteral("Cabeçalho 2"));
    EXPECT_EQ(pageLines(text, 1).at(4), QStringLiteral("  Depois"));
}

TEST(TextReport, LaterTextOverwritesAndLinesStopAtTheirCapacity) {
    TextReport r(TextReport::Settings{20, 6, 10, 10, {}});
    r.open();
    r.print(1, 1, QStringLiteral("AAAAAAAA"));
    r.print(1, 3, QStringLiteral("bb"));
    r.print(2, 15, QStringLiteral("0123456789"));                         // normal: 20 columns
    r.print(3, 15, QStringLiteral("0123456789"), TextReport::Compressed); // compressed: 34
    r.print(0, 1, QStringLiteral("ignored"));
    const QStringList lines = pageLines(r.toPlainText(), 0);
    EXPECT_EQ(lines.at(0), QStringLiteral("AAbbAAAA"));
    EXPECT_EQ(lines.at(1), QStringLiteral("              012345"));
    EXPECT_EQ(lines.at(2), QStringLiteral("              0123456789"));
}

TEST(TextReport, PrinterCodesSwitchBoldAndCompressedAroundTheirRuns) {
    TextReport r(TextReport::Settings{80, 6, 10, 5, {}});
    r.open();
    r.print(1, 1, QStringLiteral("A"));
    r.print(1, 2, QStringLiteral("B"), TextReport::Bold | TextReport::Compressed);
    r.print(1, 3, QStringLiteral("ç"));
    r.print(2, 1, QStringLiteral("€"));
    const QByteArray codes = r.toPrinterCodes();
    const QByteArray expected = QByteArray("\x1b@\x12") + "A" +
                                "\x1b"
                                "E"
                                "\x0f"
                                "B"
                                "\x1b"
                                "F"
                                "\x12" +
                                "\xe7" + "\r\n" + "?" + "\r\n" + "\x0c";
    EXPECT_EQ(codes.toHex(' '), expected.toHex(' '));
}

TEST(TextReport, PrintingBeforeOpenIsRefused) {
    TextReport r;
    EXPECT_THROW(r.print(1, 1, QStringLiteral("x")), reports::OutputError);
}

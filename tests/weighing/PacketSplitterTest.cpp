#include "weighing/PacketSplitter.h"

#include <gtest/gtest.h>

using weighing::PacketSplitter;

namespace {

QString t(const char* s) {
    return QString::fromLatin1(s);
}

struct SplitCase {
    const char* name;
    QString start;
    QString stop;
    int limit;
    QStringList writes;
    QStringList packets;
    QString pending;
};

} // namespace

TEST(PacketSplitter, CutsTheStreamIntoPackets) {
    const QString stx = t("\x02"), etx = t("\x03");
    const SplitCase cases[] = {
        {"one frame",
         stx,
         etx,
         1000,
         {t("\x02"
            "A\x03")},
         {t("\x02"
            "A\x03")},
         {}},
        {"frame split over two writes",
         stx,
         etx,
         1000,
         {t("\x02"
            "AB"),
          t("C\x03")},
         {t("\x02"
            "ABC\x03")},
         {}},
        {"split inside the stop string",
         t("<<"),
         t(">>"),
         1000,
         {t("x<"), t("<12>"), t(">")},
         {t("<<12>>")},
         {}},
        {"garbage around",
         stx,
         etx,
         1000,
         {t("xx\x02"
            "A\x03yy")},
         {t("\x02"
            "A\x03")},
         {}},
        {"several frames in one write",
         stx,
         etx,
         1000,
         {t("\x02"
            "A\x03\x02"
            "B\x03\x02"
            "C")},
         {t("\x02"
            "A\x03"),
          t("\x02"
            "B\x03")},
         t("\x02"
           "C")},
        {"a new start abandons a broken frame",
         stx,
         etx,
         1000,
         {t("\x02"
            "AB\x02"
            "CD\x03")},
         {t("\x02"
            "CD\x03")},
         {}},
        {"stop only", {}, t("\r\n"), 1000, {t("12\r\n34\r"), t("\n5")}, {t("12\r\n"), t("34\r\n")}, t("5")},
        {"start only: the next start closes",
         stx,
         {},
         1000,
         {t("\x02"
            "A\x02"
            "B\x02")},
         {t("\x02"
            "A"),
          t("\x02"
            "B")},
         t("\x02")},
        {"neither: every write is a packet", {}, {}, 1000, {t("abc"), t("de")}, {t("abc"), t("de")}, {}},
        {"neither: longer than the limit", {}, {}, 4, {t("abcdefghij")}, {t("abcd"), t("efgh"), t("ij")}, {}},
        {"overlong frame dropped, next one kept",
         stx,
         etx,
         10,
         {t("\x02"
            "9999999999999999999"),
          t("\x02"
            "A\x03")},
         {t("\x02"
            "A\x03")},
         {}},
        {"overlong without a start", {}, etx, 5, {t("123456789"), t("1\x03")}, {t("1\x03")}, {}},
        {"frame of exactly the limit",
         stx,
         etx,
         5,
         {t("\x02"
            "ABC\x03")},
         {t("\x02"
            "ABC\x03")},
         {}},
        {"start only reaches the limit",
         stx,
         {},
         5,
         {t("\x02"
            "ABCDEFG")},
         {t("\x02"
            "ABCD")},
         {}},
        {"nothing but garbage", stx, etx, 1000, {t("no frame here")}, {}, {}},
    };
    for (const auto& c : cases) {
        PacketSplitter splitter(c.start, c.stop, c.limit);
        QStringList got;
        for (const QString& w : c.writes)
            got += splitter.feed(w);
        EXPECT_EQ(got, c.packets) << c.name;
        EXPECT_EQ(splitter.pending(), c.pending) << c.name;
    }
}

TEST(PacketSplitter, BufferStaysWithinTheLimitWhateverArrives) {
    PacketSplitter splitter(t("\x02"), t("\x03"), 1000);
    QString noise;
    for (int i = 0; i < 5000; ++i)
        noise += QChar(char16_t(i % 2 ? 0x02 : 'x'));
    for (int i = 0; i < 10; ++i) {
        splitter.feed(noise);
        EXPECT_LE(splitter.pending().size(), 1000);
    }
    EXPECT_EQ(splitter.feed(t("\x02"
                              "500\x03")),
              QStringList{t("\x02"
                            "500\x03")});
}

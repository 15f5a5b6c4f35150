/*
 * Runs weight formatting through a table of masks, values and expected Brazilian texts, then
 * through two inputs the mask formatter refuses and the fixed-decimal formatter.
 */
#include "weighing/WeightFormat.h"

#include <gtest/gtest.h>
#include <limits>

using weighing::formatWeightMask;
using weighing::formatWeightNumber;

TEST(WeightFormat, MasksOfTheStationParameters) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const struct {
        const char* mask;
        double value;
        const char* expected;
    } cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 0, "0,00"},
        {"0.000", 12.3456, "12,346"},
        {"#,##0", 1234567, "1.234.567"},
        {"##,###,##0.00", 98765.432, "98.765,43"},
        {"0.##", 1.5, "1,5"},
        {"0.##", 2, "2"},
        {"00000", 42, "00042"},
        {"#", 0, ""},
        {"0", -0.4, "0"},
        {"#,##0.00", -1500, "-1.500,00"},
        {"#,##0.00;(#,##0.00)", -5, "(5,00)"},
        {"0;-0;\"zero\"", 0, "zero"},
        {"0.00 kg", 12.3, "12,30 kg"},
        {"\"Peso: \"0", 5, "Peso: 5"},
        {"", 1234.5, "1234,5"},
    };
    for (const auto& c : cases) {
        const auto got = formatWeightMask(QString::fromUtf8(c.mask), c.value, br);
        // ASSERT leaves the test here, because the next line dereferences the optional.
        ASSERT_TRUE(got.has_value()) << c.mask;
        EXPECT_EQ(*got, QString::fromUtf8(c.expected)) << c.mask << " " << c.value;
    }
    // A refusal is an empty optional, not an empty text: NaN and a mask of four sections give no
    // value, while "#" with 0 gives a value holding "".
    EXPECT_FALSE(formatWeightMask(QStringLiteral("0.00"), std::numeric_limits<double>::quiet_NaN(), br));
    EXPECT_FALSE(formatWeightMask(QStringLiteral("0;0;0;0"), 1, br));
    EXPECT_EQ(formatWeightNumber(1234.5, 2, br), QStringLiteral("1.234,50"));
    // Zero decimals round: 1234.6 gives 1.235, not 1.234.
    EXPECT_EQ(formatWeightNumber(1234.6, 0, br), QStringLiteral("1.235"));
}

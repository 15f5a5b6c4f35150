#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace weighing {

// Formats a weight with a display mask as the station's parameters write them
// ("#,##0.000", "0.00", "###,##0;-###,##0;zero"): '0' a digit always shown, '#' a digit shown
// when significant, the first '.' the decimal point, a ',' among the digits turns on thousands
// grouping, up to three ';'-separated sections (positive, negative, zero), quoted text and
// any other character copied as it is. The separators are the locale's. An empty mask gives
// the plain number. No value (nullopt) when the number cannot be shown with the mask.
std::optional<QString> formatWeightMask(const QString& mask, double value, const QLocale& locale = QLocale());

// The number with thousands grouping and `decimals` decimals (the generic routine's display).
QString formatWeightNumber(double value, int decimals, const QLocale& locale = QLocale());

} // namespace weighing

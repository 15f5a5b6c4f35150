#pragma once

#include <QDate>
#include <QString>

// Text helpers of the shared routines: no database access. Names kept as the rest of the
// module calls them.
namespace vorna {

QString DigitsOnly(const QString& text);
QString TrimSpaces(const QString& text);
QString RepeatChar(QChar c, int count);
// The trimmed text preceded by as many zeros as `width` exceeds the length of the text
// *before* trimming: tickets rely on that quirk to keep columns where they always were.
QString PadLeftZeros(const QString& text, int width);
QString PadLeftSpaces(const QString& text, int width);
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement);

// Modulus 11 over `digits`, weights 2..highestWeight from the right and again from 2.
// remainderOnly: the weighted sum mod 11; otherwise 11 - remainder, 0 for remainders 0 and 1.
// A character that is not a digit raises db::ConversionError.
QString Mod11CheckDigit(const QString& digits, int highestWeight, bool remainderOnly);

// The divergences between a 44-digit NF-e access key and what the user typed for the same
// invoice; empty when none. Each message ends with a line break.
QString CheckAccessKey(const QString& key, int stateCode, const QString& document, const QDate& issueDate,
                       int model, int series, qint64 number, const QString& document2);

// The module's folder for local files (the scale's port settings), created when missing.
// Ends with a separator.
QString GetWorkFolder();

// The upper-case name of the work station: the remote-desktop client's name when it is a
// usable one, else the computer's own name.
QString GetStationName();
// The rule behind GetStationName, on given inputs.
QString stationNameFrom(const QString& clientName, const QString& computerName);

} // namespace vorna

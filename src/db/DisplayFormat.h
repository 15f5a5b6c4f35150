#pragma once

#include "db/Value.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace db {

// The display formats and edit masks the windows attach to fields, written in the notation
// of the desktop framework the module's screens were designed with, rendered with the
// Brazilian separators (thousands ".", decimal ",").

// The locale every number and date of the module is shown in.
const QLocale& displayLocale();

// Number formats: "#,##0.00", "###,###,##0.00", "#,0", "0.000", "#,##", with optional
// sections for negative and zero values ("#,##0.00;(#,##0.00);-") and quoted literals.
// "0" is a digit always shown, "#" a digit shown when significant, the first "." the
// decimal point, a "," anywhere in the integer part turns on thousands grouping.
QString formatNumber(double value, const QString& format);

// Date formats: "dd/mm/yyyy", "hh:nn", "dd/mm/yyyy hh:nn:ss", "mmmm/yyyy", "ddd" ...
// ("m" after an hour is minutes; "n" is always minutes; "c" is the short date followed by
// the time when there is one). An invalid date gives an empty text.
QString formatDateTime(const QDateTime& value, const QString& format);

// The text of a value when no format is given: numbers with the decimal comma, dates as
// dd/mm/yyyy, followed by hh:nn:ss when the time is not midnight.
QString defaultDisplayText(const Value& value);

// Reads a number as users type it ("1.234,56", "1234,56", "1234.56"); ConversionError
// with a Portuguese message otherwise.
double parseNumber(const QString& text);
// Reads "dd/mm/yyyy", "dd/mm/yy", either followed by "hh:nn" or "hh:nn:ss", or a time alone
// (on the day zero, as the old framework did); ConversionError otherwise.
QDateTime parseDateTime(const QString& text);

// An edit mask "mask;saveLiterals;blank": L/l letter (required/optional), A/a letter or
// digit, C/c any character, 0/9 digit, # digit or sign, > upper case, < lower case, <> no
// change, \ the next character as it is; everything else is a literal. Literals are kept
// in the stored value unless the second part is "0"; the blank character defaults to "_".
class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const QString& mask);

    bool isEmpty() const { return m_items.empty(); }
    bool saveLiterals() const { return m_saveLiterals; }
    QChar blank() const { return m_blank; }
    // The same mask in the notation of Qt's line edits (QLineEdit::setInputMask).
    QString qtInputMask() const;
    // The stored value as the user sees it (literals put in place when they are not stored).
    QString format(const QString& stored) const;
    // The value to store from what an editor shows (blanks dropped; literals dropped when
    // the mask does not keep them).
    QString stored(const QString& shown) const;

private:
    struct Item {
        QChar ch; // literal character, or the mask letter
        bool literal = false;
        int caseMode = 0; // 1 upper, -1 lower
    };
    std::vector<Item> m_items;
    bool m_saveLiterals = true;
    QChar m_blank = u'_';
};

} // namespace db

#include "db/UpdateSql.h"

#include "db/Params.h"

namespace db {

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Walks the text outside string literals, quoted identifiers and comments, calling `code`
// with every position that is plain statement text.
template <typename F> void scanCode(const QString& text, F code) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1; // a doubled quote is two literals back to back
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            const qsizetype end = text.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            i = code(i);
        }
    }
}

} // namespace

bool isBlankSql(const QString& text) {
    bool blank = true;
    scanCode(text, [&](qsizetype i) {
        if (!text[i].isSpace()) blank = false;
        return i + 1;
    });
    return blank;
}

QStringList sqlParameterNames(const QString& text) {
    QStringList names;
    scanCode(text, [&](qsizetype i) {
        if (text[i] != u':') return i + 1;
        if (i + 1 < text.size() && text[i + 1] == u'"') {
            const qsizetype end = text.indexOf(u'"', i + 2);
            if (end < 0) return text.size();
            const QString name = Params::normalize(text.mid(i + 2, end - i - 2));
            if (!names.contains(name)) names << name;
            return end + 1;
        }
        qsizetype j = i + 1;
        while (j < text.size() && isNameChar(text[j]))
            ++j;
        if (j > i + 1) {
            const QString name = Params::normalize(text.mid(i + 1, j - i - 1));
            if (!names.contains(name)) names << name;
        }
        return j;
    });
    return names;
}

QString plainParameterNames(const QString& text, QHash<QString, QString>* originals) {
    QString out;
    qsizetype copied = 0;
    QHash<QString, QString> byOriginal;
    scanCode(text, [&](qsizetype i) {
        if (text[i] != u':' || i + 1 >= text.size() || text[i + 1] != u'"') return i + 1;
        const qsizetype end = text.indexOf(u'"', i + 2);
        if (end < 0) return text.size();
        const QString original = Params::normalize(text.mid(i + 2, end - i - 2));
        QString plain = byOriginal.value(original);
        if (plain.isEmpty()) {
            plain = QStringLiteral("QP_%1").arg(byOriginal.size() + 1);
            byOriginal.insert(original, plain);
            if (originals) originals->insert(plain, original);
        }
        out += QStringView(text).mid(copied, i - copied);
        out += u':' + plain;
        copied = end + 1;
        return end + 1;
    });
    if (copied == 0) return text;
    out += QStringView(text).mid(copied);
    return out;
}

QString UpdateSql::statement(Kind kind) const {
    const QString text = m_sql[int(kind)].join(u'\n');
    return isBlankSql(text) ? QString() : text;
}

} // namespace db

#include "server/Loader.h"

#include <sqlite3.h>

namespace server {

void Loader::insert(const QString& table, const QStringList& columns, const std::vector<db::Value>& values) {
    const QString key = table + QLatin1Char('|') + columns.join(QLatin1Char(','));
    auto it = m_statements.find(key);
    if (it == m_statements.end()) {
        QStringList marks;
        for (qsizetype i = 1; i <= columns.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        const QString sql =
            QStringLiteral("INSERT INTO \"%1\"(%2) VALUES (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        it = m_statements.insert(key, std::make_shared<db::Statement>(m_conn.prepareNative(sql)));
    }
    db::Statement& s = **it;
    sqlite3_stmt* h = s.handle();
    sqlite3_reset(h);
    for (size_t i = 0; i < values.size(); ++i) {
        const db::Value& v = values[i];
        const int n = int(i) + 1;
        switch (v.type()) {
        case db::FieldType::Null:
            sqlite3_bind_null(h, n);
            break;
        case db::FieldType::Integer:
            sqlite3_bind_int64(h, n, v.toInt());
            break;
        case db::FieldType::Float:
        case db::FieldType::DateTime:
            sqlite3_bind_double(h, n, v.toDouble());
            break;
        case db::FieldType::Text: {
            const QByteArray u = v.toString().toUtf8();
            if (u.isEmpty())
                sqlite3_bind_null(h, n);
            else
                sqlite3_bind_text(h, n, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            break;
        }
        case db::FieldType::Blob: {
            const QByteArray b = v.toBlob();
            sqlite3_bind_blob(h, n, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    s.execute();
    ++m_rows;
}

namespace {

int mod11Digit(const std::vector<int>& digits, int firstWeight, bool cnpj) {
    int sum = 0;
    int w = firstWeight;
    for (int d : digits) {
        sum += d * w;
        --w;
        if (cnpj && w < 2) w = 9;
    }
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

} // namespace

QString cpfFrom(int64_t seed) {
    std::vector<int> d;
    int64_t x = 100000000 + (seed * 7919) % 800000000;
    for (int i = 0; i < 9; ++i) {
        d.insert(d.begin(), int(x % 10));
        x /= 10;
    }
    d.push_back(mod11Digit(d, 10, false));
    d.push_back(mod11Digit(d, 11, false));
    QString s;
    for (int v : d)
        s += QChar(u'0' + v);
    return s.left(3) + QLatin1Char('.') + s.mid(3, 3) + QLatin1Char('.') + s.mid(6, 3) + QLatin1Char('-') +
           s.mid(9);
}

QString cnpjFrom(int64_t seed) {
    std::vector<int> d;
    int64_t x = 10000000 + (seed * 104729) % 80000000;
    for (int i = 0; i < 8; ++i) {
        d.insert(d.begin(), int(x % 10));
        x /= 10;
    }
    for (int v : {0, 0, 0, 1})
        d.push_back(v);
    d.push_back(mod11Digit(d, 5, true));
    d.push_back(mod11Digit(d, 6, true));
    QString s;
    for (int v : d)
        s += QChar(u'0' + v);
    return s.left(2) + QLatin1Char('.') + s.mid(2, 3) + QLatin1Char('.') + s.mid(5, 3) + QLatin1Char('/') +
           s.mid(8, 4) + QLatin1Char('-') + s.mid(12);
}

} // namespace server

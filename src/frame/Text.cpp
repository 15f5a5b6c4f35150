#include "frame/Text.h"

#include "db/Errors.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

namespace vorna {

QString DigitsOnly(const QString& text) {
    QString r;
    r.reserve(text.size());
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') r.append(c);
    return r;
}

QString TrimSpaces(const QString& text) {
    // Blanks and control characters, as the plant's old trim did; not Unicode spaces.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

QString RepeatChar(QChar c, int count) {
    return count > 0 ? QString(count, c) : QString();
}

namespace {
QString padLeft(const QString& text, int width, QChar fill) {
    const qsizetype missing = width - text.size();
    return RepeatChar(fill, int(std::max<qsizetype>(0, missing))) + TrimSpaces(text);
}
} // namespace

QString PadLeftZeros(const QString& text, int width) {
    return padLeft(text, width, u'0');
}

QString PadLeftSpaces(const QString& text, int width) {
    return padLeft(text, width, u' ');
}

QString ReplaceAll(const QString& text, const QString& search, const QString& replacement) {
    if (search.isEmpty()) return text;
    QString r;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(search, from, Qt::CaseSensitive);
        if (at < 0) break;
        r += QStringView(text).mid(from, at - from);
        r += replacement;
        from = at + search.size();
    }
    r += QStringView(text).mid(from);
    return r;
}

QString Mod11CheckDigit(const QString& digits, int highestWeight, bool remainderOnly) {
    if (highestWeight < 2) highestWeight = 2;
    int weight = 2;
    long long sum = 0;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits[i];
        if (c < u'0' || c > u'9')
            throw db::ConversionError(QStringLiteral("'%1' não é um dígito válido").arg(c));
        sum += (c.unicode() - u'0') * weight;
        weight = weight >= highestWeight ? 2 : weight + 1;
    }
    const int remainder = int(sum % 11);
    if (remainderOnly) return QString::number(remainder);
    return QString::number(remainder <= 1 ? 0 : 11 - remainder);
}

namespace {
qint64 keyInt(const QString& key, int from, int length) {
    const QString part = key.mid(from - 1, length);
    bool ok = false;
    const qint64 v = part.toLongLong(&ok);
    if (!ok) throw db::ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(part));
    return v;
}
} // namespace

QString CheckAccessKey(const QString& key, int stateCode, const QString& document, const QDate& issueDate,
                       int model, int series, qint64 number, const QString& document2) {
    const QString nl = QStringLiteral("\n");
    if (key.size() != 44) return QStringLiteral("Chave de Acesso deve possuir 44 dígitos") + nl;
    if (Mod11CheckDigit(key.left(43), 9, false) != key.mid(43, 1))
        return QStringLiteral("Chave de Acesso Inválida!") + nl;
    if (document.isEmpty()) return {};

    QString found;
    if (keyInt(key, 1, 2) != stateCode) found += QStringLiteral("   Estado inválido") + nl;
    if (key.mid(4, 2) != issueDate.toString(QStringLiteral("MM")))
        found += QStringLiteral("   Mês Inválido") + nl;
    if (key.mid(2, 2) != issueDate.toString(QStringLiteral("yy")))
        found += QStringLiteral("   Ano Inválido") + nl;

    const QString keyDocument = key.mid(6, 14);
    if (keyDocument != PadLeftZeros(TrimSpaces(document), 14) && !document2.isEmpty() &&
        keyDocument != PadLeftZeros(TrimSpaces(document2), 14)) {
        bool ok = false;
        const int keySeries = key.mid(22, 3).toInt(&ok);
        // Series 890-899 are the ones the tax authority issues on behalf of producers without
        // their own CNPJ: the issuer in the key is then not the document typed.
        if (!ok || keySeries < 890 || keySeries > 899) found += QStringLiteral("   CNPJ/CPF inválido") + nl;
    }
    if (keyInt(key, 21, 2) != model) found += QStringLiteral("   Modelo inválido") + nl;
    if (keyInt(key, 23, 3) != series) found += QStringLiteral("   Série inválida") + nl;
    if (keyInt(key, 26, 9) != number) found += QStringLiteral("   Número inválido") + nl;

    if (found.isEmpty()) return {};
    return QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: ") + nl + found +
           QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!") + nl;
}

QString GetWorkFolder() {
    QString temp = QDir::tempPath();
    QString folder = temp.isEmpty() || !QDir(temp).exists()
                         ? QStringLiteral("/tmp/VORNA/")
                         : QDir(temp).filePath(QStringLiteral("QUORVANE")) + u'/';
    QDir().mkpath(folder);
    return folder;
}

QString stationNameFrom(const QString& clientName, const QString& computerName) {
    const QString client = clientName.trimmed();
    const bool usable = !client.isEmpty() && client != QStringLiteral("Console") &&
                        client != QStringLiteral("MS Sans Serif") && client.size() >= 4 &&
                        !client.contains(u'?') && !client.contains(QChar(0x00FF));
    // The computer name comes from a 16-character buffer (15 and the terminator).
    return (usable ? client : computerName.left(15)).toUpper();
}

QString GetStationName() {
    QString host = QSysInfo::machineHostName();
    // A fully qualified host name is not a station name.
    host = host.section(u'.', 0, 0);
    return stationNameFrom(qEnvironmentVariable("ClientName"), host);
}

} // namespace vorna

#include "reports/TextPrinter.h"

#include "reports/ReportErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace reports {

namespace {

QString problemOf(const QFile& file) {
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("sem permissão de acesso");
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
        return QStringLiteral("a impressora não aceitou os dados");
    case QFileDevice::OpenError:
        return QStringLiteral("não foi possível abrir");
    default:
        break;
    }
    return QStringLiteral("falha de gravação");
}

} // namespace

int TextPrinter::lptNumber(const QString& port) {
    const QString name = port.trimmed();
    if (name.compare(QStringLiteral("PRN"), Qt::CaseInsensitive) == 0) return 1;
    static const QRegularExpression re(QStringLiteral("^LPT([1-9])$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString TextPrinter::resolvePort(const QString& port, const QString& portTable) {
    const int lpt = lptNumber(port);
    if (lpt == 0) return port.trimmed();
    if (!portTable.isEmpty() && QFileInfo::exists(portTable)) {
        QSettings table(portTable, QSettings::IniFormat);
        const QString mapped = table.value(QStringLiteral("Portas/LPT%1").arg(lpt)).toString().trimmed();
        if (!mapped.isEmpty()) return mapped;
    }
    for (const QString& candidate :
         {QStringLiteral("/dev/usb/lp%1").arg(lpt - 1), QStringLiteral("/dev/lp%1").arg(lpt - 1)})
        if (QFileInfo::exists(candidate)) return candidate;
    return {};
}

void TextPrinter::send(const QByteArray& codes, const QString& port, const QString& portTable) {
    const QString target = resolvePort(port, portTable);
    if (target.isEmpty())
        throw OutputError(
            QStringLiteral("A impressora %1 não está configurada nesta estação (PORTAS.INI, seção [Portas]).")
                .arg(port.trimmed()));
    QFile file(target);
    const QFileInfo info(target);
    // A printer device takes the codes as they come; a file holds one job only.
    const bool device = info.exists() && !info.isFile();
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (!device) mode |= QIODevice::Truncate;
    if (!file.open(mode))
        throw OutputError(QStringLiteral("Não foi possível imprimir em %1 (%2): %3")
                              .arg(port.trimmed(), target, problemOf(file)));
    qint64 written = 0;
    while (written < codes.size()) {
        const qint64 n = file.write(codes.constData() + written, codes.size() - written);
        if (n <= 0)
            throw OutputError(QStringLiteral("Não foi possível imprimir em %1 (%2): %3")
                                  .arg(port.trimmed(), target, problemOf(file)));
        written += n;
    }
    if (!file.flush() && !device)
        throw OutputError(QStringLiteral("Não foi possível imprimir em %1 (%2): %3")
                              .arg(port.trimmed(), target, problemOf(file)));
    file.close();
}

} // namespace reports

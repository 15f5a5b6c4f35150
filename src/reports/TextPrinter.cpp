#include "reports/TextPrinter.h"

#include "reports/ReportErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

QString& queueProgram() {
    static QString program = QStringLiteral("lp");
    return program;
}

constexpr int kQueueTimeoutMs = 30000;

// The entry of the port in the [Portas] section (keys in any case), empty when none.
QString mappedPort(const QString& port, const QString& portTable) {
    if (portTable.isEmpty() || !QFileInfo::exists(portTable)) return {};
    const int lpt = TextPrinter::lptNumber(port);
    const QString key = lpt ? QStringLiteral("LPT%1").arg(lpt) : port;
    QSettings table(portTable, QSettings::IniFormat);
    table.beginGroup(QStringLiteral("Portas"));
    for (const QString& k : table.childKeys())
        if (k.compare(key, Qt::CaseInsensitive) == 0) return table.value(k).toString().trimmed();
    return {};
}

void writeToPath(const QByteArray& codes, const QString& port, const QString& target) {
    QFile file(target);
    const QFileInfo info(target);
    // A printer device takes the codes as they come; a file holds one job only.
    const bool device = info.exists() && !info.isFile();
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (!device) mode |= QIODevice::Truncate;
    const auto failed = [&] {
        return OutputError(
            QStringLiteral("Não foi possível imprimir em %1 (%2): %3").arg(port, target, problemOf(file)));
    };
    if (!file.open(mode)) throw failed();
    qint64 written = 0;
    while (written < codes.size()) {
        const qint64 n = file.write(codes.constData() + written, codes.size() - written);
        if (n <= 0) throw failed();
        written += n;
    }
    if (!file.flush() && !device) throw failed();
    file.close();
}

void sendToQueue(const QByteArray& codes, const TextPrinter::Target& queue, const QString& jobTitle) {
    // The job's title and the queue go as arguments of their own: never through a shell.
    QStringList arguments{QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("raw")};
    if (!queue.name.isEmpty()) arguments << QStringLiteral("-d") << queue.name;
    if (!jobTitle.isEmpty()) arguments << QStringLiteral("-t") << jobTitle;
    QProcess lp;
    lp.start(queueProgram(), arguments);
    if (!lp.waitForStarted(kQueueTimeoutMs))
        throw OutputError(
            QStringLiteral("O programa de impressão \"%1\" não está disponível nesta estação. Configure a "
                           "porta da impressora em PORTAS.INI com o caminho do dispositivo.")
                .arg(queueProgram()));
    lp.write(codes);
    lp.closeWriteChannel();
    if (!lp.waitForFinished(kQueueTimeoutMs)) {
        lp.kill();
        lp.waitForFinished(1000);
        throw OutputError(
            QStringLiteral("A impressora (%1) não aceitou a impressão a tempo.").arg(queue.describe()));
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        throw OutputError(
            QStringLiteral("A impressora (%1) recusou a impressão%2")
                .arg(queue.describe(), why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why));
    }
}

} // namespace

QString TextPrinter::Target::describe() const {
    return kind == Kind::Queue ? QStringLiteral("fila %1").arg(name) : name;
}

int TextPrinter::lptNumber(const QString& port) {
    const QString name = port.trimmed();
    if (name.compare(QStringLiteral("PRN"), Qt::CaseInsensitive) == 0) return 1;
    static const QRegularExpression re(QStringLiteral("^LPT([1-9])$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void TextPrinter::setQueueProgram(const QString& program) {
    queueProgram() = program.isEmpty() ? QStringLiteral("lp") : program;
}

TextPrinter::Target TextPrinter::resolve(const QString& port, const QString& portTable) {
    const QString name = port.trimmed();
    const int lpt = lptNumber(name);
    if (lpt == 0 && name.startsWith(QLatin1Char('/'))) return {Target::Kind::Path, name};
    const QString mapped = mappedPort(name, portTable);
    if (!mapped.isEmpty())
        return {mapped.startsWith(QLatin1Char('/')) ? Target::Kind::Path : Target::Kind::Queue, mapped};
    if (lpt == 0) return name.isEmpty() ? Target{} : Target{Target::Kind::Path, name};
    for (const QString& candidate :
         {QStringLiteral("/dev/usb/lp%1").arg(lpt - 1), QStringLiteral("/dev/lp%1").arg(lpt - 1)})
        if (QFileInfo::exists(candidate)) return {Target::Kind::Path, candidate};
    return {};
}

void TextPrinter::send(const QByteArray& codes, const QString& port, const QString& portTable,
                       const QString& jobTitle) {
    const Target target = resolve(port, portTable);
    switch (target.kind) {
    case Target::Kind::None:
        throw OutputError(
            QStringLiteral("A impressora %1 não está configurada nesta estação (PORTAS.INI, seção [Portas]).")
                .arg(port.trimmed()));
    case Target::Kind::Path:
        writeToPath(codes, port.trimmed(), target.name);
        return;
    case Target::Kind::Queue:
        sendToQueue(codes, target, jobTitle);
        return;
    }
}

} // namespace reports

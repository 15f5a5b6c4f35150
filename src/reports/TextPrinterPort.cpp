#include "reports/TextPrinterPort.h"

#include "reports/ReportErrors.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

namespace reports {

namespace {

QString& queueProgram() {
    static QString program = QStringLiteral("lp");
    return program;
}

constexpr int kQueueTimeoutMs = 30000;

} // namespace

QString PrinterPort::describe() const {
    if (kind == Kind::Device) return QStringLiteral("dispositivo %1").arg(target);
    return target.isEmpty() ? QStringLiteral("fila padrão do sistema")
                            : QStringLiteral("fila %1").arg(target);
}

void setQueueProgram(const QString& program) {
    queueProgram() = program.isEmpty() ? QStringLiteral("lp") : program;
}

PrinterPort resolveTextPrinter(const QString& port, const QString& portTableFile) {
    const QString name = port.trimmed();
    if (name.startsWith(QLatin1Char('/'))) return {PrinterPort::Kind::Device, name};
    QString mapped;
    if (!portTableFile.isEmpty() && QFile::exists(portTableFile)) {
        QSettings ini(portTableFile, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Portas"));
        for (const QString& key : ini.childKeys())
            if (key.compare(name, Qt::CaseInsensitive) == 0) mapped = ini.value(key).toString().trimmed();
    }
    if (mapped.startsWith(QLatin1Char('/'))) return {PrinterPort::Kind::Device, mapped};
    return {PrinterPort::Kind::Queue, mapped};
}

void sendRaw(const PrinterPort& printer, const QByteArray& codes, const QString& jobTitle) {
    if (printer.kind == PrinterPort::Kind::Device) {
        QFile device(printer.target);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            throw OutputError(QStringLiteral("Não foi possível abrir a impressora (%1): %2")
                                  .arg(printer.describe(), device.errorString()));
        if (device.write(codes) != codes.size() || !device.flush())
            throw OutputError(QStringLiteral("Não foi possível enviar a impressão à impressora (%1): %2")
                                  .arg(printer.describe(), device.errorString()));
        return;
    }
    // The job's title and the queue go as arguments of their own: never through a shell.
    QStringList arguments{QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("raw")};
    if (!printer.target.isEmpty()) arguments << QStringLiteral("-d") << printer.target;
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
            QStringLiteral("A impressora (%1) não aceitou a impressão a tempo.").arg(printer.describe()));
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        throw OutputError(
            QStringLiteral("A impressora (%1) recusou a impressão%2")
                .arg(printer.describe(), why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why));
    }
}

} // namespace reports

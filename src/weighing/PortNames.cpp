#include "weighing/PortNames.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>
#include <algorithm>

namespace weighing {

namespace {

QString& workFolderSlot() {
    static QString folder;
    return folder;
}

} // namespace

void setWorkFolder(const QString& folder) {
    workFolderSlot() = folder;
}

QString workFolder() {
    QString folder = workFolderSlot();
    if (folder.trimmed().isEmpty()) folder = QDir::temp().filePath(QStringLiteral("QUORVANE"));
    QDir().mkpath(folder);
    return folder;
}

bool isComName(const QString& name, int* number) {
    static const QRegularExpression re(QStringLiteral("^COM([0-9]{1,3})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name.trimmed());
    if (!m.hasMatch()) return false;
    const int n = m.captured(1).toInt();
    if (n < 1 || n > 255) return false;
    if (number) *number = n;
    return true;
}

QStringList systemSerialPorts() {
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(ports.begin(), ports.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return ports;
}

namespace {

// The parameters keep port names upper case (Windows names are); a device path read back
// from them is found again by matching each part of the path without regard to case.
QString findPathIgnoringCase(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')) || QFileInfo::exists(path)) return path;
    QString current = QStringLiteral("/");
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QStringList entries =
            QDir(current).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        QString match;
        for (const QString& e : entries) {
            if (e == part) {
                match = e;
                break;
            }
            if (match.isEmpty() && e.compare(part, Qt::CaseInsensitive) == 0) match = e;
        }
        if (match.isEmpty()) return path;
        current = QDir(current).filePath(match);
    }
    return current;
}

} // namespace

QString resolveSerialPortName(const QString& name) {
    const QString trimmed = name.trimmed();
    int n = 0;
    if (!isComName(trimmed, &n)) return findPathIgnoringCase(trimmed);

    const QString iniPath = QDir(workFolder()).filePath(QString::fromLatin1(kPortNamesFile));
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Portas"));
    const QString key = QStringLiteral("COM%1").arg(n);
    for (const QString& k : ini.childKeys()) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return findPathIgnoringCase(ini.value(k).toString().trimmed());
    }
    if (!ini.value(QStringLiteral("PortasDoSistema"), 1).toBool()) return {};
    const QStringList ports = systemSerialPorts();
    return n <= ports.size() ? ports[n - 1] : QString();
}

} // namespace weighing

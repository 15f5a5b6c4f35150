#include "reports/TextPrinter.h"

#include "reports/ReportErrors.h"
#include "reports/TextReport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using reports::TextPrinter;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

reports::TextReport ticket() {
    reports::TextReport r(reports::TextReport::Settings{80, 6, 17, 36, QStringLiteral("LPT1")});
    r.open();
    r.print(12, 1, QStringLiteral("  Pesagem"), reports::TextReport::Bold);
    r.print(18, 34, QStringLiteral("  12.340,00"));
    r.close();
    return r;
}

} // namespace

TEST(TextPrinter, PortNamesMapToTheStationsDevices) {
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("PORTAS.INI"));
    {
        QSettings ini(table, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Portas/LPT1"), QStringLiteral("/dev/usb/lp3"));
        ini.setValue(QStringLiteral("Portas/LPT2"), dir.filePath(QStringLiteral("ticket.prn")));
    }
    const struct {
        const char* port;
        QString expected;
    } cases[] = {
        {"LPT1", QStringLiteral("/dev/usb/lp3")},
        {"lpt1", QStringLiteral("/dev/usb/lp3")},
        {"PRN", QStringLiteral("/dev/usb/lp3")},
        {"LPT2", dir.filePath(QStringLiteral("ticket.prn"))},
        // Neither in the table nor a device of the system.
        {"LPT9", QString()},
        // Anything else is a device or a file as it stands.
        {"/dev/usb/lp0", QStringLiteral("/dev/usb/lp0")},
        {" /tmp/x.prn ", QStringLiteral("/tmp/x.prn")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextPrinter::resolve(QString::fromLatin1(c.port), table).name, c.expected) << c.port;
    EXPECT_EQ(TextPrinter::lptNumber(QStringLiteral("LPT10")), 0);
    EXPECT_EQ(TextPrinter::lptNumber(QStringLiteral("COM1")), 0);
}

TEST(TextPrinter, CodesReachAFileWholeAndAloneAndADeviceAsTheyCome) {
    QTemporaryDir dir;
    const reports::TextReport r = ticket();
    const QByteArray codes = r.toPrinterCodes();

    // A file holds one job: the second print replaces the first.
    const QString file = dir.filePath(QStringLiteral("ticket.prn"));
    TextPrinter::send(QByteArray("old job, longer than the new one") + codes, file);
    TextPrinter::send(codes, file);
    EXPECT_EQ(readAll(file), codes);

    // A device (a FIFO here, read by the "printer" on the other side) gets the bytes in order.
    const QString fifo = dir.filePath(QStringLiteral("lp0"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    std::thread printer([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly)) received = in.readAll();
    });
    const QString table = dir.filePath(QStringLiteral("PORTAS.INI"));
    QSettings(table, QSettings::IniFormat).setValue(QStringLiteral("Portas/LPT1"), fifo);
    TextPrinter::send(codes, QStringLiteral("LPT1"), table);
    printer.join();
    EXPECT_EQ(received, codes);
    EXPECT_TRUE(codes.startsWith(QByteArray("\x1b@\x0f")));
}

TEST(TextPrinter, APortThatCannotPrintIsNamedInPortuguese) {
    QTemporaryDir dir;
    const struct {
        QString port;
        const char* expected;
    } cases[] = {
        {QStringLiteral("LPT9"), "A impressora LPT9 não está configurada nesta estação"},
        {dir.filePath(QStringLiteral("falta/ticket.prn")), "Não foi possível imprimir em"},
    };
    for (const auto& c : cases) {
        try {
            TextPrinter::send(QByteArray("x"), c.port, dir.filePath(QStringLiteral("PORTAS.INI")));
            ADD_FAILURE() << "no error for " << c.port.toStdString();
        } catch (const reports::OutputError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.expected))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.port)) << e.message().toStdString();
        }
    }
}

#include "weighing/ui/PortSetupDialog.h"

#include "TestSupport.h"
#include "weighing/PeripheralPort.h"

#include <QApplication>
#include <QComboBox>
#include <QSerialPort>
#include <QSettings>
#include <gtest/gtest.h>

using namespace weighing;
using namespace weighing::test;

namespace {

QApplication& widgetApp() {
    static int argc = 1;
    static char name[] = "weighing-ui-tests";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

} // namespace

TEST(PortSetupDialog, ChosenSettingsAreKeptForAStationWithoutParameters) {
    widgetApp();
    WorkFolderScope work;
    DialogsScope dialogs;
    Pty scale;
    QSerialPort port;
    port.setBaudRate(9600);
    dialogs->onModal = [&](QWidget* w) {
        auto* d = qobject_cast<PortSetupDialog*>(w);
        EXPECT_NE(d, nullptr);
        EXPECT_EQ(d->baudBox()->currentText(), QStringLiteral("9600"));
        d->portBox()->setCurrentText(QStringLiteral("COM2"));
        d->baudBox()->setCurrentIndex(d->baudBox()->findData(19200));
        d->parityBox()->setCurrentIndex(d->parityBox()->findData(int(QSerialPort::OddParity)));
        return vorna::Dialogs::ModalResult::Ok;
    };
    TParametrizacaoPeriferico none;
    EXPECT_FALSE(RunPortSetup(port, none)); // no parameters: nothing to open
    EXPECT_EQ(port.baudRate(), 19200);
    EXPECT_EQ(port.parity(), QSerialPort::OddParity);
    QSettings ini(work.file(QStringLiteral("PORT.INI")), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Porta/Porta")).toString(), QStringLiteral("COM2"));
    EXPECT_EQ(ini.value(QStringLiteral("Porta/Velocidade")).toInt(), 19200);
    EXPECT_EQ(ini.value(QStringLiteral("Porta/Paridade")).toString(), QStringLiteral("Impar"));

    // Cancelled: the port stays as it was.
    dialogs->onModal = [](QWidget*) { return vorna::Dialogs::ModalResult::Cancel; };
    EXPECT_FALSE(ShowPortSetup(port));
    EXPECT_EQ(port.baudRate(), 19200);

    // A station with parameters reopens from them.
    work.setPorts({{QStringLiteral("COM2"), scale.path()}});
    TParametrizacaoPeriferico station;
    station.Parametrizado = true;
    station.PortaComunicacao = QStringLiteral("COM2");
    station.BitsSegundos = 2400;
    station.BitsParada = 1;
    dialogs->onModal = [](QWidget*) { return vorna::Dialogs::ModalResult::Ok; };
    EXPECT_TRUE(RunPortSetup(port, station));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.baudRate(), 2400);
}

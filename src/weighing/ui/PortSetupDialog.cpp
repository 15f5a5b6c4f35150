#include "weighing/ui/PortSetupDialog.h"

#include "services/Dialogs.h"
#include "weighing/PeripheralPort.h"
#include "weighing/PortNames.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSerialPort>

namespace weighing {

namespace {

void selectData(QComboBox* box, const QVariant& value) {
    const int i = box->findData(value);
    if (i >= 0) box->setCurrentIndex(i);
}

} // namespace

PortSetupDialog::PortSetupDialog(QWidget* parent)
    : QDialog(parent), m_port(new QComboBox(this)), m_baud(new QComboBox(this)),
      m_dataBits(new QComboBox(this)), m_stopBits(new QComboBox(this)), m_parity(new QComboBox(this)),
      m_flow(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("Configuração da Porta Serial"));
    setObjectName(QStringLiteral("PortSetupDialog"));

    m_port->setEditable(true);
    for (int n = 1; n <= 20; ++n)
        m_port->addItem(QStringLiteral("COM%1").arg(n));
    for (const QString& device : systemSerialPorts())
        m_port->addItem(device);

    for (int rate :
         {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000})
        m_baud->addItem(QString::number(rate), rate);
    for (int bits : {5, 6, 7, 8})
        m_dataBits->addItem(QString::number(bits), bits);
    m_stopBits->addItem(QStringLiteral("1"), int(QSerialPort::OneStop));
    m_stopBits->addItem(QStringLiteral("1,5"), int(QSerialPort::OneAndHalfStop));
    m_stopBits->addItem(QStringLiteral("2"), int(QSerialPort::TwoStop));
    m_parity->addItem(QStringLiteral("Nenhuma"), int(QSerialPort::NoParity));
    m_parity->addItem(QStringLiteral("Par"), int(QSerialPort::EvenParity));
    m_parity->addItem(QStringLiteral("Ímpar"), int(QSerialPort::OddParity));
    m_parity->addItem(QStringLiteral("Marca"), int(QSerialPort::MarkParity));
    m_parity->addItem(QStringLiteral("Espaço"), int(QSerialPort::SpaceParity));
    m_flow->addItem(QStringLiteral("Nenhum"), int(QSerialPort::NoFlowControl));
    m_flow->addItem(QStringLiteral("Hardware"), int(QSerialPort::HardwareControl));
    m_flow->addItem(QStringLiteral("Software"), int(QSerialPort::SoftwareControl));

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Porta"), m_port);
    form->addRow(QStringLiteral("Velocidade"), m_baud);
    form->addRow(QStringLiteral("Bits de dados"), m_dataBits);
    form->addRow(QStringLiteral("Bits de parada"), m_stopBits);
    form->addRow(QStringLiteral("Paridade"), m_parity);
    form->addRow(QStringLiteral("Controle de fluxo"), m_flow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void PortSetupDialog::load(const QSerialPort& port) {
    m_port->setCurrentText(portStationName(port));
    selectData(m_baud, int(port.baudRate()));
    selectData(m_dataBits, int(port.dataBits()));
    selectData(m_stopBits, int(port.stopBits()));
    selectData(m_parity, int(port.parity()));
    selectData(m_flow, int(port.flowControl()));
}

void PortSetupDialog::apply(QSerialPort& port) const {
    const QString name = m_port->currentText().trimmed();
    if (!name.isEmpty()) setPortStationName(port, name);
    port.setBaudRate(m_baud->currentData().toInt());
    port.setDataBits(QSerialPort::DataBits(m_dataBits->currentData().toInt()));
    port.setStopBits(QSerialPort::StopBits(m_stopBits->currentData().toInt()));
    port.setParity(QSerialPort::Parity(m_parity->currentData().toInt()));
    port.setFlowControl(QSerialPort::FlowControl(m_flow->currentData().toInt()));
}

bool ShowPortSetup(QSerialPort& port, QWidget* parent) {
    PortSetupDialog dialog(parent);
    dialog.load(port);
    if (vorna::dialogs().showModal(&dialog) != vorna::Dialogs::ModalResult::Ok) return false;
    dialog.apply(port);
    return true;
}

bool RunPortSetup(QSerialPort& port, const TParametrizacaoPeriferico& parameters, QWidget* parent) {
    if (!ShowPortSetup(port, parent)) return false;
    if (!parameters.Parametrizado) StorePortSettings(port, QString(), QString::fromLatin1(kPortSettingsFile));
    return OpenPeripheralPort(port, parameters);
}

} // namespace weighing

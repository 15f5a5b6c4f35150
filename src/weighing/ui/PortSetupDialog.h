#pragma once

#include "weighing/PeripheralParameters.h"

#include <QDialog>

class QComboBox;
class QSerialPort;

namespace weighing {

// The serial port set-up of a weighing window's "Configurar" button: port, speed, data bits,
// stop bits, parity and flow control.
class PortSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PortSetupDialog(QWidget* parent = nullptr);

    void load(const QSerialPort& port);
    void apply(QSerialPort& port) const;

    QComboBox* portBox() const { return m_port; }
    QComboBox* baudBox() const { return m_baud; }
    QComboBox* dataBitsBox() const { return m_dataBits; }
    QComboBox* stopBitsBox() const { return m_stopBits; }
    QComboBox* parityBox() const { return m_parity; }
    QComboBox* flowBox() const { return m_flow; }

private:
    QComboBox* m_port;
    QComboBox* m_baud;
    QComboBox* m_dataBits;
    QComboBox* m_stopBits;
    QComboBox* m_parity;
    QComboBox* m_flow;
};

// Shows the set-up (through vorna::dialogs()) and applies what was chosen; false when
// cancelled.
bool ShowPortSetup(QSerialPort& port, QWidget* parent = nullptr);

// The "Configurar" button: the chosen settings are kept in "PORT.INI" when the station has no
// parameters, then the port is reopened from the parameters (or from that file).
bool RunPortSetup(QSerialPort& port, const TParametrizacaoPeriferico& parameters, QWidget* parent = nullptr);

} // namespace weighing

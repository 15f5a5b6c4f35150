#pragma once

#include "weighing/PeripheralParameters.h"

#include <QString>

class QObject;
class QSerialPort;
class QTcpSocket;

namespace db {
class Connection;
}

namespace weighing {

// Opening and closing the scale's connection from the station's parameters. Messages go
// through vorna::dialogs(), waits through vorna::clock().

// Configures the component from the parameters (or, for a serial port of a station without
// parameters, from "PORT.INI") and opens it. True only when a serial port was opened; a TCP
// client is left connecting (CheckNetworkScale tells whether it got there). Any other
// component is refused with a message.
bool OpenPeripheralPort(QObject* component, const TParametrizacaoPeriferico& parameters);
bool OpenPeripheralPort(QSerialPort& port, const TParametrizacaoPeriferico& parameters);
bool OpenPeripheralPort(QTcpSocket& client, const TParametrizacaoPeriferico& parameters);

// Closes the component; an open serial port first stores its settings in "PORT.INI".
void ClosePeripheralPort(QObject* component);
void ClosePeripheralPort(QSerialPort& port);
void ClosePeripheralPort(QTcpSocket& client);

// Writes the port's settings to folder/fileName (the work folder when `folder` is blank).
// Failures are ignored: the settings are a convenience of stations without parameters.
void StorePortSettings(const QSerialPort& port, const QString& folder, const QString& fileName);
// Reads them back; false when the file holds none.
bool LoadPortSettings(QSerialPort& port, const QString& folder, const QString& fileName);

// True when the named port ("COM3" or a device) can be opened for reading and writing by us
// alone.
bool SerialPortExists(const QString& name);

// Lets the connection settle (two pauses of 300 ms) and tells whether the client is
// connected; warns when it is not.
bool CheckNetworkScale(QTcpSocket& client);

// Reopens the port under `name` and returns the first text it sends within about 124 ms
// (31 reads of up to 1024 characters, 4 ms apart); empty when it stays silent or cannot be
// opened.
QString ProbeSerialPort(QSerialPort& port, const QString& name);

// When the station asks for it (detectar_porta_serial = 1): probes the port's present name,
// then "COM1" to "COM20"; the port stays open on the first that talks and a port other than
// the configured one is stored for the station's scale item (when `connection` is given).
// When none talks: a warning, and the port goes back to the configured name.
// Returns the name of the port that answered, or an empty text.
QString DetectSerialPort(const TParametrizacaoPeriferico& parameters, QSerialPort& port,
                         db::Connection* connection);

// The name the station knows a serial port by ("COM3" or a device path), kept on the port
// beside the device Qt opens.
QString portStationName(const QSerialPort& port);
// Sets the station's name and the device it resolves to (see resolveSerialPortName).
void setPortStationName(QSerialPort& port, const QString& name);

// The TCP port of the parameters: the column is kept in a 16-bit field, so ports above 32767
// come back negative and are read here as the unsigned number they were.
quint16 networkScalePort(const TParametrizacaoPeriferico& parameters);

} // namespace weighing

#pragma once

#include <QString>
#include <QStringList>

namespace weighing {

// The folder where the driver keeps "PORT.INI" and the port name table "PORTAS.INI". The
// frame points it at the module's work folder at start-up; until then it is the system's
// temporary folder followed by "QUORVANE". The folder is created when asked for.
void setWorkFolder(const QString& folder);
QString workFolder();

inline constexpr const char* kPortSettingsFile = "PORT.INI";
inline constexpr const char* kPortNamesFile = "PORTAS.INI";

// The plant database names serial ports the Windows way ("COM3"). A station maps them to its
// devices in "PORTAS.INI" of the work folder:
//
//   [Portas]
//   COM1=/dev/ttyUSB0
//   COM3=/dev/ttyS2
//   PortasDoSistema=1
//
// A "COMn" without an entry is the n-th serial port the system lists (sorted by device path)
// unless PortasDoSistema is 0. Any other name is a device as it stands ("/dev/ttyUSB0",
// "ttyUSB0"). An empty result means the name stands for no device.
QString resolveSerialPortName(const QString& name);
// The device paths the system lists, in the order "COMn" counts them.
QStringList systemSerialPorts();
// true for "COM1" ... "COM255" (any case).
bool isComName(const QString& name, int* number = nullptr);

} // namespace weighing

#pragma once

#include <QByteArray>
#include <QString>

namespace reports {

// The station's text printer (weighing tickets): the raw codes of a TextReport go to it as
// they are, without a printer driver.
//
// The plant names the printer's port the Windows way ("LPT1"; "PRN" is "LPT1"). A station maps
// its ports to devices in the same table as its serial ports, "PORTAS.INI" of the work folder:
//
//   [Portas]
//   LPT1=/dev/usb/lp0
//
// An "LPTn" without an entry is the system's n-th printer device ("/dev/usb/lp<n-1>", else
// "/dev/lp<n-1>") when there is one. Any other name is a device or a file as it stands (a
// file gets the job alone: it is written anew).
class TextPrinter {
public:
    // The device or file a port name stands for; empty when the station has none.
    static QString resolvePort(const QString& port, const QString& portTable = {});
    // Writes the codes to the port. Raises reports::OutputError with a Portuguese message
    // naming the port when it cannot be found, opened or written.
    static void send(const QByteArray& codes, const QString& port, const QString& portTable = {});
    // "LPT1" ... "LPT9" or "PRN" (any case): the number, else 0.
    static int lptNumber(const QString& port);
};

} // namespace reports

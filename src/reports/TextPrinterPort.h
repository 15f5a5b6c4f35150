#pragma once

#include <QByteArray>
#include <QString>

namespace reports {

// The text printer a station prints its tickets on. The plant names printer ports the Windows
// way ("LPT1"); each station maps them in the [Portas] section of its port table, beside the
// serial ports ("PORTAS.INI" of the work folder):
//
//   [Portas]
//   LPT1=/dev/usb/lp0     a device (any path: the raw codes are written to it)
//   LPT2=Balancao         a print queue of the system, sent raw
//
// A port without an entry is the system's default print queue; a port given as a path is
// that device.
struct PrinterPort {
    enum class Kind { Device, Queue };
    Kind kind = Kind::Queue;
    QString target; // the device's path, or the queue's name (empty: the default queue)

    // For messages: "dispositivo /dev/usb/lp0", "fila Balancao", "fila padrão do sistema".
    QString describe() const;
};

PrinterPort resolveTextPrinter(const QString& port, const QString& portTableFile);

// Sends printer codes as they are: appended to the device, as a printer takes one job after
// another, or to the queue through the system's "lp" with its raw option (no filter touches
// the bytes). Raises OutputError with a Portuguese message when they cannot be delivered.
void sendRaw(const PrinterPort& printer, const QByteArray& codes, const QString& jobTitle);

// The program that takes jobs for the queues ("lp" on the PATH unless set otherwise).
void setQueueProgram(const QString& program);

} // namespace reports

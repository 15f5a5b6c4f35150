#pragma once

#include <QByteArray>
#include <QString>

namespace reports {

// The station's text printer (weighing tickets): the raw codes of a TextReport go to it as
// they are, without a printer driver.
//
// The plant names the printer's port the Windows way ("LPT1"; "PRN" is "LPT1"). A station maps
// its ports in the same table as its serial ports, "PORTAS.INI" of the work folder:
//
//   [Portas]
//   LPT1=/dev/usb/lp0     a device or a file (any path: the raw codes are written to it)
//   LPT2=Balancao         a print queue of the system, sent with its raw option
//
// An "LPTn" without an entry is the system's n-th printer device ("/dev/usb/lp<n-1>", else
// "/dev/lp<n-1>") when there is one. Any other name is a device or a file as it stands (a
// file gets the job alone: it is written anew; a device takes one job after another).
class TextPrinter {
public:
    struct Target {
        enum class Kind { None, Path, Queue };
        Kind kind = Kind::None;
        QString name; // the device's or file's path, or the queue's name

        // For messages: "/dev/usb/lp0", "fila Balancao".
        QString describe() const;
    };

    // Where a port's codes go; Kind::None when the station has nothing for it.
    static Target resolve(const QString& port, const QString& portTable = {});
    // Writes the codes to the port (a queue's job is named `jobTitle`). Raises
    // reports::OutputError with a Portuguese message naming the port when it cannot be found,
    // opened or written, or the queue refuses the job.
    static void send(const QByteArray& codes, const QString& port, const QString& portTable = {},
                     const QString& jobTitle = {});
    // "LPT1" ... "LPT9" or "PRN" (any case): the number, else 0.
    static int lptNumber(const QString& port);
    // The program that takes jobs for the queues ("lp" on the PATH unless set otherwise; an
    // empty name restores it).
    static void setQueueProgram(const QString& program);
};

} // namespace reports

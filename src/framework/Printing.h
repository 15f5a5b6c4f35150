#pragma once

#include "reports/PageModel.h"

#include <QDate>
#include <QString>
#include <vector>

class QPrinter;

namespace reports {
class TextReport;
}

namespace framework {

// The three outputs of every print of the module. Windows do not call these directly: they
// hand their report to TF_Preview (see docs/framework.md), whose "Imprime" and "Salvar PDF"
// come here.

// Page-model reports (listings, schedules): the print dialog on a printer set up with the
// document's paper and orientation; the printer, pages (all, a range, the current one) and
// copies the user chooses there are what is printed. `currentPage` is 1-based. False when the
// user cancelled; raises reports::OutputError (Portuguese) when the printer refuses the job.
bool printDocument(const reports::Document& doc, int currentPage = 1);

// The pages to paint for the choices made on a printer in the print dialog (0-based indices,
// repeated for copies the printer does not make itself).
std::vector<int> pagesToPrint(const QPrinter& printer, int pageCount, int currentPage);

// Saves the document as PDF without a printer driver, asking where; the proposal is
// defaultPdfFile(). Returns the file written, empty when the user cancelled; raises
// reports::OutputError when the file cannot be written.
QString savePdf(const reports::Document& doc);

// "<title> <dd-mm-yyyy>.pdf" in the folder of the last PDF saved (the user's documents folder
// at first); characters that file names cannot hold become "-".
QString defaultPdfFile(const QString& title, const QDate& date);

// Text-printer reports (weighing tickets): the raw printer codes to the station's text
// printer on the ticket's port ("LPT1"), mapped to a device in PORTAS.INI of the work folder.
// Raises reports::OutputError when the port cannot be found or written.
void sendToTextPrinter(const reports::TextReport& ticket);

} // namespace framework

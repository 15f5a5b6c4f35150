#include "framework/Printing.h"

#include "frame/Text.h"
#include "reports/PageRenderer.h"
#include "reports/ReportErrors.h"
#include "reports/TextPrinter.h"
#include "reports/TextReport.h"
#include "services/Clock.h"
#include "services/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>

namespace framework {

namespace {

QString& lastPdfFolder() {
    static QString folder;
    return folder;
}

} // namespace

std::vector<int> pagesToPrint(const QPrinter& printer, int pageCount, int currentPage) {
    std::vector<int> pages;
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        if (currentPage >= 1 && currentPage <= pageCount) pages.push_back(currentPage - 1);
        break;
    case QPrinter::PageRange: {
        const QPageRanges ranges = printer.pageRanges();
        for (int page = 1; page <= pageCount; ++page) {
            const bool chosen = ranges.isEmpty() ? page >= printer.fromPage() && page <= printer.toPage()
                                                 : ranges.contains(page);
            if (chosen) pages.push_back(page - 1);
        }
        break;
    }
    case QPrinter::AllPages:
    case QPrinter::Selection:
        for (int page = 0; page < pageCount; ++page)
            pages.push_back(page);
        break;
    }
    // A printer that makes its copies itself gets one; otherwise they are painted, whole
    // sets one after another (collated) or each page n times.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    if (copies == 1) return pages;
    std::vector<int> out;
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            out.insert(out.end(), pages.begin(), pages.end());
    } else {
        for (const int page : pages)
            out.insert(out.end(), size_t(copies), page);
    }
    return out;
}

bool printDocument(const reports::Document& doc, int currentPage) {
    if (doc.pages.empty()) return false;
    QPrinter printer(QPrinter::HighResolution);
    // The pages carry their own margins: the painter's origin is the paper's corner.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(doc.pageSizeMm, QPageSize::Millimeter),
                                      doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    printer.setDocName(doc.title);
    printer.setFromTo(1, int(doc.pages.size()));
    if (!vorna::dialogs().setupPrinter(printer)) return false;
    const std::vector<int> pages = pagesToPrint(printer, int(doc.pages.size()), currentPage);
    if (pages.empty()) return false;
    reports::paintDocument(doc, printer, pages);
    return true;
}

QString defaultPdfFile(const QString& title, const QDate& date) {
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = title.simplified();
    name.replace(unsafe, QStringLiteral("-"));
    if (name.isEmpty()) name = QStringLiteral("Relatório");
    name += u' ' + date.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".pdf");
    QString folder = lastPdfFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return QDir(folder).filePath(name);
}

QString savePdf(const reports::Document& doc) {
    QString path = defaultPdfFile(doc.title, vorna::clock().now().date());
    if (!vorna::dialogs().saveFileName(QStringLiteral("Salvar PDF"), path, QStringLiteral("PDF (*.pdf)")))
        return {};
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    reports::writePdf(doc, path);
    lastPdfFolder() = QFileInfo(path).absolutePath();
    return path;
}

void sendToTextPrinter(const reports::TextReport& ticket) {
    reports::TextPrinter::send(ticket.toPrinterCodes(), ticket.settings().port,
                               QDir(vorna::GetWorkFolder()).filePath(QStringLiteral("PORTAS.INI")));
}

} // namespace framework

#pragma once

#include "reports/PageModel.h"

#include <QImage>
#include <QString>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace reports {

// Paints one page on a device whose logical resolution is `dpi`: the painter's origin is the
// page's top-left corner.
void paintPage(QPainter& painter, const Page& page, double dpi);

// The width a text takes on paper, in millimetres, in the face and size a TextItem would give
// it (layouts use it to decide how much room a text needs).
double textWidthMm(const QString& text, const QString& fontFamily, double pointSize, bool bold);
// The height of one line of that face and size, in millimetres.
double lineHeightMm(const QString& fontFamily, double pointSize, bool bold);

// The page as a picture at `dpi` (the preview zooms by asking for another resolution).
QImage renderPageImage(const Document& doc, int pageIndex, double dpi);

// Writes every page to a PDF file. Raises reports::OutputError with a Portuguese message
// when the file cannot be written.
void writePdf(const Document& doc, const QString& path);

// Paints every page on a paged device (a printer or a PDF writer) already set up with the
// document's page size and orientation, its origin at the paper's corner. Raises
// reports::OutputError when the device cannot be painted on.
void paintDocument(const Document& doc, QPagedPaintDevice& device);
// The same for some pages only, in the order given (0-based; a page may repeat, for copies;
// indices outside the document are skipped).
void paintDocument(const Document& doc, QPagedPaintDevice& device, const std::vector<int>& pages);

} // namespace reports

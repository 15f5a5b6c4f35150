#pragma once

#include "reports/PageModel.h"

#include <QImage>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace reports {

// Paints one page on a device whose logical resolution is `dpi`: the painter's origin is the
// page's top-left corner.
void paintPage(QPainter& painter, const Page& page, double dpi);

// The page as a picture at `dpi` (the preview zooms by asking for another resolution).
QImage renderPageImage(const Document& doc, int pageIndex, double dpi);

// Writes every page to a PDF file. Raises reports::OutputError with a Portuguese message
// when the file cannot be written.
void writePdf(const Document& doc, const QString& path);

// Paints every page on a paged device (a printer or a PDF writer) already set up with the
// document's page size and orientation.
void paintDocument(const Document& doc, QPagedPaintDevice& device);

} // namespace reports

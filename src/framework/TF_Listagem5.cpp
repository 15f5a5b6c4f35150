#include "framework/TF_Listagem5.h"

#include "db/DataSet.h"
#include "frame/Routines.h"
#include "framework/DBGrid.h"
#include "framework/TF_Preview.h"
#include "reports/PageRenderer.h"
#include "services/Clock.h"

#include <cmath>

namespace framework {

namespace {
constexpr double kMarginMm = 10.0;
constexpr double kHeaderHeight = 50;
constexpr double kColumnHeaderHeight = 18;
// Seven-point letters are as wide as those of the grids' design font, in which the columns'
// widths were drawn: a column shows on paper what it shows on the screen.
constexpr double kColumnHeaderPointSize = 7;
constexpr double kDetailPointSize = 7;
const QString kFont = QStringLiteral("DejaVu Sans");
constexpr double kRowHeight = 16;
constexpr double kFooterHeight = 22;

double mm(double units) {
    return units * TF_Listagem5::kMmPerUnit;
}
} // namespace

TF_Listagem5::TF_Listagem5() {
    QRLabel4 = {QStringLiteral("VORNA - Módulo Pecuária"), 1, 300};
    QRLabel5 = {QStringLiteral("Emissão:"), 390, 50};
    QRSysData1 = {QString(), 440, 120};
    QRLabel6 = {QStringLiteral("Página:"), 600, 45};
    QRSysData2 = {QString(), 645, 60};
}

double TF_Listagem5::bandWidth() const {
    const double pageMm = m_landscape ? 297.0 : 210.0;
    return (pageMm - 2 * kMarginMm) / kMmPerUnit;
}

void TF_Listagem5::addColumn(const QString& caption, const QString& fieldName, double width,
                             bool rightAligned) {
    // Placed 10 units right of the rightmost printable of the band, or at 1 on an empty band.
    double left = 1;
    for (const Printable& p : ColumnHeaderBand1)
        left = std::max(left, p.left + p.width + 10);
    ++m_counter;
    Printable label;
    label.name = QStringLiteral("QRLabel%1").arg(100 + m_counter);
    label.text = caption;
    label.left = left;
    label.width = width;
    label.bold = true;
    Printable data;
    data.name = QStringLiteral("QRDBText%1").arg(m_counter);
    data.fieldName = fieldName;
    data.left = label.left;
    data.width = width;
    label.alignment = data.alignment = rightAligned ? Qt::AlignRight : Qt::AlignLeft;
    if (data.left + data.width > bandWidth() && !m_landscape) {
        m_landscape = true;
        for (FooterItem* f : {&QRLabel5, &QRSysData1, &QRLabel6, &QRSysData2})
            f->left += kFooterShift;
    }
    if (data.left + data.width > bandWidth()) return; // the column does not fit: left out
    ColumnHeaderBand1.push_back(label);
    DetailBand1.push_back(data);
}

void TF_Listagem5::CriaRelatorio(DBGrid* grid) {
    if (!grid || !grid->dataSet()) return;
    m_dataSet = grid->dataSet();
    const DBGrid::Kind kind = grid->kind();
    // Each kind of grid had its own idea of which columns line up right: the table views
    // right-align texts and dates as well.
    const auto rightAligned = [kind](db::FieldType type) {
        if (kind == DBGrid::Kind::Plain)
            return type == db::FieldType::Integer || type == db::FieldType::Float;
        return type == db::FieldType::Text || type == db::FieldType::Integer ||
               type == db::FieldType::Float || type == db::FieldType::DateTime;
    };
    const bool withHidden = kind != DBGrid::Kind::BandedTableView;
    for (const DBGrid::Column& c : grid->columns(withHidden)) {
        const db::Field* f = m_dataSet->active() ? m_dataSet->findField(c.FieldName) : nullptr;
        addColumn(c.Title, c.FieldName, c.Width, f && rightAligned(f->type()));
    }
}

void TF_Listagem5::BeforePrint() {
    if (!QRImage1Enabled || QRImage1Tag != 0) return;
    QRImage1Tag = 1;
    try {
        if (std::unique_ptr<QImage> logo = vorna::GetCompanyLogo()) QRImage1 = *logo;
    } catch (...) {
        // A listing prints without a logo rather than not at all.
    }
}

double TF_Listagem5::columnHeaderHeight() const {
    for (const Printable& label : ColumnHeaderBand1)
        if (reports::textWidthMm(label.text, kFont, kColumnHeaderPointSize, true) > mm(label.width)) {
            const double twoLines =
                2 * reports::lineHeightMm(kFont, kColumnHeaderPointSize, true) / kMmPerUnit;
            return std::max(kColumnHeaderHeight, std::ceil(twoLines) + 4);
        }
    return kColumnHeaderHeight;
}

reports::Document TF_Listagem5::document() {
    BeforePrint();
    reports::Document doc;
    doc.title = QRLabel1;
    doc.landscape = m_landscape;
    const QSizeF page = doc.orientedSizeMm();
    const double usableHeight = (page.height() - 2 * kMarginMm) / kMmPerUnit;
    const double headerBand = columnHeaderHeight();
    const int rowsPerPage = std::max(
        1, int(std::floor((usableHeight - kHeaderHeight - headerBand - kFooterHeight) / kRowHeight)));
    std::vector<int> fields;
    const int rows = m_dataSet && m_dataSet->active() ? m_dataSet->recordCount() : 0;
    for (const Printable& p : DetailBand1) {
        const db::Field* f = m_dataSet && m_dataSet->active() ? m_dataSet->findField(p.fieldName) : nullptr;
        fields.push_back(f ? f->index() : -1);
    }
    const int pages = std::max(1, (rows + rowsPerPage - 1) / rowsPerPage);
    const QString printed = vorna::clock().now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const double width = bandWidth();
    const auto rect = [](double left, double top, double w, double h) {
        return QRectF(kMarginMm + mm(left), kMarginMm + mm(top), mm(w), mm(h));
    };
    for (int pageNo = 1; pageNo <= pages; ++pageNo) {
        reports::Page& p = doc.newPage();
        if (QRImage1Enabled && !QRImage1.isNull()) p.image(rect(0, 0, 80, 45), QRImage1);
        p.text(rect(90, 8, width - 90, 30), QRLabel1, 14, true, Qt::AlignLeft | Qt::AlignVCenter);
        double top = kHeaderHeight;
        reports::RectItem band;
        band.rect = rect(0, top, width, headerBand);
        band.fill = QColor(0xC0, 0xC0, 0xC0);
        band.border = Qt::transparent;
        band.widthMm = 0;
        p.items.emplace_back(band);
        for (const Printable& label : ColumnHeaderBand1)
            p.text(rect(label.left, top, label.width, headerBand), label.text, kColumnHeaderPointSize, true,
                   label.alignment | Qt::AlignVCenter)
                .wrap = true;
        top += headerBand;
        const int first = (pageNo - 1) * rowsPerPage;
        for (int row = first; row < std::min(rows, first + rowsPerPage); ++row) {
            for (size_t i = 0; i < DetailBand1.size(); ++i) {
                if (fields[i] < 0) continue;
                const Printable& data = DetailBand1[i];
                p.text(rect(data.left, top, data.width, kRowHeight), m_dataSet->displayTextAt(row, fields[i]),
                       kDetailPointSize, false, data.alignment | Qt::AlignVCenter);
            }
            top += kRowHeight;
        }
        const double footerTop = usableHeight - kFooterHeight;
        p.line(kMarginMm, kMarginMm + mm(footerTop), kMarginMm + mm(width), kMarginMm + mm(footerTop));
        const auto footer = [&](const FooterItem& item, const QString& text) {
            p.text(rect(item.left, footerTop + 2, item.width, kFooterHeight - 4), text, 7, false);
        };
        footer(QRLabel4, QRLabel4.text);
        footer(QRLabel5, QRLabel5.text);
        footer(QRSysData1, printed);
        footer(QRLabel6, QRLabel6.text);
        footer(QRSysData2, QString::number(pageNo));
    }
    return doc;
}

void TF_Listagem5::Preview(QWidget* parent) {
    TF_Preview preview(parent);
    preview.Execute([this] { return document(); });
}

} // namespace framework

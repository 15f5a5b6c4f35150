#pragma once

#include "db/DataSet.h"
#include "reports/PageModel.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <vector>

class QWidget;

namespace framework {

class DBGrid;

// The printed listing of a grid: the grid's columns side by side on A4 (landscape when they
// do not fit portrait), the company logo and the title in the page header, the product text,
// the print date and the page number in the footer. Positions are report units of 1/96 inch
// measured from the left margin. Every text stays inside its column: a title too long for one
// line takes two (the header band grows for all columns), a value too long is cut with "…".
class TF_Listagem5 {
public:
    struct Printable {
        QString name;      // "QRLabel<n>" / "QRDBText<n>"
        QString text;      // a label's caption
        QString fieldName; // a data text's field
        double left = 0;
        double width = 0;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool bold = false;
    };
    struct FooterItem {
        QString text;
        double left = 0;
        double width = 0;
    };

    TF_Listagem5();

    QString QRLabel1 = QStringLiteral("Título do Relatório");
    bool QRImage1Enabled = true;
    int QRImage1Tag = 0;
    QImage QRImage1;
    FooterItem QRLabel4;
    FooterItem QRLabel5;
    FooterItem QRSysData1;
    FooterItem QRLabel6;
    FooterItem QRSysData2;
    std::vector<Printable> ColumnHeaderBand1;
    std::vector<Printable> DetailBand1;

    bool landscape() const { return m_landscape; }
    // Usable width of a band on the present orientation, in report units.
    double bandWidth() const;
    db::DataSet* dataSet() const { return m_dataSet; }

    // Builds the columns from a plain grid, a table view or a banded table view.
    void CriaRelatorio(DBGrid* grid);

    // The logo, once per report (failures mean no logo).
    void BeforePrint();
    // The listing's pages, from the data set's rows as they are now.
    reports::Document document();
    // The height of the column header band: one line of titles, or two when one needs them.
    double columnHeaderHeight() const;
    // The preview window over the listing (printing from there).
    void Preview(QWidget* parent);

    static constexpr double kMmPerUnit = 25.4 / 96.0;
    static constexpr double kFooterShift = 328.0;

private:
    void addColumn(const QString& caption, const QString& fieldName, double width, bool rightAligned);

    QPointer<db::DataSet> m_dataSet;
    bool m_landscape = false;
    int m_counter = 0;
};

} // namespace framework

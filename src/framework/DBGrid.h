#pragma once

#include "db/DataSet.h"
#include "db/DataSetModel.h"

#include <QColor>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <vector>

namespace framework {

class GridProxy;
class BandHeader;

// The data grid of the windows: the rows of a DataSet, with the columns the window chose
// (field, title, width, alignment), the DataSet's current record as the grid's current row,
// a hook for row colours, and the title click that windows turn into an ORDER BY.
//
// Three kinds, as the windows use them: the plain grid, the table view (keeps an ascending or
// descending mark per column) and the banded table view (a second header row of bands above
// the column titles).
class DBGrid : public QTableView {
    Q_OBJECT
public:
    enum class Kind { Plain, TableView, BandedTableView };
    enum class Sort { None, Ascending, Descending };

    struct Column {
        QString FieldName;
        QString Title;                  // empty: the field's display label
        int Width = 0;                  // pixels; 0: from the field's display width
        Qt::Alignment Alignment{};      // empty: the field's (numbers right, the rest left)
        Qt::Alignment TitleAlignment{}; // empty: as the cells
        QColor Color;                   // the cells' background; invalid: the grid's
        bool Visible = true;
        int Band = 0; // banded view: the band the column sits under
        Sort SortOrder = Sort::None;
    };

    explicit DBGrid(QWidget* parent = nullptr) : DBGrid(Kind::Plain, parent) {}
    ~DBGrid() override;

    Kind kind() const { return m_kind; }

    void setDataSet(db::DataSet* dataSet);
    db::DataSet* dataSet() const { return m_dataSet; }
    db::DataSetModel* dataSetModel() const { return m_model; }

    // The columns the window defines; without any, every visible field is a column.
    Column& addColumn(const QString& fieldName, const QString& title = {}, int width = 0,
                      Qt::Alignment alignment = {});
    void clearColumns();
    // The columns as shown, in order, with titles and widths filled in (with the hidden
    // ones too when asked).
    std::vector<Column> columns(bool includeHidden = false) const;
    int columnCountShown() const { return int(columns().size()); }
    // The column under the grid's current cell (-1 without one), in the order of columns().
    int focusedColumn() const;
    void setFocusedColumn(int column);
    // Enter in a plain grid: the next column, from the last back to the first.
    void nextColumn();

    // Rows of another colour (Qt::BackgroundRole, Qt::ForegroundRole ...); an invalid
    // QVariant leaves the role to the grid.
    void setRowStyle(db::DataSetModel::RowHook hook);

    // Column widths given in the pixels of the windows' original 8-point design font are
    // widened in proportion to the font the grid really uses (titles included), so that
    // they show the same text, and never narrower than their titles. Off by default: widths
    // are taken as they are.
    void scaleWidthsToFont(bool on);

    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }

    // Table views: the sort mark of a column (by field name).
    Sort sortOf(const QString& fieldName) const;
    void setSortOf(const QString& fieldName, Sort sort);

    // The title click (the column as shown).
    std::function<void(const Column&)> OnTitleClick;
    // A double click anywhere on the grid, rows or not; when set, it replaces the editing
    // a double click would start.
    std::function<void()> OnDblClick;

    // The logical section of a column (for tests and the listing).
    int sectionOf(const QString& fieldName) const;

signals:
    void titleClicked(const QString& fieldName);

protected:
    DBGrid(Kind kind, QWidget* parent);
    void applyLayout();
    void updateGeometries() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    int bandHeight() const;
    virtual void layoutBands() {}

    std::vector<Column> m_columns;

private:
    void titleClick(int section);
    void syncFromDataSet();
    int defaultWidth(const db::Field& field) const;

    Kind m_kind;
    QPointer<db::DataSet> m_dataSet;
    db::DataSetModel* m_model = nullptr;
    GridProxy* m_proxy = nullptr;
    bool m_readOnly = false;
    bool m_syncing = false;
    double m_widthScale = 1.0;
};

class DBTableView : public DBGrid {
    Q_OBJECT
public:
    explicit DBTableView(QWidget* parent = nullptr) : DBGrid(Kind::TableView, parent) {}

protected:
    DBTableView(Kind kind, QWidget* parent) : DBGrid(kind, parent) {}
};

// A table view whose columns sit under bands: the band captions form the upper header row.
class DBBandedTableView : public DBTableView {
    Q_OBJECT
public:
    struct Band {
        QString Caption;
    };

    explicit DBBandedTableView(QWidget* parent = nullptr);

    int addBand(const QString& caption);
    const std::vector<Band>& bands() const { return m_bands; }
    // The band's span in viewport pixels (left, width) as drawn; width 0 when none of its
    // columns is visible.
    std::pair<int, int> bandSpan(int band) const;

protected:
    void layoutBands() override;

private:
    friend class BandHeader;
    std::vector<Band> m_bands;
    BandHeader* m_bandHeader = nullptr;
};

} // namespace framework

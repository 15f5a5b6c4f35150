/*
 * Shows a DataSet as an editable table, with titles, order, widths, alignments and a sort mark
 * taken from a list of column settings, and in one kind a row of band captions above the titles.
 * Data passes from the DataSet's model through a proxy that adds titles, alignments and colours,
 * and then to the view. Settings and model resets lead to applyLayout, which hides, orders and
 * sizes the header sections and then places the current cell and the bands. The current row
 * travels both ways between view and DataSet, with m_syncing stopping one direction from setting
 * off the other. Sections are the model's columns, while column numbers are positions in what
 * columns() returns.
 */
#include "framework/DBGrid.h"

#include "db/DisplayFormat.h"
#include "frame/Guard.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace framework {

// Titles and alignments of the grid's columns over the DataSet's own.
class GridProxy : public QIdentityProxyModel {
public:
    // Shares the grid's own vector through `columns`. The pointer is to the vector itself and not
    // to its elements, so adding columns later does not leave it dangling.
    GridProxy(DBGrid* grid) : QIdentityProxyModel(grid), m_grid(grid) {}

    // A column setting overrides the model's header, and whatever it leaves unset falls through to
    // the model. For the alignment the title's own setting is tried first, then that of the cells.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal) {
            if (const DBGrid::Column* c = columnAt(section)) {
                if (role == Qt::DisplayRole && !c->Title.isEmpty()) return c->Title;
                if (role == Qt::TextAlignmentRole && c->TitleAlignment)
                    return QVariant::fromValue(c->TitleAlignment | Qt::AlignVCenter);
                if (role == Qt::TextAlignmentRole && c->Alignment) return QVariant::fromValue(c->Alignment);
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole)
            if (const DBGrid::Column* c = columnAt(index.column()); c && c->Alignment)
                return QVariant::fromValue(c->Alignment | Qt::AlignVCenter);
        // The model is asked once for the row's colour; a cell without either colour gets an empty
        // value, so the view's normal background, alternating or not, shows through.
        if (role == Qt::BackgroundRole) {
            // The row's own colour (the window's hook) wins over the column's.
            const QVariant rowColour = QIdentityProxyModel::data(index, role);
            if (rowColour.isValid()) return rowColour;
            if (const DBGrid::Column* c = columnAt(index.column()); c && c->Color.isValid()) return c->Color;
            return {};
        }
        return QIdentityProxyModel::data(index, role);
    }
    std::vector<DBGrid::Column>* columns = nullptr;

private:
    // Goes from section to field to setting by name, since the order of the settings need not be
    // that of the model's fields. Null means that there is no setting and the model's own answer
    // stands.
    const DBGrid::Column* columnAt(int section) const {
        // The cast holds because setDataSet gives the proxy no other source than a
        // db::DataSetModel.
        auto* model = static_cast<db::DataSetModel*>(sourceModel());
        if (!model || !columns) return nullptr;
        const db::Field* f = model->fieldAt(section);
        if (!f) return nullptr;
        for (const DBGrid::Column& c : *columns)
            if (c.FieldName.compare(f->name(), Qt::CaseInsensitive) == 0) return &c;
        return nullptr;
    }
    DBGrid* m_grid;
};

DBGrid::DBGrid(Kind kind, QWidget* parent) : QTableView(parent), m_kind(kind) {
    m_proxy = new GridProxy(this);
    m_proxy->columns = &m_columns;
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(kind != Kind::Plain);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(kind == Kind::Plain);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    QFont titleFont = horizontalHeader()->font();
    titleFont.setBold(true);
    horizontalHeader()->setFont(titleFont);
    // The guard takes what a title handler throws, so that it does not travel through Qt's signal
    // code.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { vorna::runGuarded(this, [&] { titleClick(section); }); });
    setReadOnly(false);
}

DBGrid::~DBGrid() = default;

// Replaces the model and its connections; null leaves the grid empty. The column settings are kept
// and are applied to the new DataSet.
void DBGrid::setDataSet(db::DataSet* dataSet) {
    if (m_model) {
        // The view lets go of the proxy before the model beneath it is deleted, so it does not ask
        // for cells of a model on its way out.
        setModel(nullptr);
        delete m_model;
        m_model = nullptr;
    }
    m_dataSet = dataSet;
    if (!dataSet) return;
    m_model = new db::DataSetModel(dataSet, this);
    m_model->setErrorHandler([this](const std::exception& e) { vorna::handleUnhandledException(this, e); });
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    // A reset makes the header build its sections anew, which loses hidden state and widths, so
    // the whole layout is applied again.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] { applyLayout(); });
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, [this] { syncFromDataSet(); });
    connect(m_model, &db::DataSetModel::currentRowChanged, this, [this] { syncFromDataSet(); });
    // setModel gives the view a new selection model, so this connection has to come after it. When
    // the DataSet refuses to move to the chosen row, the grid goes back to the row the DataSet is
    // on.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (m_syncing || !current.isValid() || !m_model) return;
        if (current.row() != m_model->currentRow() && !m_model->setCurrentRow(current.row()))
            syncFromDataSet();
    });
    applyLayout();
}

// The reference points into m_columns and is good until the next column is added or the list is
// cleared. The layout has already run when it is returned, so a change made through it shows at
// the next applyLayout.
DBGrid::Column& DBGrid::addColumn(const QString& fieldName, const QString& title, int width,
                                  Qt::Alignment alignment) {
    Column c;
    c.FieldName = fieldName;
    c.Title = title;
    c.Width = width;
    c.Alignment = alignment;
    m_columns.push_back(c);
    applyLayout();
    return m_columns.back();
}

void DBGrid::clearColumns() {
    m_columns.clear();
    applyLayout();
}

// The width in characters comes from the display width, else the size capped at 30, else a default
// for the type. With a size of 50 and 6 pixels a character that gives 30 * 6 + 8 = 188, widened if
// the field's label needs more.
int DBGrid::defaultWidth(const db::Field& field) const {
    const int chars = field.displayWidth() > 0                  ? field.displayWidth()
                      : field.size() > 0                        ? std::min(field.size(), 30)
                      : field.type() == db::FieldType::DateTime ? 16
                                                                : 12;
    return std::max(chars * fontMetrics().averageCharWidth() + 8,
                    fontMetrics().horizontalAdvance(field.displayLabel()) + 16);
}

// Returns copies, in display order. While the DataSet is closed they are the settings as entered;
// once it is open, gaps are filled from the fields, and settings whose field is absent are left
// out. Positions in this list are the column numbers of focusedColumn and setFocusedColumn.
std::vector<DBGrid::Column> DBGrid::columns(bool includeHidden) const {
    std::vector<Column> list;
    if (!m_dataSet || !m_dataSet->active()) {
        for (const Column& c : m_columns)
            if (c.Visible || includeHidden) list.push_back(c);
        return list;
    }
    auto complete = [this](Column c, const db::Field& f) {
        c.FieldName = f.name();
        if (c.Title.isEmpty()) c.Title = f.displayLabel();
        // A width that was not set is reported as the one on screen, or the computed default when
        // the section is hidden.
        if (c.Width <= 0) {
            const int section = sectionOf(f.name());
            c.Width = section >= 0 && !isColumnHidden(section) ? columnWidth(section) : defaultWidth(f);
        }
        return c;
    };
    if (m_columns.empty()) {
        for (int i = 0; i < m_dataSet->fieldCount(); ++i) {
            const db::Field& f = m_dataSet->field(i);
            if (f.visible() || includeHidden) list.push_back(complete(Column{}, f));
        }
        return list;
    }
    for (const Column& c : m_columns) {
        if (!c.Visible && !includeHidden) continue;
        if (const db::Field* f = m_dataSet->findField(c.FieldName)) list.push_back(complete(c, *f));
    }
    return list;
}

int DBGrid::sectionOf(const QString& fieldName) const {
    return m_model ? m_model->columnOf(fieldName) : -1;
}

// Brings the header in line with m_columns; it can be run again at any time and does nothing
// without a model. With no settings, the model's sections are shown in their own order.
void DBGrid::applyLayout() {
    if (!m_model) return;
    QHeaderView* header = horizontalHeader();
    const int sections = m_model->columnCount();
    std::vector<int> order; // sections in the order of the columns
    if (m_columns.empty()) {
        for (int s = 0; s < sections; ++s)
            order.push_back(s);
    } else {
        for (const Column& c : m_columns) {
            const int s = sectionOf(c.FieldName);
            if (s >= 0 && c.Visible) order.push_back(s);
        }
    }
    for (int s = 0; s < sections; ++s)
        setColumnHidden(s, std::find(order.begin(), order.end(), s) == order.end());
    // Slots before i are settled, and a section moved into slot i comes from further right, so
    // they stay put. With sections 0, 1, 2 and the order 2, 0, the first pass gives 2, 0, 1 and
    // the second finds 0 already in slot 1.
    for (size_t i = 0; i < order.size(); ++i) {
        const int visual = header->visualIndex(order[i]);
        if (visual != int(i)) header->moveSection(visual, int(i));
    }
    for (const int s : order) {
        const db::Field* f = m_model->fieldAt(s);
        const Column* column = nullptr;
        for (const Column& c : m_columns)
            if (f && c.FieldName.compare(f->name(), Qt::CaseInsensitive) == 0) column = &c;
        int width = column && column->Width > 0 ? column->Width : 0;
        // Just the widths set by hand are scaled; the defaults are measured in the present font
        // already. At a scale of 1.4 a width of 49 becomes 68.6 and rounds to 69, then grows if
        // the title needs more.
        if (width > 0 && m_widthScale != 1.0) {
            width = int(width * m_widthScale + 0.5);
            const QString title = column->Title.isEmpty() ? f->displayLabel() : column->Title;
            width = std::max(width, QFontMetrics(header->font()).horizontalAdvance(title) + 12);
            // Nor a date: its digits are wider than the design font's average.
            if (f->type() == db::FieldType::DateTime) {
                // Day, month, hour, minute and second all have two digits, so the sample is not
                // shorter than other dates in a numeric format.
                const QDateTime sample(QDate(2000, 12, 28), QTime(23, 58, 58));
                const QString text = f->displayFormat().isEmpty()
                                         ? db::defaultDisplayText(db::Value(sample.date()))
                                         : db::formatDateTime(sample, f->displayFormat());
                width = std::max(width, fontMetrics().horizontalAdvance(text) + 12);
            }
        }
        setColumnWidth(s, width > 0 ? width : (f ? defaultWidth(*f) : 80));
    }
    if (m_kind != Kind::Plain) {
        // Switched off first, so that the arrow disappears when no column carries a mark any more.
        header->setSortIndicatorShown(false);
        for (const Column& c : m_columns)
            if (c.SortOrder != Sort::None && sectionOf(c.FieldName) >= 0) {
                header->setSortIndicatorShown(true);
                header->setSortIndicator(sectionOf(c.FieldName), c.SortOrder == Sort::Ascending
                                                                     ? Qt::AscendingOrder
                                                                     : Qt::DescendingOrder);
            }
    }
    syncFromDataSet();
    layoutBands();
}

// Moves the current cell to the DataSet's row and keeps the column the user was in. If that column
// is hidden or there is none, the leftmost visible one is taken, by position on screen and not by
// section number.
void DBGrid::syncFromDataSet() {
    if (!m_model || m_syncing) return;
    const int row = m_model->currentRow();
    if (row < 0 || row >= m_proxy->rowCount()) return;
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    if (column < 0 || isColumnHidden(column)) {
        column = -1;
        for (int v = 0; v < horizontalHeader()->count() && column < 0; ++v)
            if (!isColumnHidden(horizontalHeader()->logicalIndex(v)))
                column = horizontalHeader()->logicalIndex(v);
    }
    if (column < 0) return;
    // setCurrentIndex emits currentChanged, whose handler would otherwise try to move the DataSet
    // in turn.
    m_syncing = true;
    setCurrentIndex(m_proxy->index(row, column));
    m_syncing = false;
}

int DBGrid::focusedColumn() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !m_model) return -1;
    const db::Field* f = m_model->fieldAt(current.column());
    if (!f) return -1;
    const std::vector<Column> shown = columns();
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].FieldName.compare(f->name(), Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Takes a position among the shown columns, not a section. Without a current record row 0 is used,
// and an empty grid is left alone.
void DBGrid::setFocusedColumn(int column) {
    const std::vector<Column> shown = columns();
    if (column < 0 || size_t(column) >= shown.size() || !m_model) return;
    const int section = sectionOf(shown[size_t(column)].FieldName);
    const int row = std::max(0, m_model->currentRow());
    if (section < 0 || row >= m_proxy->rowCount()) return;
    m_syncing = true;
    setCurrentIndex(m_proxy->index(row, section));
    m_syncing = false;
}

void DBGrid::nextColumn() {
    const int count = columnCountShown();
    if (count == 0) return;
    // A cell being edited is written first, as leaving the cell would.
    if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
    // Moving the current index away makes the view close the open editor; it is put back because
    // focusedColumn reads it to find the next column.
    if (state() == QAbstractItemView::EditingState) {
        const QModelIndex current = currentIndex();
        setCurrentIndex(QModelIndex());
        setCurrentIndex(current);
    }
    const int focused = focusedColumn();
    // Wraps round: with 3 columns, position 2 is followed by 0, and so is having no focused
    // column.
    setFocusedColumn(focused < 0 || focused + 1 >= count ? 0 : focused + 1);
}

// With a handler set, the base class does not see a left double click, so the cell does not open
// for editing.
void DBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!OnDblClick || event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    vorna::runGuarded(this, [this] { OnDblClick(); });
}

void DBGrid::scaleWidthsToFont(bool on) {
    // The design font averaged 5 pixels a character; never narrower than designed. The cells'
    // font sets the scale: the bold titles are kept whole column by column (applyLayout), so
    // scaling every column by them would only widen the grid past the station's screen.
    constexpr double kDesignCharWidth = 5.0;
    // An average of 7 pixels gives 1.4; an average of 4 would give 0.8 and is held at 1.0.
    m_widthScale = on ? std::max(1.0, fontMetrics().averageCharWidth() / kDesignCharWidth) : 1.0;
    applyLayout();
}

// The hook is handed to the present model, so call this after setDataSet, and again whenever
// setDataSet has built a new model.
void DBGrid::setRowStyle(db::DataSetModel::RowHook hook) {
    if (m_model) m_model->setRowHook(std::move(hook));
    viewport()->update();
}

void DBGrid::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

DBGrid::Sort DBGrid::sortOf(const QString& fieldName) const {
    for (const Column& c : m_columns)
        if (c.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c.SortOrder;
    return Sort::None;
}

// Moves the mark to one column and clears the others; Sort::None removes it. This changes the
// display and leaves the DataSet's order alone.
void DBGrid::setSortOf(const QString& fieldName, Sort sort) {
    bool found = false;
    for (Column& c : m_columns) {
        const bool same = c.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0;
        // One column carries the mark at a time, as the ORDER BY has one field.
        c.SortOrder = same ? sort : Sort::None;
        found = found || same;
    }
    if (!found) {
        // A grid showing every field keeps the mark in a column entry of its own.
        if (m_columns.empty()) {
            // All the shown columns are entered, not just the sorted one, because applyLayout
            // hides whatever a non-empty list lacks. Title and width are cleared so that they keep
            // following the field.
            for (const Column& c : columns()) {
                Column copy = c;
                copy.Title.clear();
                copy.Width = 0;
                m_columns.push_back(copy);
            }
        }
        for (Column& c : m_columns)
            if (c.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) c.SortOrder = sort;
    }
    applyLayout();
}

// Reports the click with the completed column, signal first and then the handler; sorting is left
// to them. The loop runs over a copy from columns(), so a handler may call setSortOf, which can
// change m_columns, while `c` stays valid.
void DBGrid::titleClick(int section) {
    if (!m_model) return;
    const db::Field* f = m_model->fieldAt(section);
    if (!f) return;
    for (const Column& c : columns())
        if (c.FieldName.compare(f->name(), Qt::CaseInsensitive) == 0) {
            emit titleClicked(c.FieldName);
            if (OnTitleClick) OnTitleClick(c);
            return;
        }
}

// A band row is as tall as the title row; 0 marks the kinds without bands and makes
// updateGeometries keep the base layout.
int DBGrid::bandHeight() const {
    return m_kind == Kind::BandedTableView ? horizontalHeader()->sizeHint().height() : 0;
}

// The base class reserves room for the titles alone, so the margins are set again after it has
// run. With titles and band 20 pixels high each, the cells start at 40, the titles at 20 and the
// bands at 0.
void DBGrid::updateGeometries() {
    QTableView::updateGeometries();
    const int band = bandHeight();
    if (band == 0) return;
    QHeaderView* header = horizontalHeader();
    const int top = header->isHidden() ? 0 : header->height();
    setViewportMargins(verticalHeader()->isHidden() ? 0 : verticalHeader()->width(), top + band, 0, 0);
    const QRect vg = viewport()->geometry();
    header->setGeometry(vg.left(), vg.top() - top, vg.width(), top);
    layoutBands();
}

// ---------------------------------------------------------------- banded view

class BandHeader : public QWidget {
public:
    explicit BandHeader(DBBandedTableView* view) : QWidget(view), m_view(view) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        for (int b = 0; b < int(m_view->bands().size()); ++b) {
            // Spans are in the header's viewport coordinates. They can be painted unchanged
            // because layoutBands gives this widget the header's left edge and width.
            const auto [left, width] = m_view->bandSpan(b);
            if (width <= 0) continue;
            const QRect r(left, 0, width, height() - 1);
            p.setPen(palette().color(QPalette::Mid));
            // An outline drawn with a one-pixel pen reaches one pixel past its rectangle, so the
            // right side is pulled in to stay within the band.
            p.drawRect(r.adjusted(0, 0, -1, 0));
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(r, Qt::AlignCenter, m_view->bands()[size_t(b)].Caption);
        }
    }

private:
    DBBandedTableView* m_view;
};

DBBandedTableView::DBBandedTableView(QWidget* parent) : DBTableView(Kind::BandedTableView, parent) {
    m_bandHeader = new BandHeader(this);
    // Spans are worked out from live section positions while painting, so resizing, moving or
    // scrolling columns has to trigger a repaint.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { layoutBands(); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { layoutBands(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutBands(); });
}

// The returned index is what a column carries in Band to belong to this caption.
int DBBandedTableView::addBand(const QString& caption) {
    m_bands.push_back({caption});
    layoutBands();
    return int(m_bands.size()) - 1;
}

// Left edge and width from the band's leftmost to its rightmost visible column. Columns at 0 and
// 60 with widths 60 and 40 give {0, 100}; scrolled by 30 they give {-30, 100}. Columns of another
// band lying between them are covered too, so a band's columns should stand together. A band with
// nothing visible gives {0, 0} and is not painted.
std::pair<int, int> DBBandedTableView::bandSpan(int band) const {
    int left = INT_MAX, right = INT_MIN;
    for (const Column& c : m_columns) {
        if (c.Band != band || !c.Visible) continue;
        const int s = sectionOf(c.FieldName);
        if (s < 0 || isColumnHidden(s)) continue;
        const int x = horizontalHeader()->sectionViewportPosition(s);
        left = std::min(left, x);
        right = std::max(right, x + horizontalHeader()->sectionSize(s));
    }
    if (left == INT_MAX) return {0, 0};
    return {left, right - left};
}

void DBBandedTableView::layoutBands() {
    if (!m_bandHeader) return;
    const QHeaderView* header = horizontalHeader();
    const int band = bandHeight();
    // Placed relative to the title header, so the header must have its final position first;
    // updateGeometries keeps that order.
    m_bandHeader->setGeometry(header->x(), header->y() - band, header->width(), band);
    m_bandHeader->setVisible(!m_bands.empty());
    m_bandHeader->update();
}

} // namespace framework

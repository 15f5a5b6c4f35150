#pragma once

#include "db/DataSet.h"
#include "db/DisplayFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

namespace framework {

// What every data-aware editor shares: the binding to one field of a DataSet by name, the
// text the user typed but did not write yet, the exit handler that windows hang their
// validations on, and the look-up (F3 or the editor's button).
//
// Typing in an editor puts the DataSet into edit state; the typed text is written into the
// field when the editor loses the focus, on Enter, or when the window asks (removeFocus).
class DBControl {
public:
    using Handler = std::function<void(QObject* sender)>;

    virtual ~DBControl() = default;

    void setDataSource(db::DataSet* dataSet, const QString& fieldName);
    db::DataSet* dataSet() const { return m_dataSet; }
    const QString& dataField() const { return m_fieldName; }
    // The bound field, or null while the DataSet is closed or lacks it.
    db::Field* field() const;

    // Runs after the editor wrote its text when it loses the focus (validations that abort).
    Handler OnExit;
    // The search behind F3 (and the look-up button of the editors that have one).
    Handler OnLookup;

    // Writes what the user typed into the field (ConversionError for text the field cannot
    // take: the text stays for the user to correct).
    void updateRecord();
    // Shows the field's value again, dropping anything typed.
    void refresh();
    bool dirty() const { return m_dirty; }
    QWidget* widget() const { return m_self; }

    // The editors of a window, in creation order.
    static QList<DBControl*> controlsOf(QWidget* window);
    static DBControl* of(QObject* object);

protected:
    explicit DBControl(QWidget* self) : m_self(self) {}

    // The widget shows `field` (null: nothing to show).
    virtual void showField(const db::Field* field) = 0;
    // The widget's present content goes into the field.
    virtual void writeField(db::Field& field) = 0;

    // Called when the user changes the content: the DataSet goes into edit state. False (and
    // the old value back on screen) when the DataSet cannot be changed.
    bool beginEdit();
    void markDirty() { m_dirty = true; }
    // Focus-out and Enter: write, then the exit handler; failures go to the error window.
    void leaveControl();
    static bool leaves(const QFocusEvent* event);
    bool lookupKey(int key);
    bool refreshing() const { return m_refreshing; }

private:
    void bindSignals();
    QWidget* m_self;
    QPointer<db::DataSet> m_dataSet;
    QString m_fieldName;
    bool m_dirty = false;
    bool m_refreshing = false;
    QList<QMetaObject::Connection> m_connections;
};

// A one-line editor for text and numbers, with the field's display format while it has no
// focus and its edit mask while typing.
class DBEdit : public QLineEdit, public DBControl {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

protected:
    void showField(const db::Field* field) override;
    void writeField(db::Field& field) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The Qt input mask of the editor for the field ("" for none).
    virtual QString inputMaskFor(const db::Field& field) const;
    // The text the field takes from what the editor shows.
    virtual QString storedText(const db::Field& field) const;

private:
    db::EditMask m_mask;
};

// Numbers: right-aligned, display format without the focus, plain digits and decimal comma
// while typing.
class DBNumberEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBNumberEdit(QWidget* parent = nullptr);
};

// A date typed as dd/mm/yyyy (empty is null).
class DBDateEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr) : DBEdit(parent) {}

protected:
    void showField(const db::Field* field) override;
    QString inputMaskFor(const db::Field& field) const override;
    QString storedText(const db::Field& field) const override;
};

// A date and time typed as dd/mm/yyyy hh:nn (empty is null; a date without time is midnight).
class DBDateTimeEdit : public DBDateEdit {
    Q_OBJECT
public:
    explicit DBDateTimeEdit(QWidget* parent = nullptr) : DBDateEdit(parent) {}

protected:
    void showField(const db::Field* field) override;
    QString inputMaskFor(const db::Field& field) const override;
};

// A check box that stores one value when checked and another when not ("S"/"N", 1/0).
class DBCheckBox : public QCheckBox, public DBControl {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& caption = {}, QWidget* parent = nullptr);

    db::Value ValueChecked = db::Value(u"S");
    db::Value ValueUnchecked = db::Value(u"N");

protected:
    void showField(const db::Field* field) override;
    void writeField(db::Field& field) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Several lines of text; Enter is a line break here, never a move to the next control.
class DBMemo : public QPlainTextEdit, public DBControl {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);

protected:
    void showField(const db::Field* field) override;
    void writeField(db::Field& field) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A drop-down list of fixed texts whose chosen text is the field's value.
class DBComboBox : public QComboBox, public DBControl {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);

protected:
    void showField(const db::Field* field) override;
    void writeField(db::Field& field) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A drop-down list filled from another DataSet: shows `ListField`, stores `KeyField`.
class DBLookupComboBox : public QComboBox, public DBControl {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void setListSource(db::DataSet* listSource, const QString& keyField, const QString& listField);
    // Fills the list again from the list DataSet (done on each of its reopenings).
    void reloadList();

    // Without a data source the list is a chooser of its own: the key of the chosen row, and
    // the list DataSet follows the choice (its current record is the chosen row).
    db::Value KeyValue() const;
    void setKeyValue(const db::Value& key);
    // The user chose an entry (with the mouse or the keyboard), after the list DataSet moved.
    std::function<void()> OnClick;

protected:
    void showField(const db::Field* field) override;
    void writeField(db::Field& field) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int index);
    int indexOfKey(const db::Value& key) const;

    QPointer<db::DataSet> m_list;
    QString m_keyField;
    QString m_listField;
    std::vector<db::Value> m_keys;
};

// A read-only view of a field's display text (totals, headers bound to a query).
class DBText : public QLabel, public DBControl {
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr);

protected:
    void showField(const db::Field* field) override;
    void writeField(db::Field&) override {}
};

// A date editor of its own (not bound to a field): the text under the mask "99/99/9999",
// no time part. textEdited is the user's change.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The date the text holds: dd/mm/yyyy, or dd/mm/yy for a year of this century; an
    // invalid QDate while the text is not a whole, real date.
    QDate Date() const;
    // Shows the date (an invalid one clears the editor) without announcing a user's edit.
    void setDate(const QDate& date);
};

} // namespace framework

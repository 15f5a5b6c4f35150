#include "framework/DBControls.h"

#include "frame/Guard.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>

namespace framework {

// ---------------------------------------------------------------- DBControl

void DBControl::setDataSource(db::DataSet* dataSet, const QString& fieldName) {
    for (const auto& c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    m_fieldName = fieldName;
    bindSignals();
    refresh();
}

db::Field* DBControl::field() const {
    if (!m_dataSet || !m_dataSet->active() || m_fieldName.isEmpty()) return nullptr;
    return m_dataSet->findField(m_fieldName);
}

void DBControl::bindSignals() {
    if (!m_dataSet) return;
    db::DataSet* ds = m_dataSet;
    const auto always = [this] { refresh(); };
    m_connections << QObject::connect(ds, &db::DataSet::reset, m_self, always)
                  << QObject::connect(ds, &db::DataSet::currentRowChanged, m_self, always)
                  << QObject::connect(ds, &db::DataSet::stateChanged, m_self,
                                      [this](db::DataSet::State s) {
                                          // Leaving the edit (post, cancel, close) shows what the record
                                          // holds; entering it must not wipe what the user is typing.
                                          if (s == db::DataSet::State::Browse ||
                                              s == db::DataSet::State::Inactive || !m_dirty)
                                              refresh();
                                      })
                  << QObject::connect(ds, &db::DataSet::fieldChanged, m_self,
                                      [this](int index) {
                                          const db::Field* f = field();
                                          if (f && f->index() == index && !m_dirty) refresh();
                                      })
                  << QObject::connect(ds, &db::DataSet::rowChanged, m_self, [this](int row) {
                         if (!m_dirty && (row < 0 || (m_dataSet && row == m_dataSet->currentRow())))
                             refresh();
                     });
}

void DBControl::refresh() {
    m_dirty = false;
    m_refreshing = true;
    try {
        const db::Field* f = field();
        showField(f && m_dataSet->currentRow() >= 0 ? f : nullptr);
    } catch (...) {
        m_refreshing = false;
        throw;
    }
    m_refreshing = false;
}

bool DBControl::beginEdit() {
    db::Field* f = field();
    if (!f || f->readOnly() || !m_dataSet->canModify()) {
        refresh();
        return false;
    }
    if (m_dataSet->state() == db::DataSet::State::Browse) {
        const bool ok = vorna::runGuarded(m_self, [&] {
            if (m_dataSet->isEmpty())
                m_dataSet->append();
            else
                m_dataSet->edit();
        });
        if (!ok) {
            refresh();
            return false;
        }
    }
    return true;
}

void DBControl::updateRecord() {
    if (!m_dirty) return;
    db::Field* f = field();
    if (!f) {
        m_dirty = false;
        return;
    }
    if (m_dataSet->state() == db::DataSet::State::Browse && !beginEdit()) return;
    writeField(*f);
    m_dirty = false;
}

bool DBControl::leaves(const QFocusEvent* event) {
    // Another window or a drop-down taking the focus is no exit from the control.
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

void DBControl::leaveControl() {
    vorna::runGuarded(m_self, [this] {
        updateRecord();
        if (OnExit) OnExit(m_self);
    });
}

bool DBControl::lookupKey(int key) {
    if (key != Qt::Key_F3 || !OnLookup) return false;
    vorna::runGuarded(m_self, [this] { OnLookup(m_self); });
    return true;
}

QList<DBControl*> DBControl::controlsOf(QWidget* window) {
    QList<DBControl*> list;
    if (!window) return list;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<DBControl*>(w)) list << c;
    return list;
}

DBControl* DBControl::of(QObject* object) {
    return dynamic_cast<DBControl*>(object);
}

// ---------------------------------------------------------------- DBEdit

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), DBControl(this) {
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (refreshing()) return;
        // Dirty first: entering the edit state must not put the old value back on screen.
        markDirty();
        beginEdit();
    });
    connect(this, &QLineEdit::returnPressed, this,
            [this] { vorna::runGuarded(this, [this] { updateRecord(); }); });
}

QString DBEdit::inputMaskFor(const db::Field& field) const {
    if (field.type() != db::FieldType::Text || field.editMask().isEmpty()) return {};
    return db::EditMask(field.editMask()).qtInputMask();
}

QString DBEdit::storedText(const db::Field& field) const {
    if (!inputMask().isEmpty() && field.type() == db::FieldType::Text) return m_mask.stored(displayText());
    return text();
}

void DBEdit::showField(const db::Field* field) {
    if (!field) {
        setInputMask({});
        clear();
        return;
    }
    const QString mask = inputMaskFor(*field);
    if (mask != inputMask()) setInputMask(mask);
    if (field->type() == db::FieldType::Integer || field->type() == db::FieldType::Float)
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!mask.isEmpty() && field->type() == db::FieldType::Text) {
        m_mask = db::EditMask(field->editMask());
        setText(m_mask.format(field->asString()));
    } else {
        setText(hasFocus() ? field->editText() : field->displayText());
    }
    setCursorPosition(0);
}

void DBEdit::writeField(db::Field& field) {
    field.setText(storedText(field));
}

void DBEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (!dirty()) {
        const db::Field* f = field();
        if (f && inputMask().isEmpty() && dataSet()->currentRow() >= 0) {
            setText(f->editText());
            selectAll();
        }
    }
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (leaves(event)) leaveControl();
    if (!dirty()) refresh();
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    if (lookupKey(event->key())) return;
    if (event->key() == Qt::Key_Escape && dirty()) {
        refresh();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

DBNumberEdit::DBNumberEdit(QWidget* parent) : DBEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// ---------------------------------------------------------------- dates

namespace {
// What a date mask leaves when nothing was typed: its separators.
QString withoutBlanks(QString text) {
    text = text.trimmed();
    static const QRegularExpression emptyTime(QStringLiteral("\\s*:?\\s*$"));
    if (text.endsWith(u':')) text = text.remove(emptyTime);
    static const QRegularExpression digit(QStringLiteral("\\d"));
    return text.contains(digit) ? text.trimmed() : QString();
}
} // namespace

QString DBDateEdit::inputMaskFor(const db::Field&) const {
    return QStringLiteral("99/99/9999;_");
}

QString DBDateEdit::storedText(const db::Field&) const {
    return withoutBlanks(text());
}

void DBDateEdit::showField(const db::Field* field) {
    if (inputMask().isEmpty()) setInputMask(QStringLiteral("99/99/9999;_"));
    if (!field || field->isNull()) {
        setText({});
        return;
    }
    setText(field->asDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    setCursorPosition(0);
}

QString DBDateTimeEdit::inputMaskFor(const db::Field&) const {
    return QStringLiteral("99/99/9999 99:99;_");
}

void DBDateTimeEdit::showField(const db::Field* field) {
    if (inputMask().isEmpty()) setInputMask(QStringLiteral("99/99/9999 99:99;_"));
    if (!field || field->isNull()) {
        setText({});
        return;
    }
    setText(field->asDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    setCursorPosition(0);
}

// ---------------------------------------------------------------- DBCheckBox

DBCheckBox::DBCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), DBControl(this) {
    connect(this, &QCheckBox::clicked, this, [this] {
        if (refreshing()) return;
        markDirty();
        if (!beginEdit()) return;
        vorna::runGuarded(this, [this] { updateRecord(); });
    });
}

void DBCheckBox::showField(const db::Field* field) {
    bool checked = false;
    if (field && !field->isNull()) {
        const db::Value v = field->value();
        checked = v == ValueChecked ||
                  (v.type() == db::FieldType::Text && ValueChecked.type() == db::FieldType::Text &&
                   v.toString().compare(ValueChecked.toString(), Qt::CaseInsensitive) == 0) ||
                  (v.type() != db::FieldType::Text && ValueChecked.type() != db::FieldType::Text &&
                   !ValueChecked.isNull() && v.toDouble() == ValueChecked.toDouble());
    }
    setChecked(checked);
}

void DBCheckBox::writeField(db::Field& field) {
    field.setValue(isChecked() ? ValueChecked : ValueUnchecked);
}

void DBCheckBox::focusOutEvent(QFocusEvent* event) {
    QCheckBox::focusOutEvent(event);
    if (leaves(event)) leaveControl();
}

void DBCheckBox::keyPressEvent(QKeyEvent* event) {
    if (lookupKey(event->key())) return;
    QCheckBox::keyPressEvent(event);
}

// ---------------------------------------------------------------- DBMemo

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), DBControl(this) {
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (refreshing() || dirty()) return;
        markDirty();
        beginEdit();
    });
}

void DBMemo::showField(const db::Field* field) {
    setPlainText(field ? field->asString() : QString());
}

void DBMemo::writeField(db::Field& field) {
    field.setText(toPlainText());
}

void DBMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (leaves(event)) leaveControl();
}

void DBMemo::keyPressEvent(QKeyEvent* event) {
    if (lookupKey(event->key())) return;
    QPlainTextEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- DBComboBox

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), DBControl(this) {
    connect(this, &QComboBox::activated, this, [this] {
        if (refreshing()) return;
        markDirty();
        if (!beginEdit()) return;
        vorna::runGuarded(this, [this] { updateRecord(); });
    });
}

void DBComboBox::showField(const db::Field* field) {
    setCurrentIndex(field ? findText(field->asString().trimmed()) : -1);
}

void DBComboBox::writeField(db::Field& field) {
    field.setText(currentIndex() < 0 ? QString() : currentText());
}

void DBComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (leaves(event)) leaveControl();
}

void DBComboBox::keyPressEvent(QKeyEvent* event) {
    if (lookupKey(event->key())) return;
    QComboBox::keyPressEvent(event);
}

// ---------------------------------------------------------------- DBLookupComboBox

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent), DBControl(this) {
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (refreshing()) return;
        if (!dataSet()) {
            vorna::runGuarded(this, [&] { choose(index); });
            return;
        }
        markDirty();
        if (!beginEdit()) return;
        vorna::runGuarded(this, [this] { updateRecord(); });
    });
}

void DBLookupComboBox::choose(int index) {
    if (m_list && m_list->active() && index >= 0 && size_t(index) < m_keys.size())
        m_list->locate(m_keyField, m_keys[size_t(index)]);
    if (OnClick) OnClick();
}

db::Value DBLookupComboBox::KeyValue() const {
    const int i = currentIndex();
    return i < 0 || size_t(i) >= m_keys.size() ? db::Value() : m_keys[size_t(i)];
}

void DBLookupComboBox::setKeyValue(const db::Value& key) {
    const int index = indexOfKey(key);
    blockSignals(true);
    setCurrentIndex(index);
    blockSignals(false);
    if (!dataSet() && index >= 0 && m_list && m_list->active()) m_list->locate(m_keyField, key);
}

int DBLookupComboBox::indexOfKey(const db::Value& v) const {
    if (v.isNull()) return -1;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const db::Value& k = m_keys[i];
        const bool same = k == v ||
                          (k.type() != db::FieldType::Text && v.type() != db::FieldType::Text &&
                           !k.isNull() && k.toDouble() == v.toDouble()) ||
                          (!k.isNull() && k.toString() == v.toString());
        if (same) return int(i);
    }
    return -1;
}

void DBLookupComboBox::setListSource(db::DataSet* listSource, const QString& keyField,
                                     const QString& listField) {
    if (m_list) disconnect(m_list, nullptr, this, nullptr);
    m_list = listSource;
    m_keyField = keyField;
    m_listField = listField;
    if (m_list) connect(m_list, &db::DataSet::reset, this, [this] { reloadList(); });
    reloadList();
}

void DBLookupComboBox::reloadList() {
    blockSignals(true);
    clear();
    m_keys.clear();
    if (m_list && m_list->active()) {
        const db::Field& key = m_list->fieldByName(m_keyField);
        const db::Field& text = m_list->fieldByName(m_listField);
        for (int row = 0; row < m_list->recordCount(); ++row) {
            m_keys.push_back(m_list->valueAt(row, key.index()));
            addItem(m_list->displayTextAt(row, text.index()));
        }
    }
    blockSignals(false);
    refresh();
}

void DBLookupComboBox::showField(const db::Field* field) {
    if (!dataSet()) return; // a chooser keeps its own choice
    setCurrentIndex(field && !field->isNull() ? indexOfKey(field->value()) : -1);
}

void DBLookupComboBox::writeField(db::Field& field) {
    const int i = currentIndex();
    field.setValue(i < 0 || size_t(i) >= m_keys.size() ? db::Value() : m_keys[size_t(i)]);
}

void DBLookupComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (leaves(event)) leaveControl();
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* event) {
    if (lookupKey(event->key())) return;
    QComboBox::keyPressEvent(event);
}

// ---------------------------------------------------------------- DBText

DBText::DBText(QWidget* parent) : QLabel(parent), DBControl(this) {}

void DBText::showField(const db::Field* field) {
    setText(field ? field->displayText() : QString());
}

// ---------------------------------------------------------------- DateEdit

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99/99/9999;_"));
}

QDate DateEdit::Date() const {
    const QString t = text().trimmed();
    if (t.size() == 10) return QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (t.size() == 8) {
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yy"));
        return d.isValid() ? d.addYears(100) : d; // "yy" counts from 1900
    }
    return {};
}

void DateEdit::setDate(const QDate& date) {
    setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

} // namespace framework

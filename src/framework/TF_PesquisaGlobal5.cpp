#include "framework/TF_PesquisaGlobal5.h"

#include "db/ConnectionRegistry.h"
#include "frame/Guard.h"
#include "frame/Module.h"
#include "framework/DBGrid.h"
#include "framework/SqlClauses.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace framework {

namespace {
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

const QStringList& searchOperators() {
    static const QStringList list{
        QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
        QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    return list;
}
} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const ToolBarFrame frame = buildToolBarFrame(this, layout);
    ToolBar1 = frame.ToolBar1;
    using SP = QStyle::StandardPixmap;
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    B_OK = addButton(this, ToolBar1, nullptr, QStringLiteral("B_OK"), QStringLiteral("&OK"), {},
                     SP::SP_DialogOkButton);
    B_Cancela = addButton(this, ToolBar1, nullptr, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                          {}, SP::SP_DialogCancelButton);
    B_Localiza =
        addButton(this, ToolBar1, nullptr, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                  QStringLiteral("Localiza um registro"), SP::SP_FileDialogDetailedView);
    B_Localiza->setEnabled(false);
    B_Tabela = addButton(this, ToolBar1, nullptr, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), {},
                         SP::SP_FileDialogListView);
    B_Tabela->setVisible(false);
    // The popup's entries forward to the buttons (F3, Enter, Esc).
    Pesquisar1 =
        addButton(this, nullptr, PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), {},
                  SP::SP_FileDialogDetailedView, QKeySequence(Qt::Key_F3));
    OK1 = addButton(this, nullptr, PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), {},
                    SP::SP_DialogOkButton);
    // Enter reaches OK1 through FormKeyPress: in the search text it searches instead.
    Cancela1 = addButton(this, nullptr, PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), {},
                         SP::SP_DialogCancelButton, QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QHBoxLayout(Panel1);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(searchOperators());
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    panel->addWidget(Word_Search, 2);
    panel->addWidget(ComboBox1, 1);
    panel->addWidget(ComboBox2);
    panel->addWidget(RadioMaiuscula);
    panel->addWidget(RadioMinuscula);
    panel->addWidget(RadioIdentico);
    layout->addWidget(Panel1);

    Query = new db::DataSet(nullptr, this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setReadOnly(true);
    Query->events().afterOpen = [this](db::DataSet&) { hideRowIdColumns(); };
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSet(Query);
    DBGrid1->OnTitleClick = [this](const DBGrid::Column& c) { DBGrid1TitleClick(c.FieldName); };
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, vorna::guarded(this, [this] { B_OKClick(); }));
    layout->addWidget(DBGrid1, 1);

    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    connect(B_OK, &QAction::triggered, this, vorna::guarded(this, [this] { B_OKClick(); }));
    connect(OK1, &QAction::triggered, this, vorna::guarded(this, [this] { B_OKClick(); }));
    connect(B_Cancela, &QAction::triggered, this, vorna::guarded(this, [this] { B_CancelaClick(); }));
    connect(Cancela1, &QAction::triggered, this, vorna::guarded(this, [this] { B_CancelaClick(); }));
    const auto search = vorna::guarded(this, [this] {
        if (B_Localiza->isEnabled()) B_LocalizaClick();
    });
    connect(B_Localiza, &QAction::triggered, this, search);
    connect(Pesquisar1, &QAction::triggered, this, search);
    connect(Localizar1, &QAction::triggered, this, search);
    enableKeyPreview();
    resize(640, 420);
}

void TF_PesquisaGlobal5::hideRowIdColumns() {
    bool changed = false;
    for (int i = 0; i < Query->fieldCount(); ++i)
        if (Query->field(i).name().compare(QStringLiteral("ROWID"), Qt::CaseInsensitive) == 0) {
            Query->field(i).setVisible(false);
            changed = true;
        }
    if (changed && DBGrid1->dataSetModel()) DBGrid1->dataSetModel()->fieldsChanged();
}

db::Value TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                   pgStyle Style, const QString& OrderField) {
    Query->close();
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), kWhereMarker,
                      kOrderByMarker};
    if (!OrderField.isEmpty()) lines << QStringLiteral("ORDER BY ") + quoteIdentifier(OrderField.trimmed());
    Query->setSql(lines);
    db::useConnection(*Query);
    Query->open();
    m_wordSearch = Style == pgWordSearch;
    if (m_wordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(Query->fieldNames());
        ComboBox1->setCurrentIndex(DefaultField - 1);
        const int rowId = ComboBox1->findText(QStringLiteral("ROWID"), Qt::MatchFixedString);
        if (rowId >= 0) ComboBox1->removeItem(rowId);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
    }
    db::Value result;
    const auto ok = showModalWindow(this);
    if (ok == vorna::Dialogs::ModalResult::Ok && Query->active() && ResultField >= 1 &&
        ResultField <= Query->fieldCount() && !Query->isEmpty())
        result = Query->field(ResultField - 1).value();
    Query->close();
    return result;
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_wordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_OKClick() {
    endModal(this, vorna::Dialogs::ModalResult::Ok);
}

void TF_PesquisaGlobal5::B_CancelaClick() {
    endModal(this, vorna::Dialogs::ModalResult::Cancel);
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    BusyCursor busy;
    const QString column = quoteIdentifier(ComboBox1->currentText());
    QString expression = column;
    QString value = Word_Search->text().trimmed();
    if (RadioMaiuscula->isChecked()) {
        expression = QStringLiteral("Upper(") + column + u')';
        value = value.toUpper();
    } else if (RadioMinuscula->isChecked()) {
        expression = QStringLiteral("Lower(") + column + u')';
        value = value.toLower();
    }
    const QString op = ComboBox2->currentText();
    const QString bind = u':' + searchParameter();
    QString condition;
    if (op == u"Iniciado") {
        condition = QStringLiteral(" LIKE ") + bind;
        value = value + u'%';
    } else if (op == u"Finalizado") {
        condition = QStringLiteral(" LIKE ") + bind;
        value = u'%' + value;
    } else if (op == u"Contendo") {
        condition = QStringLiteral(" LIKE ") + bind;
        value = u'%' + value + u'%';
    } else {
        condition = u' ' + op + u' ' + bind;
    }
    Query->editSql([&](QStringList& lines) {
        const int where = lastLineContaining(lines, kWhereMarker);
        const int order = lastLineContaining(lines, kOrderByMarker);
        if (where < 0) return;
        if (order > where)
            lines.erase(lines.begin() + where, lines.begin() + order);
        else
            lines.erase(lines.begin() + where);
        lines.insert(where, kWhereMarker);
        lines.insert(where + 1, QStringLiteral("WHERE ") + expression + condition);
    });
    Query->setParam(searchParameter(), db::Value(value));
    Query->open();
    if (Query->recordCount() == 1) {
        B_OKClick();
    } else if (Query->recordCount() > 1) {
        Query->first();
    }
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(const QString& fieldName) {
    Query->editSql([&](QStringList& lines) {
        const int order = lastLineContaining(lines, kOrderByMarker);
        if (order >= 0) lines.erase(lines.begin() + order, lines.end());
        lines << kOrderByMarker << QStringLiteral("ORDER BY ") + quoteIdentifier(fieldName);
    });
    Query->open();
}

bool TF_PesquisaGlobal5::FormKeyPress(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) return false;
    // Enter in the search text searches; elsewhere it chooses the row.
    if (Word_Search->hasFocus() || focusWidget() == Word_Search) {
        if (B_Localiza->isEnabled()) B_LocalizaClick();
        return true;
    }
    B_OKClick();
    return true;
}

void TF_PesquisaGlobal5::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
}

TF_PesquisaGlobal5* F_PesquisaGlobal5() {
    return qobject_cast<TF_PesquisaGlobal5*>(vorna::VornaModule::instance().F_PesquisaGlobal5());
}

} // namespace framework

#include "framework/TF_FiltroGlobal2.h"

#include "db/ConnectionRegistry.h"
#include "db/DisplayFormat.h"
#include "frame/Guard.h"
#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/SqlClauses.h"
#include "framework/TF_EntryGrid5.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

namespace framework {

namespace {

const QString kConector = QStringLiteral("conector");
const QString kCampo = QStringLiteral("campo");
const QString kOperador = QStringLiteral("operador");
const QString kValor1 = QStringLiteral("valor1");
const QString kValor2 = QStringLiteral("valor2");

// A criterion the database would not take; reported as the dialog's own error.
struct CriterionError {};
// A date the user typed that is not dd/mm/yyyy.
struct DateError {};

db::Value readDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) throw DateError{};
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid()) throw DateError{};
    return db::Value(date);
}

} // namespace

QStringList TF_FiltroGlobal2::operators() {
    return {QStringLiteral("CONTENDO"), QStringLiteral("DENTRO"),      QStringLiteral("DIFERENTE"),
            QStringLiteral("ENTRE"),    QStringLiteral("FINALIZADO"),  QStringLiteral("IGUAL"),
            QStringLiteral("INICIADO"), QStringLiteral("MAIOR"),       QStringLiteral("MAIOR IGUAL"),
            QStringLiteral("MENOR"),    QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO")};
}

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      Q_Criterio(new db::DataSet(nullptr, this)), QryTeste(new db::DataSet(nullptr, this)) {
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    setWindowTitle(QStringLiteral("Filtro"));
    auto* layout = new QVBoxLayout(this);
    const ToolBarFrame frame = buildToolBarFrame(this, layout);
    using SP = QStyle::StandardPixmap;
    B_OK = addButton(this, frame.ToolBar1, nullptr, QStringLiteral("B_OK"), QStringLiteral("&OK"), {},
                     SP::SP_DialogOkButton);
    B_Cancela =
        addButton(this, frame.ToolBar1, nullptr, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {},
                  SP::SP_DialogCancelButton, QKeySequence(Qt::Key_Escape));
    connect(B_OK, &QAction::triggered, this, vorna::guarded(this, [this] { B_OKClick(); }));
    connect(B_Cancela, &QAction::triggered, this, vorna::guarded(this, [this] { B_CancelaClick(); }));

    Label1 = new QLabel(QStringLiteral("Critério de Seleção"), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    layout->addWidget(Label1);

    Q_Criterio->setObjectName(QStringLiteral("Q_Criterio"));
    setUpCriteria(*Q_Criterio, Upd_Criterio);
    QryTeste->setObjectName(QStringLiteral("QryTeste"));

    DBCtrlGrid1 = new DBGrid(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setReadOnly(true);
    DBCtrlGrid1->setDataSet(Q_Criterio);
    DBCtrlGrid1->addColumn(kConector, QStringLiteral("E/OU"), 45);
    DBCtrlGrid1->addColumn(kCampo, QStringLiteral("Campo"), 170);
    DBCtrlGrid1->addColumn(kOperador, QStringLiteral("Operador"), 100);
    DBCtrlGrid1->addColumn(kValor1, QStringLiteral("Valor"), 120);
    DBCtrlGrid1->addColumn(kValor2, QStringLiteral("Valor"), 120);
    DBCtrlGrid1->setMinimumHeight(140);
    layout->addWidget(DBCtrlGrid1);

    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    Label2 = new QLabel(QStringLiteral("Campo"), panel);
    Label3 = new QLabel(QStringLiteral("Operador"), panel);
    Label4 = new QLabel(QStringLiteral("Valor"), panel);
    DBComboBox3 = new DBComboBox(panel);
    DBComboBox3->setObjectName(QStringLiteral("DBComboBox3"));
    DBComboBox3->addItems({QStringLiteral("E"), QStringLiteral("OU")});
    DBComboBox1 = new DBComboBox(panel);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox2 = new DBComboBox(panel);
    DBComboBox2->setObjectName(QStringLiteral("DBComboBox2"));
    DBComboBox2->addItems(operators());
    DBEdit1 = new DBEdit(panel);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit2 = new DBEdit(panel);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(Label3, 0, 2);
    grid->addWidget(Label4, 0, 3, 1, 2);
    grid->addWidget(DBComboBox3, 1, 0);
    grid->addWidget(DBComboBox1, 1, 1);
    grid->addWidget(DBComboBox2, 1, 2);
    grid->addWidget(DBEdit1, 1, 3);
    grid->addWidget(DBEdit2, 1, 4);
    layout->addWidget(panel);
    DBComboBox3->setDataSource(Q_Criterio, kConector);
    DBComboBox1->setDataSource(Q_Criterio, kCampo);
    DBComboBox2->setDataSource(Q_Criterio, kOperador);
    DBEdit1->setDataSource(Q_Criterio, kValor1);
    DBEdit2->setDataSource(Q_Criterio, kValor2);

    DBNavigator1 = new QToolBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    NavInsert =
        DBNavigator1->addAction(style()->standardIcon(SP::SP_FileDialogNewFolder), QStringLiteral("+"));
    NavInsert->setToolTip(QStringLiteral("Inserir critério"));
    NavDelete = DBNavigator1->addAction(style()->standardIcon(SP::SP_TrashIcon), QStringLiteral("-"));
    NavDelete->setToolTip(QStringLiteral("Excluir critério"));
    connect(NavInsert, &QAction::triggered, this, vorna::guarded(this, [this] {
                removeFocus(this);
                Q_Criterio->checkBrowseMode();
                Q_Criterio->append();
                Q_Criterio->post();
            }));
    connect(NavDelete, &QAction::triggered, this, vorna::guarded(this, [this] {
                if (Q_Criterio->active() && !Q_Criterio->isEmpty()) Q_Criterio->remove();
            }));
    layout->addWidget(DBNavigator1);

    Q_Criterio->events().onNewRecord = [this](db::DataSet& ds) {
        ds.fieldByName(kConector).setValue(db::Value(u"E"));
        ds.fieldByName(kOperador).setValue(db::Value(u"IGUAL"));
        if (ds.fieldByName(kCampo).asString().trimmed().isEmpty())
            ds.fieldByName(kCampo).setValue(CampoDefault);
    };
    connect(Q_Criterio, &db::DataSet::fieldChanged, this, [this](int index) {
        const db::Field* op = Q_Criterio->findField(kOperador);
        if (op && op->index() == index) operatorChanged();
    });
    connect(Q_Criterio, &db::DataSet::currentRowChanged, this, [this] { updateValueEditors(); });
    connect(Q_Criterio, &db::DataSet::reset, this, [this] { updateValueEditors(); });
    enableKeyPreview();
    resize(620, 330);
}

void TF_FiltroGlobal2::operatorChanged() {
    const QString op = Q_Criterio->fieldByName(kOperador).asString().trimmed();
    if (op == u"NULO") {
        Q_Criterio->fieldByName(kValor1).clear();
        Q_Criterio->fieldByName(kValor2).clear();
    } else if (op != u"ENTRE") {
        Q_Criterio->fieldByName(kValor2).clear();
    }
    updateValueEditors();
}

void TF_FiltroGlobal2::updateValueEditors() {
    const db::Field* op = Q_Criterio->active() ? Q_Criterio->findField(kOperador) : nullptr;
    const QString value = op && !Q_Criterio->isEmpty() ? op->asString().trimmed() : QString();
    DBEdit1->setReadOnly(value == u"NULO");
    DBEdit2->setReadOnly(value != u"ENTRE");
}

void TF_FiltroGlobal2::Filtro(db::DataSet* MTable) {
    OK = false;
    DBComboBox1->clear();
    DBComboBox1->addItems(MTable->fieldNames());
    CampoDefault = MTable->fieldCount() > 0 ? MTable->field(0).name() : QString();
    ParametersValues.clear();
    for (const db::Param& p : MTable->params())
        ParametersValues.push_back(p.value());
    db::useConnection(*Q_Criterio);
    if (!Q_Criterio->active()) Q_Criterio->open();
    Q_Criterio->first();
    DBComboBox1->refresh();
    updateValueEditors();
    if (showModalWindow(this) == vorna::Dialogs::ModalResult::Ok) applyFilter(MTable);
    ParametersValues.clear();
}

void TF_FiltroGlobal2::B_OKClick() {
    removeFocus(this);
    Q_Criterio->checkBrowseMode();
    endModal(this, vorna::Dialogs::ModalResult::Ok);
}

void TF_FiltroGlobal2::B_CancelaClick() {
    endModal(this, vorna::Dialogs::ModalResult::Cancel);
}

bool TF_FiltroGlobal2::FormKeyPress(QKeyEvent* event) {
    return handleEnterKey(this, event, false);
}

void TF_FiltroGlobal2::applyFilter(db::DataSet* MTable) {
    QStringList work = MTable->sql();
    QStringList orderLines;
    const int wherePos = lastLineContaining(work, kWhereMarker);
    const int orderPos = lastLineContaining(work, kOrderByMarker);
    if (orderPos > 0) {
        orderLines = work.mid(orderPos);
        work = work.mid(0, orderPos);
    }
    if (wherePos > 0 && wherePos < work.size()) work = work.mid(0, wherePos);

    db::Params filterValues;
    const bool hasRows = Q_Criterio->active() && !Q_Criterio->isEmpty();
    try {
        for (int row = 0; hasRows && row < Q_Criterio->recordCount(); ++row) {
            const auto text = [&](const QString& name) {
                return Q_Criterio->valueAt(row, Q_Criterio->fieldByName(name).index()).toString().trimmed();
            };
            const QString campo = text(kCampo);
            const QString operador = text(kOperador);
            const QString valor1 = text(kValor1);
            const QString valor2 = text(kValor2);
            // The column goes into the statement text: only a field of the list itself.
            const db::Field* field = campo.isEmpty() ? nullptr : MTable->findField(campo);
            if (!field) throw CriterionError{};
            const QString prefix = QStringLiteral("VORNA_FILTRO_%1_").arg(row + 1);
            int bindCount = 0;
            const auto bind = [&](const db::Value& value) {
                const QString name = prefix + QString::number(++bindCount);
                filterValues.set(name, value);
                return u':' + name;
            };
            const auto typed = [&](const QString& value) -> db::Value {
                switch (field->type()) {
                case db::FieldType::DateTime:
                    return readDate(value);
                case db::FieldType::Integer:
                case db::FieldType::Float:
                    try {
                        return db::Value(db::parseNumber(value));
                    } catch (const db::ConversionError&) {
                        throw CriterionError{};
                    }
                default:
                    return db::Value(value);
                }
            };
            QString line;
            if (row == 0)
                work << kWhereMarker << QStringLiteral("WHERE ");
            else
                line = text(kConector) == u"OU" ? QStringLiteral("OR ") : QStringLiteral("AND ");
            line += quoteIdentifier(field->name().trimmed());
            if (operador == u"IGUAL")
                line += QStringLiteral(" = ") + bind(typed(valor1));
            else if (operador == u"DIFERENTE")
                line += QStringLiteral(" <> ") + bind(typed(valor1));
            else if (operador == u"MAIOR")
                line += QStringLiteral(" > ") + bind(typed(valor1));
            else if (operador == u"MAIOR IGUAL")
                line += QStringLiteral(" >= ") + bind(typed(valor1));
            else if (operador == u"MENOR")
                line += QStringLiteral(" < ") + bind(typed(valor1));
            else if (operador == u"MENOR IGUAL")
                line += QStringLiteral(" <= ") + bind(typed(valor1));
            else if (operador == u"INICIADO")
                line += QStringLiteral(" LIKE ") + bind(db::Value(valor1 + u'%'));
            else if (operador == u"FINALIZADO")
                line += QStringLiteral(" LIKE ") + bind(db::Value(u'%' + valor1));
            else if (operador == u"CONTENDO")
                line += QStringLiteral(" LIKE ") + bind(db::Value(u'%' + valor1 + u'%'));
            else if (operador == u"ENTRE")
                line += QStringLiteral(" BETWEEN ") + bind(typed(valor1)) + QStringLiteral(" AND ") +
                        bind(typed(valor2));
            else if (operador == u"DENTRO") {
                QStringList binds;
                for (const QString& element : valor1.split(u',', Qt::SkipEmptyParts))
                    if (!element.trimmed().isEmpty()) binds << bind(typed(element.trimmed()));
                if (binds.isEmpty()) throw CriterionError{};
                line += QStringLiteral(" IN (") + binds.join(QStringLiteral(", ")) + u')';
            } else if (operador == u"NULO")
                line += QStringLiteral(" IS NULL");
            else
                throw CriterionError{};
            work << line;
        }
    } catch (const DateError&) {
        vorna::dialogs().message(QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA"),
                                 vorna::Dialogs::Icon::Error, vorna::Dialogs::Ok);
        return;
    } catch (const CriterionError&) {
        vorna::dialogs().message(QStringLiteral("Erro no Critério de Seleção!"), vorna::Dialogs::Icon::Error,
                                 vorna::Dialogs::Ok);
        return;
    }

    // The new statement must run before the list takes it: tried once returning no rows.
    const auto restoreParams = [&](db::DataSet& target) {
        const std::vector<db::Param>& kept = MTable->params();
        for (size_t i = 0; i < kept.size() && i < ParametersValues.size(); ++i)
            if (db::Param* p = target.findParam(kept[i].name())) p->setValue(ParametersValues[i]);
        for (const auto& [name, value] : filterValues.items())
            if (db::Param* p = target.findParam(name)) p->setValue(value);
    };
    try {
        QryTeste->close();
        QryTeste->setConnection(MTable->connection());
        db::useConnection(*QryTeste);
        QryTeste->setSql(work +
                         QStringList{hasRows ? QStringLiteral("AND 1 = 0") : QStringLiteral("WHERE 1 = 0")});
        restoreParams(*QryTeste);
        QryTeste->open();
        QryTeste->close();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception&) {
        vorna::dialogs().message(QStringLiteral("Erro no Critério de Seleção!"), vorna::Dialogs::Icon::Error,
                                 vorna::Dialogs::Ok);
        return;
    }

    const std::vector<db::Param> kept = MTable->params();
    MTable->setSql(work + orderLines);
    for (size_t i = 0; i < kept.size() && i < ParametersValues.size(); ++i)
        if (db::Param* p = MTable->findParam(kept[i].name())) p->setValue(ParametersValues[i]);
    for (const auto& [name, value] : filterValues.items())
        if (db::Param* p = MTable->findParam(name)) p->setValue(value);
    MTable->open();
    OK = true;
}

} // namespace framework

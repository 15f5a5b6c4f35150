#include "db/Connection.h"
#include "db/DataSetModel.h"
#include "support/PrintTo.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace db;

namespace {

class DataSetModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_conn = Connection::open(m_dir.filePath(QStringLiteral("plant.db")));
        m_conn->executeNative(QStringLiteral(
            "CREATE TABLE pesagem(id INTEGER PRIMARY KEY, placa VARCHAR2(8), peso NUMBER(12,2), data DATE,"
            " obs VARCHAR2(20));"
            "INSERT INTO pesagem VALUES (1, 'ABC1D23', 15234.5, 45000.5, 'primeira'),"
            " (2, 'XYZ9876', 980, 45001, NULL), (3, NULL, NULL, NULL, 'vazia');"));
        m_ds = std::make_unique<DataSet>(m_conn.get());
        m_ds->setSql(QStringLiteral(
            "SELECT id, placa \"Placa Caminhão\", peso \"Peso Líquido\", data \"Data Pesagem\","
            " obs FROM pesagem ORDER BY id"));
        m_upd.setInsertSql({QStringLiteral("INSERT INTO pesagem(id) VALUES (:ID)")});
        m_upd.setModifySql({QStringLiteral("UPDATE pesagem SET obs = :OBS WHERE id = :OLD_ID")});
        m_upd.setDeleteSql({QStringLiteral("DELETE FROM pesagem WHERE id = :OLD_ID")});
        m_ds->setUpdateObject(&m_upd);
        m_model = std::make_unique<DataSetModel>(m_ds.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    QString text(int row, int column) { return m_model->data(m_model->index(row, column)).toString(); }

    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_conn;
    UpdateSql m_upd;
    std::unique_ptr<DataSet> m_ds;
    std::unique_ptr<DataSetModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(DataSetModelTest, ColumnsTitlesFormatsAndAlignment) {
    EXPECT_EQ(m_model->rowCount(), 0);
    m_ds->open();
    m_ds->fieldByName(QStringLiteral("ID")).setVisible(false);
    m_ds->fieldByName(QStringLiteral("Peso Líquido")).setDisplayFormat(QStringLiteral("#,##0.00"));
    m_ds->fieldByName(QStringLiteral("Data Pesagem")).setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    m_ds->fieldByName(QStringLiteral("Placa Caminhão")).setEditMask(QStringLiteral("LLL-0A00;0;_"));
    m_ds->fieldByName(QStringLiteral("obs")).setDisplayLabel(QStringLiteral("Observação"));
    m_model->fieldsChanged();

    ASSERT_EQ(m_model->rowCount(), 3);
    ASSERT_EQ(m_model->columnCount(), 4);
    QStringList titles;
    for (int c = 0; c < 4; ++c)
        titles << m_model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Placa Caminhão"), QStringLiteral("Peso Líquido"),
                                   QStringLiteral("Data Pesagem"), QStringLiteral("Observação")}));
    EXPECT_EQ(text(0, 0), QStringLiteral("ABC-1D23"));
    EXPECT_EQ(text(0, 1), QStringLiteral("15.234,50"));
    EXPECT_EQ(text(1, 1), QStringLiteral("980,00"));
    EXPECT_EQ(text(0, 2), QStringLiteral("15/03/2023 12:00"));
    EXPECT_EQ(text(2, 1), QString());
    EXPECT_EQ(text(2, 0), QString());

    const auto align = [&](int c) {
        return m_model->data(m_model->index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(0), Qt::AlignLeft);
    EXPECT_EQ(align(1), Qt::AlignRight);
    EXPECT_EQ(align(2), Qt::AlignHCenter);
    m_ds->fieldByName(QStringLiteral("Peso Líquido")).setAlignment(Qt::AlignLeft);
    EXPECT_EQ(align(1), Qt::AlignLeft);

    EXPECT_EQ(m_model->columnOf(QStringLiteral("peso líquido")), 1);
    EXPECT_EQ(m_model->columnOf(QStringLiteral("id")), -1);
    EXPECT_EQ(m_model->data(m_model->index(0, 2), Qt::EditRole).toDateTime(),
              QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
}

TEST_F(DataSetModelTest, FollowsTheDataSetThroughOpenEditInsertDeleteAndClose) {
    m_ds->open();
    QSignalSpy current(m_model.get(), &DataSetModel::currentRowChanged);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    EXPECT_EQ(m_model->currentRow(), 0);
    m_ds->next();
    EXPECT_EQ(m_model->currentRow(), 1);
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 1);

    m_ds->edit();
    m_ds->fieldByName(QStringLiteral("obs")).setValue(Value(u"editada"));
    EXPECT_EQ(text(1, 4), QStringLiteral("editada")); // the edit buffer shows at once
    EXPECT_FALSE(changed.isEmpty());
    m_ds->post();

    m_ds->append();
    EXPECT_EQ(m_model->rowCount(), 4);
    EXPECT_EQ(m_model->currentRow(), 3);
    m_ds->fieldByName(QStringLiteral("id")).setValue(4);
    m_ds->post();
    m_ds->first();
    m_ds->remove();
    EXPECT_EQ(m_model->rowCount(), 3);
    EXPECT_EQ(text(0, 0), QStringLiteral("2"));

    m_ds->cancelUpdates();
    EXPECT_EQ(m_model->rowCount(), 3);
    EXPECT_EQ(text(0, 0), QStringLiteral("1"));
    EXPECT_EQ(text(1, 4), QString());

    m_ds->close();
    EXPECT_EQ(m_model->rowCount(), 0);
    m_ds->open();
    EXPECT_EQ(m_model->rowCount(), 3);

    EXPECT_TRUE(m_model->setCurrentRow(2));
    EXPECT_EQ(m_ds->recNo(), 3);
}

TEST_F(DataSetModelTest, EditingACellEditsTheFieldAndRefusalsDoNotEscape) {
    m_ds->open();
    QStringList errors;
    m_model->setErrorHandler([&](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    EXPECT_TRUE(m_model->flags(m_model->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m_model->setData(m_model->index(1, 2), QStringLiteral("1.250,5")));
    EXPECT_EQ(m_ds->state(), DataSet::State::Edit);
    EXPECT_EQ(m_ds->recNo(), 2);
    EXPECT_DOUBLE_EQ(m_ds->fieldByName(QStringLiteral("Peso Líquido")).asFloat(), 1250.5);

    EXPECT_FALSE(m_model->setData(m_model->index(1, 2), QStringLiteral("muito")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("não é um número válido")));
    m_ds->cancel();

    m_ds->events().beforeEdit = [](DataSet&) { throw Abort(); };
    EXPECT_FALSE(m_model->setData(m_model->index(0, 4), QStringLiteral("x")));
    EXPECT_EQ(errors.size(), 1); // a silent abort stays silent

    m_ds->fieldByName(QStringLiteral("obs")).setReadOnly(true);
    EXPECT_FALSE(m_model->flags(m_model->index(0, 4)) & Qt::ItemIsEditable);
    m_ds->setReadOnly(true);
    EXPECT_FALSE(m_model->flags(m_model->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(DataSetModelTest, RowHookColoursRows) {
    m_ds->open();
    m_model->setRowHook([this](int row, int role) -> QVariant {
        if (role == Qt::BackgroundRole && m_ds->valueAt(row, 2).isNull()) return QColor(Qt::red);
        return {};
    });
    EXPECT_EQ(m_model->data(m_model->index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m_model->data(m_model->index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(text(0, 0), QStringLiteral("1")); // other roles untouched
}

} // namespace

// A grid reads the current record whenever rows come and go. Cancelling an insert must show
// it the stored record it goes back to, never the edit buffer being dropped.
TEST_F(DataSetModelTest, ListenersReadTheStoredRecordWhileACancelledInsertGoesAway) {
    m_ds->open();
    m_ds->next(); // on id 2
    QStringList seen;
    auto readCurrent = [&] {
        seen << QStringLiteral("%1:%2")
                    .arg(int(m_ds->state()))
                    .arg(m_ds->fieldByName(QStringLiteral("id")).asString());
    };
    QObject::connect(m_model.get(), &QAbstractItemModel::rowsRemoved, m_model.get(), readCurrent);
    QObject::connect(m_model.get(), &QAbstractItemModel::rowsInserted, m_model.get(), readCurrent);
    QObject::connect(m_ds.get(), &DataSet::stateChanged, m_model.get(), readCurrent);

    m_ds->insert();
    m_ds->fieldByName(QStringLiteral("id")).setValue(9);
    m_ds->cancel();

    EXPECT_EQ(m_model->rowCount(), 3);
    EXPECT_EQ(m_ds->recNo(), 2);
    EXPECT_EQ(m_ds->fieldByName(QStringLiteral("id")).asString(), QStringLiteral("2"));
    const QString browse = QString::number(int(DataSet::State::Browse));
    const QString insert = QString::number(int(DataSet::State::Insert));
    // While inserting, the new (empty) record; after the cancel, id 2 again in browse state.
    const QString empty = insert + QStringLiteral(":");
    const QString two = browse + QStringLiteral(":2");
    EXPECT_EQ(seen, (QStringList{empty, empty, two, two}));
}

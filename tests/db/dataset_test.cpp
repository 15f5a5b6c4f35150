#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/PendingChanges.h"
#include "support/PrintTo.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace db;

namespace {

// A plant database with five slaughter lots and their pens, opened the way the windows
// open theirs: aliases as display texts, cached updates, an update object keyed by OLD_.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_conn = Connection::open(m_dir.filePath(QStringLiteral("plant.db")));
        m_conn->executeNative(
            QStringLiteral("CREATE TABLE lote(id_lote INTEGER PRIMARY KEY, numero NUMBER(10) NOT NULL UNIQUE,"
                           " descricao VARCHAR2(40), peso NUMBER(12,3), data_abate DATE, foto BLOB);"
                           "CREATE TABLE curral(id_lote INTEGER NOT NULL, numero_curral INTEGER NOT NULL, "
                           "quantidade INTEGER,"
                           " PRIMARY KEY(id_lote, numero_curral));"
                           "INSERT INTO lote VALUES (1, 101, 'Boi gordo', 4500.5, 45000, NULL);"
                           "INSERT INTO lote VALUES (2, 102, 'Vaca', 3200, 45000.25, NULL);"
                           "INSERT INTO lote VALUES (3, 103, 'Novilha', NULL, 45001, x'00');"
                           "INSERT INTO lote VALUES (4, 104, 'Boi magro', 2800.125, NULL, NULL);"
                           "INSERT INTO lote VALUES (5, 105, NULL, 1000, 45002, NULL);"
                           "INSERT INTO curral VALUES (1, 7, 20), (1, 8, 22), (2, 9, 30), (4, 1, 5);"));
        m_lotes = makeLotes();
    }

    std::unique_ptr<DataSet> makeLotes() {
        auto ds = std::make_unique<DataSet>(m_conn.get());
        ds->setSql(QStringList{QStringLiteral("SELECT /*PRG#1*/ id_lote,"),
                               QStringLiteral("       numero \"Número Lote\","),
                               QStringLiteral("       descricao \"Descrição\","),
                               QStringLiteral("       peso \"Peso Líquido\","),
                               QStringLiteral("       data_abate,"), QStringLiteral("       foto"),
                               QStringLiteral("  FROM lote"), QStringLiteral(" ORDER BY numero")});
        m_update.setInsertSql(
            {QStringLiteral("INSERT INTO lote(id_lote, numero, descricao, peso, data_abate, foto)"),
             QStringLiteral("VALUES (:ID_LOTE, :\"Número Lote\", :\"Descrição\", :\"Peso Líquido\","
                            " :DATA_ABATE, :FOTO)")});
        m_update.setModifySql(
            {QStringLiteral("UPDATE lote SET id_lote = :ID_LOTE, numero = :\"Número Lote\","),
             QStringLiteral("       descricao = :\"Descrição\", peso = :\"Peso Líquido\","),
             QStringLiteral("       data_abate = :DATA_ABATE, foto = :FOTO"),
             QStringLiteral(" WHERE id_lote = :OLD_ID_LOTE")});
        m_update.setDeleteSql({QStringLiteral("DELETE FROM lote WHERE id_lote = :OLD_ID_LOTE")});
        ds->setUpdateObject(&m_update);
        return ds;
    }

    // Every row of the table, as text, to compare the database before and after.
    QStringList snapshot(const QString& table = QStringLiteral("lote")) {
        QStringList rows;
        const QueryResult r = m_conn->query(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
        for (const auto& row : r.rows) {
            QStringList cells;
            for (const Value& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            rows << cells.join(u'|');
        }
        return rows;
    }

    // What the detail windows do to save: join or start a transaction, post, apply, commit;
    // on failure roll back and put the record back into edit.
    void grava(DataSet& ds) {
        const bool started = !m_conn->inTransaction();
        if (started) m_conn->startTransaction();
        try {
            ds.post();
            ds.applyUpdates();
            if (m_conn->inTransaction()) m_conn->commit();
        } catch (...) {
            if (m_conn->inTransaction()) m_conn->rollback();
            ds.edit();
            throw;
        }
        ds.commitUpdates();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_conn;
    UpdateSql m_update;
    std::unique_ptr<DataSet> m_lotes;
};

TEST_F(DataSetTest, FieldsByNameTypesAndComputedColumns) {
    DataSet& ds = *m_lotes;
    ds.open();
    EXPECT_EQ(ds.fieldCount(), 6);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("número lote")).index(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NÚMERO LOTE")).asInteger(), 101);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("descrição")).asString(), QStringLiteral("Boi gordo"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Número Lote")).type(), FieldType::Integer);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Peso Líquido")).type(), FieldType::Float);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Descrição")).type(), FieldType::Text);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Descrição")).size(), 40);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("data_abate")).type(), FieldType::DateTime);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("data_abate")).asDateTime(),
              QDateTime(QDate(2023, 3, 15), QTime(0, 0)));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("foto")).type(), FieldType::Blob);
    EXPECT_EQ(ds.findField(QStringLiteral("Numero Lote")), nullptr); // the accent is part of the name
    try {
        ds.fieldByName(QStringLiteral("Peso Bruto"));
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Campo 'Peso Bruto' não encontrado"));
    }

    // Computed columns: the code names the type of a date; others take their first value's.
    DataSet calc(m_conn.get());
    calc.setSql(QStringLiteral("SELECT data_abate + 1 \"Amanhã\", peso * 2 dobro, numero || '' texto,"
                               " NULL nada FROM lote ORDER BY numero"));
    calc.defineField(QStringLiteral("amanhã"), FieldType::DateTime);
    calc.open();
    EXPECT_EQ(calc.fieldByName(QStringLiteral("Amanhã")).type(), FieldType::DateTime);
    EXPECT_EQ(calc.fieldByName(QStringLiteral("Amanhã")).asDateTime().date(), QDate(2023, 3, 16));
    EXPECT_EQ(calc.fieldByName(QStringLiteral("dobro")).type(), FieldType::Float);
    EXPECT_EQ(calc.fieldByName(QStringLiteral("texto")).type(), FieldType::Text);
    EXPECT_EQ(calc.fieldByName(QStringLiteral("nada")).type(), FieldType::Null);
}

TEST_F(DataSetTest, NavigationAndLocate) {
    DataSet& ds = *m_lotes;
    ds.open();
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    QList<int64_t> seen;
    for (ds.first(); !ds.eof(); ds.next())
        seen << ds.fieldByName(QStringLiteral("Número Lote")).asInteger();
    EXPECT_EQ(seen, (QList<int64_t>{101, 102, 103, 104, 105}));
    EXPECT_EQ(ds.recNo(), 5);
    ds.prior();
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_FALSE(ds.eof());
    ds.first();
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    ds.last();
    EXPECT_TRUE(ds.eof());
    ds.setRecNo(3);
    EXPECT_EQ(ds.value(QStringLiteral("id_lote")).toInt(), 3);

    EXPECT_TRUE(ds.locate(QStringLiteral("descrição"), Value(u"boi magro"), true));
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_FALSE(ds.locate(QStringLiteral("descrição"), Value(u"boi magro"))); // case matters by default
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_TRUE(ds.locate(QStringLiteral("Número Lote"), Value(u"102"))); // converted to the field's type
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_TRUE(ds.locate(QStringLiteral("descrição"), Value()));
    EXPECT_EQ(ds.recNo(), 5);
    EXPECT_TRUE(ds.locate(QStringList{QStringLiteral("data_abate"), QStringLiteral("Peso Líquido")},
                          {Value(QDate(2023, 3, 15)), Value(4500.5)}));
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_THROW(ds.locate(QStringLiteral("nao_existe"), Value(1)), DatabaseError);

    DataSet empty(m_conn.get());
    empty.setSql(QStringLiteral("SELECT * FROM lote WHERE 1 = 0"));
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof() && empty.bof());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_TRUE(empty.fieldByName(QStringLiteral("numero")).isNull());
}

TEST_F(DataSetTest, ParametersAreFoundInTheTextTypedAndRequired) {
    DataSet ds(m_conn.get());
    ds.setSql({QStringLiteral("SELECT numero FROM lote"), QStringLiteral(" WHERE numero >= :NUMERO_MIN"),
               QStringLiteral("   AND descricao LIKE 'B%:x' -- :COMENTARIO"),
               QStringLiteral("   AND (:DATA IS NULL OR data_abate >= :data)")});
    QStringList names;
    for (const Param& p : ds.params())
        names << p.name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("NUMERO_MIN"), QStringLiteral("DATA")}));
    EXPECT_THROW(ds.paramByName(QStringLiteral("COMENTARIO")), DatabaseError);

    // A parameter nobody set is refused rather than read as NULL.
    ds.paramByName(QStringLiteral(":numero_min")).setValue(Value(u"102"));
    EXPECT_THROW(ds.open(), DatabaseError);
    EXPECT_FALSE(ds.active());

    ds.paramByName(QStringLiteral("NUMERO_MIN")).setType(FieldType::Integer);
    ds.paramByName(QStringLiteral("NUMERO_MIN")).setValue(Value(u"102"));
    EXPECT_EQ(ds.paramByName(QStringLiteral("NUMERO_MIN")).value().type(), FieldType::Integer);
    ds.paramByName(QStringLiteral("DATA")).setType(FieldType::DateTime); // typed: null is a value
    ds.open();
    EXPECT_EQ(ds.recordCount(), 0); // 'B%:x' is a literal, not a parameter
    ds.editSql([](QStringList& lines) { lines[2] = QStringLiteral("   AND descricao LIKE 'B%'"); });
    EXPECT_FALSE(ds.active());
    EXPECT_EQ(ds.paramByName(QStringLiteral("NUMERO_MIN")).value().toInt(), 102); // kept across the edit
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1);
    ds.close();
    ds.setParam(QStringLiteral("DATA"), Value(QDate(2023, 3, 17)));
    ds.open();
    EXPECT_EQ(ds.recordCount(), 0);
}

TEST_F(DataSetTest, EditInsertAppendPostCancelRemoveKeepValuesAndEvents) {
    DataSet& ds = *m_lotes;
    QStringList log;
    auto& ev = ds.events();
    const auto record = [&log](const char* name) {
        return [&log, name](DataSet&) { log << QString::fromLatin1(name); };
    };
    ev.beforeEdit = record("beforeEdit");
    ev.afterEdit = record("afterEdit");
    ev.beforeInsert = record("beforeInsert");
    ev.onNewRecord = record("onNewRecord");
    ev.afterInsert = [&log](DataSet& d) {
        log << QStringLiteral("afterInsert");
        d.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"novo"));
    };
    ev.beforePost = record("beforePost");
    ev.afterPost = record("afterPost");
    ev.beforeCancel = record("beforeCancel");
    ev.afterCancel = record("afterCancel");
    ev.beforeDelete = record("beforeDelete");
    ev.afterDelete = record("afterDelete");
    ev.afterOpen = record("afterOpen");
    ev.afterScroll = record("afterScroll");
    ds.open();
    EXPECT_EQ(log, (QStringList{QStringLiteral("afterOpen"), QStringLiteral("afterScroll")}));

    ds.setRecNo(2);
    log.clear();
    ds.edit();
    EXPECT_EQ(ds.state(), DataSet::State::Edit);
    Field& peso = ds.fieldByName(QStringLiteral("Peso Líquido"));
    peso.setText(QStringLiteral("3.250,75"));
    EXPECT_DOUBLE_EQ(peso.asFloat(), 3250.75);
    EXPECT_DOUBLE_EQ(peso.oldValue().toDouble(), 3200);
    ds.post();
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
    EXPECT_DOUBLE_EQ(peso.asFloat(), 3250.75);
    EXPECT_DOUBLE_EQ(peso.oldValue().toDouble(), 3200); // old = as read, until committed
    EXPECT_EQ(ds.updateStatus(), DataSet::UpdateStatus::Modified);
    EXPECT_EQ(log, (QStringList{QStringLiteral("beforeEdit"), QStringLiteral("afterEdit"),
                                QStringLiteral("beforePost"), QStringLiteral("afterPost")}));

    log.clear();
    ds.edit();
    ds.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"descartado"));
    ds.cancel();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Descrição")).asString(), QStringLiteral("Vaca"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("beforeEdit"), QStringLiteral("afterEdit"),
                                QStringLiteral("beforeCancel"), QStringLiteral("afterCancel")}));

    // insert() goes before the current record, append() after the last.
    log.clear();
    ds.insert();
    EXPECT_EQ(ds.state(), DataSet::State::Insert);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.recordCount(), 6);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Descrição")).asString(), QStringLiteral("novo"));
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("Descrição")).oldValue().isNull());
    ds.fieldByName(QStringLiteral("id_lote")).setValue(6);
    ds.fieldByName(QStringLiteral("Número Lote")).setText(QStringLiteral("106"));
    ds.post();
    EXPECT_EQ(log, (QStringList{QStringLiteral("beforeInsert"), QStringLiteral("onNewRecord"),
                                QStringLiteral("afterInsert"), QStringLiteral("afterScroll"),
                                QStringLiteral("beforePost"), QStringLiteral("afterPost")}));
    ds.next();
    EXPECT_EQ(ds.value(QStringLiteral("id_lote")).toInt(), 2);

    ds.append();
    EXPECT_EQ(ds.recNo(), 7);
    ds.cancel(); // an untouched new record disappears
    EXPECT_EQ(ds.recordCount(), 6);
    EXPECT_EQ(ds.value(QStringLiteral("id_lote")).toInt(), 2);

    ds.setRecNo(1);
    log.clear();
    ds.remove();
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.value(QStringLiteral("id_lote")).toInt(), 6); // the next record becomes current
    EXPECT_EQ(log, (QStringList{QStringLiteral("beforeDelete"), QStringLiteral("afterDelete"),
                                QStringLiteral("afterScroll")}));
    EXPECT_EQ(ds.pendingCount(), 3);

    // Moving posts a modified record; assigning outside edit is refused.
    ds.edit();
    ds.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"movido"));
    ds.next();
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
    ds.prior();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Descrição")).asString(), QStringLiteral("movido"));
    EXPECT_THROW(ds.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"x")), DatabaseError);
}

TEST_F(DataSetTest, EditingAnEmptyDataSetAppends) {
    DataSet ds(m_conn.get());
    ds.setSql(QStringLiteral("SELECT * FROM lote WHERE 1 = 0"));
    ds.open();
    ds.edit();
    EXPECT_EQ(ds.state(), DataSet::State::Insert);
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST_F(DataSetTest, ValuesAreConvertedToTheFieldTypeAndBadInputLeavesTheBufferAlone) {
    DataSet& ds = *m_lotes;
    ds.open();
    ds.edit();
    Field& numero = ds.fieldByName(QStringLiteral("Número Lote"));
    Field& data = ds.fieldByName(QStringLiteral("data_abate"));
    Field& descricao = ds.fieldByName(QStringLiteral("Descrição"));
    numero.setValue(Value(u"  107 "));
    EXPECT_EQ(numero.value().type(), FieldType::Integer);
    EXPECT_EQ(numero.asInteger(), 107);
    EXPECT_THROW(numero.setText(QStringLiteral("12,5")), ConversionError);
    EXPECT_THROW(numero.setText(QStringLiteral("abc")), ConversionError);
    EXPECT_EQ(numero.asInteger(), 107);
    data.setText(QStringLiteral("31/12/2024 18:30"));
    EXPECT_EQ(data.asDateTime(), QDateTime(QDate(2024, 12, 31), QTime(18, 30)));
    EXPECT_THROW(data.setText(QStringLiteral("31/02/2024")), ConversionError);
    EXPECT_EQ(data.asDateTime().date(), QDate(2024, 12, 31));
    descricao.setValue(Value(u""));
    EXPECT_TRUE(descricao.isNull()); // the server keeps no empty text
    data.setText(QString());
    EXPECT_TRUE(data.isNull());
}

// Every Before event, and the new-record events, that throws Abort leaves the DataSet as it
// was: same state, same record, same values, nothing pending that was not pending.
TEST_F(DataSetTest, AnAbortingEventLeavesTheRecordAsItWas) {
    struct Case {
        const char* name;
        std::function<void(DataSet&)> prepare; // before the aborting event is armed
        DataSet::Event DataSet::Events::*event;
        std::function<void(DataSet&)> action;
        DataSet::State expectedState;
    };
    const auto editDescricao = [](DataSet& d) {
        d.edit();
        d.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"digitado"));
    };
    const auto insertNew = [](DataSet& d) {
        d.insert();
        d.fieldByName(QStringLiteral("id_lote")).setValue(9);
        d.fieldByName(QStringLiteral("Número Lote")).setValue(109);
    };
    const auto none = [](DataSet&) {};
    const std::vector<Case> cases = {
        {"beforeEdit", none, &DataSet::Events::beforeEdit, [](DataSet& d) { d.edit(); },
         DataSet::State::Browse},
        {"beforeInsert", none, &DataSet::Events::beforeInsert, [](DataSet& d) { d.insert(); },
         DataSet::State::Browse},
        {"onNewRecord", none, &DataSet::Events::onNewRecord, [](DataSet& d) { d.insert(); },
         DataSet::State::Browse},
        {"afterInsert", none, &DataSet::Events::afterInsert, [](DataSet& d) { d.append(); },
         DataSet::State::Browse},
        {"beforePost (edit)", editDescricao, &DataSet::Events::beforePost, [](DataSet& d) { d.post(); },
         DataSet::State::Edit},
        {"beforePost (insert)", insertNew, &DataSet::Events::beforePost, [](DataSet& d) { d.post(); },
         DataSet::State::Insert},
        {"beforePost by a move", editDescricao, &DataSet::Events::beforePost, [](DataSet& d) { d.next(); },
         DataSet::State::Edit},
        {"beforeCancel", editDescricao, &DataSet::Events::beforeCancel, [](DataSet& d) { d.cancel(); },
         DataSet::State::Edit},
        {"beforeDelete", none, &DataSet::Events::beforeDelete, [](DataSet& d) { d.remove(); },
         DataSet::State::Browse},
        {"beforeDelete while editing", editDescricao, &DataSet::Events::beforeDelete,
         [](DataSet& d) { d.remove(); }, DataSet::State::Edit},
        {"beforeScroll", none, &DataSet::Events::beforeScroll, [](DataSet& d) { d.next(); },
         DataSet::State::Browse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = makeLotes();
        ds->open();
        ds->setRecNo(3);
        c.prepare(*ds);
        const int recNo = ds->recNo();
        const int count = ds->recordCount();
        const int pending = ds->pendingCount();
        std::vector<Value> values;
        for (int i = 0; i < ds->fieldCount(); ++i)
            values.push_back(ds->field(i).value());
        (ds->events().*(c.event)) = [](DataSet&) { throw Abort(); };
        EXPECT_THROW(c.action(*ds), Abort);
        EXPECT_EQ(ds->state(), c.expectedState);
        EXPECT_EQ(ds->recNo(), recNo);
        EXPECT_EQ(ds->recordCount(), count);
        EXPECT_EQ(ds->pendingCount(), pending);
        for (int i = 0; i < ds->fieldCount(); ++i)
            EXPECT_EQ(ds->field(i).value(), values[size_t(i)]) << i;
    }
}

TEST_F(DataSetTest, CachedUpdatesApplyCommitAndCancel) {
    const QStringList before = snapshot();
    DataSet& ds = *m_lotes;
    ds.open();
    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"Vaca gorda"));
    ds.post();
    ds.last();
    ds.remove();
    ds.append();
    ds.fieldByName(QStringLiteral("id_lote")).setValue(6);
    ds.fieldByName(QStringLiteral("Número Lote")).setValue(106);
    ds.fieldByName(QStringLiteral("data_abate")).setValue(QDate(2024, 5, 1));
    ds.post();
    // An edit that changes nothing is no change.
    ds.first();
    ds.edit();
    ds.post();
    EXPECT_TRUE(ds.updatesPending());
    EXPECT_EQ(ds.pendingCount(), 3);

    // cancelUpdates puts back what was read.
    ds.cancelUpdates();
    EXPECT_FALSE(ds.updatesPending());
    EXPECT_EQ(ds.recordCount(), 5);
    ds.last();
    EXPECT_EQ(ds.value(QStringLiteral("id_lote")).toInt(), 5);
    ds.setRecNo(2);
    EXPECT_EQ(ds.value(QStringLiteral("Descrição")).toString(), QStringLiteral("Vaca"));
    EXPECT_EQ(snapshot(), before);

    // Again, this time saved.
    ds.edit();
    ds.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"Vaca gorda"));
    ds.fieldByName(QStringLiteral("id_lote")).setValue(22); // the key itself: OLD_ finds the row
    ds.post();
    ds.last();
    ds.remove();
    ds.append();
    ds.fieldByName(QStringLiteral("id_lote")).setValue(6);
    ds.fieldByName(QStringLiteral("Número Lote")).setValue(106);
    ds.fieldByName(QStringLiteral("data_abate")).setValue(QDate(2024, 5, 1));
    ds.fieldByName(QStringLiteral("foto")).setValue(Value::blob(QByteArray("\x89PNG", 4)));
    ds.post();
    // Inserted and then deleted: never reaches the database.
    ds.append();
    ds.fieldByName(QStringLiteral("id_lote")).setValue(7);
    ds.fieldByName(QStringLiteral("Número Lote")).setValue(107);
    ds.post();
    ds.remove();
    EXPECT_EQ(ds.pendingCount(), 3);

    m_conn->startTransaction();
    ds.applyUpdates();
    EXPECT_TRUE(m_conn->inTransaction()); // the caller's transaction is joined, not ended
    m_conn->commit();
    ds.commitUpdates();
    EXPECT_FALSE(ds.updatesPending());
    EXPECT_EQ(snapshot(), (QStringList{
                              QStringLiteral("1|101|Boi gordo|4500.5|15/03/2023|<null>"),
                              QStringLiteral("3|103|Novilha|<null>|16/03/2023|00"),
                              QStringLiteral("4|104|Boi magro|2800.125|<null>|<null>"),
                              QStringLiteral("6|106|<null>|<null>|01/05/2024|89504e47"),
                              QStringLiteral("22|102|Vaca gorda|3200|15/03/2023 06:00:00|<null>"),
                          }));
    ds.locate(QStringLiteral("id_lote"), Value(22));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Descrição")).oldValue().toString(),
              QStringLiteral("Vaca gorda"));
    // After commitUpdates, cancelUpdates has nothing to restore.
    ds.cancelUpdates();
    EXPECT_EQ(ds.recordCount(), 5);
}

// The save of a window: five new lots, the third violating the unique lot number. The
// rollback leaves the database exactly as it was and the DataSet still holds the five
// changes, so the user corrects the third and saves again.
TEST_F(DataSetTest, AFailedApplyInsideATransactionKeepsThePendingChanges) {
    DataSet& ds = *m_lotes;
    ds.open();
    const QStringList before = snapshot();
    const int numbers[] = {201, 202, 101 /* taken */, 204, 205};
    for (int k = 0; k < 5; ++k) {
        ds.append();
        ds.fieldByName(QStringLiteral("id_lote")).setValue(10 + k);
        ds.fieldByName(QStringLiteral("Número Lote")).setValue(numbers[k]);
        ds.fieldByName(QStringLiteral("Descrição")).setValue(Value(QStringLiteral("Lote %1").arg(k + 1)));
        if (k < 4) ds.post();
    }
    // The fifth is still being typed: the save posts it.
    EXPECT_EQ(ds.state(), DataSet::State::Insert);

    try {
        grava(ds);
        FAIL() << "the unique key must refuse the third lot";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("UNIQUE"))) << e.what();
    }
    EXPECT_FALSE(m_conn->inTransaction());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(ds.updatesPending());
    EXPECT_EQ(ds.pendingCount(), 5);
    EXPECT_EQ(ds.state(), DataSet::State::Edit); // back into edit for the user
    EXPECT_EQ(ds.recordCount(), 10);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(ds.updateStatusAt(5 + k), DataSet::UpdateStatus::Inserted);
        EXPECT_EQ(ds.valueAt(5 + k, 1).toInt(), numbers[k]);
    }

    ds.cancel();
    ds.locate(QStringLiteral("id_lote"), Value(12));
    ds.edit();
    ds.fieldByName(QStringLiteral("Número Lote")).setValue(203);
    grava(ds);
    EXPECT_FALSE(ds.updatesPending());
    EXPECT_EQ(
        m_conn->scalar(QStringLiteral("SELECT COUNT(*) FROM lote WHERE id_lote BETWEEN 10 AND 14")).toInt(),
        5);
    EXPECT_EQ(m_conn->scalar(QStringLiteral("SELECT numero FROM lote WHERE id_lote = 12")).toInt(), 203);
}

TEST_F(DataSetTest, ApplyWithoutATransactionIsAllOrNothing) {
    DataSet& ds = *m_lotes;
    ds.open();
    const QStringList before = snapshot();
    ds.edit();
    ds.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"alterado"));
    ds.post();
    ds.append();
    ds.fieldByName(QStringLiteral("id_lote")).setValue(1); // duplicate primary key
    ds.fieldByName(QStringLiteral("Número Lote")).setValue(999);
    ds.post();
    EXPECT_THROW(ds.applyUpdates(), DatabaseError);
    EXPECT_FALSE(m_conn->inTransaction());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(ds.pendingCount(), 2);
}

TEST_F(DataSetTest, AModifyThatFindsNoRowIsAFailureNotASave) {
    DataSet& ds = *m_lotes;
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"alterado"));
    ds.post();
    m_conn->execute(QStringLiteral("DELETE FROM lote WHERE id_lote = 1")); // somebody else
    try {
        ds.applyUpdates();
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("não foi encontrado"))) << e.what();
    }
    EXPECT_TRUE(ds.updatesPending());
}

TEST_F(DataSetTest, UpdateObjectProblemsAreReportedClearly) {
    DataSet& ds = *m_lotes;
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"x"));
    ds.post();
    UpdateSql wrong;
    wrong.setModifySql(
        {QStringLiteral("UPDATE lote SET descricao = :DESCRICAO_ERRADA WHERE id_lote = :OLD_ID_LOTE")});
    ds.setUpdateObject(&wrong);
    try {
        ds.applyUpdates();
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("DESCRICAO_ERRADA"))) << e.what();
    }
    ds.setUpdateObject(nullptr);
    EXPECT_THROW(ds.applyUpdates(), DatabaseError);
    EXPECT_TRUE(ds.updatesPending());
}

TEST_F(DataSetTest, CommentOnlyUpdateStatementsKeepChangesInMemory) {
    const QStringList before = snapshot();
    DataSet criterio(m_conn.get());
    criterio.setSql({QStringLiteral("select  '  ' conector, "), QStringLiteral("        '   ' campo"),
                     QStringLiteral("   from lote"), QStringLiteral("where 1 = 0")});
    UpdateSql upd;
    upd.setModifySql({QStringLiteral("/* inserido para permitir alterar */")});
    upd.setInsertSql({QStringLiteral("/* inserido para permitir inserir */")});
    upd.setDeleteSql({QStringLiteral("/* inserido para permitir excluir */")});
    criterio.setUpdateObject(&upd);
    criterio.open();
    for (const char16_t* campo : {u"Número Lote", u"Descrição"}) {
        criterio.append();
        criterio.fieldByName(QStringLiteral("conector")).setValue(Value(u"E"));
        criterio.fieldByName(QStringLiteral("campo")).setValue(Value(campo));
        criterio.post();
    }
    criterio.first();
    criterio.remove();
    criterio.applyUpdates();
    criterio.commitUpdates();
    EXPECT_EQ(criterio.recordCount(), 1);
    EXPECT_EQ(criterio.value(QStringLiteral("CAMPO")).toString(), QStringLiteral("Descrição"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DataSetTest, WithoutCachedUpdatesPostAndRemoveWriteAtOnce) {
    DataSet& ds = *m_lotes;
    ds.setCachedUpdates(false);
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"direto"));
    ds.post();
    EXPECT_FALSE(ds.updatesPending());
    EXPECT_EQ(m_conn->scalar(QStringLiteral("SELECT descricao FROM lote WHERE id_lote = 1")).toString(),
              QStringLiteral("direto"));

    // A refused write keeps the user's record in edit, and writes nothing.
    ds.next();
    ds.edit();
    ds.fieldByName(QStringLiteral("Número Lote")).setValue(101);
    EXPECT_THROW(ds.post(), DatabaseError);
    EXPECT_EQ(ds.state(), DataSet::State::Edit);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Número Lote")).asInteger(), 101);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Número Lote")).oldValue().toInt(), 102);
    ds.cancel();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("Número Lote")).asInteger(), 102);

    ds.remove();
    EXPECT_EQ(m_conn->scalar(QStringLiteral("SELECT COUNT(*) FROM lote WHERE id_lote = 2")).toInt(), 0);
    EXPECT_EQ(ds.recordCount(), 4);
}

TEST_F(DataSetTest, DetailFollowsTheMastersCurrentRecord) {
    DataSet& master = *m_lotes;
    DataSet currais(m_conn.get());
    currais.setSql(
        QStringLiteral("SELECT numero_curral, quantidade FROM curral WHERE id_lote = :ID_LOTE ORDER BY 1"));
    currais.setMaster(&master);
    int reopened = 0;
    currais.events().afterOpen = [&](DataSet&) { ++reopened; };
    master.open();
    currais.open();
    EXPECT_EQ(currais.recordCount(), 2);
    master.next();
    EXPECT_EQ(currais.recordCount(), 1);
    EXPECT_EQ(currais.value(QStringLiteral("numero_curral")).toInt(), 9);
    master.next();
    EXPECT_TRUE(currais.isEmpty());
    EXPECT_EQ(reopened, 3);

    // Editing the master without touching the key does not reload the detail.
    master.edit();
    master.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"x"));
    master.post();
    EXPECT_EQ(reopened, 3);
    // A new master record has no key yet: an empty detail.
    master.setRecNo(1);
    EXPECT_EQ(currais.recordCount(), 2);
    master.append();
    EXPECT_TRUE(currais.isEmpty());
    master.cancel();
    master.close();
    EXPECT_FALSE(currais.active());

    EXPECT_THROW(master.setMaster(&currais), DatabaseError); // circular
    {
        DataSet shortLived(m_conn.get());
        shortLived.setMaster(&currais);
    }
    currais.setMaster(nullptr);
    master.open(); // no detail left to notify, none dangling
    EXPECT_FALSE(currais.active());
}

TEST_F(DataSetTest, BlobModifiedMark) {
    DataSet& ds = *m_lotes;
    ds.open();
    ds.setRecNo(3);
    Field& foto = ds.fieldByName(QStringLiteral("foto"));
    EXPECT_FALSE(foto.modified());
    ds.edit();
    EXPECT_FALSE(foto.modified());
    foto.setValue(Value::blob(QByteArray("\x00", 1))); // the same bytes: still marked
    EXPECT_TRUE(foto.modified());
    foto.setModified(false);
    EXPECT_FALSE(foto.modified());
    foto.setValue(Value::blob(QByteArray("\x01", 1)));
    ds.post();
    EXPECT_FALSE(foto.modified());
    EXPECT_EQ(foto.value().toBlob(), QByteArray("\x01", 1));
    EXPECT_EQ(foto.oldValue().toBlob(), QByteArray("\x00", 1));
}

TEST_F(DataSetTest, HasPendingChanges) {
    struct Case {
        const char* name;
        std::function<void(DataSet&)> setup;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"closed", [](DataSet& d) { d.close(); }, false},
        {"browse", [](DataSet&) {}, false},
        {"edit, nothing typed", [](DataSet& d) { d.edit(); }, false},
        {"edit, same text typed again",
         [](DataSet& d) {
             d.edit();
             d.fieldByName(QStringLiteral("Peso Líquido")).setText(QStringLiteral("4500,5"));
         },
         false},
        {"edit, a field changed",
         [](DataSet& d) {
             d.edit();
             d.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"Boi"));
         },
         true},
        {"edit, a field cleared",
         [](DataSet& d) {
             d.edit();
             d.fieldByName(QStringLiteral("Peso Líquido")).clear();
         },
         true},
        {"edit, blob marked",
         [](DataSet& d) {
             d.edit();
             d.fieldByName(QStringLiteral("foto")).setModified(true);
         },
         true},
        {"edit, blob assigned without the mark",
         [](DataSet& d) {
             d.edit();
             d.fieldByName(QStringLiteral("foto")).setValue(Value::blob("x"));
             d.fieldByName(QStringLiteral("foto")).setModified(false);
         },
         false},
        {"insert, untouched", [](DataSet& d) { d.append(); }, false},
        {"insert, one field typed",
         [](DataSet& d) {
             d.append();
             d.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"novo"));
         },
         true},
        {"insert, text typed and erased",
         [](DataSet& d) {
             d.append();
             d.fieldByName(QStringLiteral("Descrição")).setText(QStringLiteral("a"));
             d.fieldByName(QStringLiteral("Descrição")).setText(QString());
         },
         false},
        {"insert into an empty set",
         [](DataSet& d) {
             d.close();
             d.editSql([](QStringList& l) { l.insert(7, QStringLiteral(" WHERE 1 = 0")); });
             d.open();
             d.append();
             d.fieldByName(QStringLiteral("id_lote")).setValue(1);
         },
         true},
        {"empty",
         [](DataSet& d) {
             d.close();
             d.editSql([](QStringList& l) { l.insert(7, QStringLiteral(" WHERE 1 = 0")); });
             d.open();
         },
         false},
    };
    EXPECT_FALSE(HasPendingChanges(nullptr));
    for (const Case& c : cases) {
        auto ds = makeLotes();
        ds->open();
        c.setup(*ds);
        EXPECT_EQ(HasPendingChanges(ds.get()), c.expected) << c.name;
    }
}

TEST_F(DataSetTest, FieldMetadataSurvivesReopeningAndFieldsStayValid) {
    DataSet& ds = *m_lotes;
    ds.open();
    Field& peso = ds.fieldByName(QStringLiteral("Peso Líquido"));
    peso.setDisplayFormat(QStringLiteral("#,##0.00"));
    peso.setDisplayLabel(QStringLiteral("Peso (kg)"));
    ds.fieldByName(QStringLiteral("id_lote")).setVisible(false);
    EXPECT_EQ(peso.displayText(), QStringLiteral("4.500,50"));
    ds.refresh();
    EXPECT_EQ(&ds.fieldByName(QStringLiteral("Peso Líquido")), &peso);
    // A new statement with other columns: fresh fields, the same metadata by name.
    ds.editSql([](QStringList& l) {
        l[4] = QStringLiteral("       data_abate");
        l.removeAt(5);
    });
    ds.open();
    EXPECT_EQ(ds.fieldCount(), 5);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("peso líquido")).displayLabel(), QStringLiteral("Peso (kg)"));
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("ID_LOTE")).visible());
}

TEST_F(DataSetTest, RefreshRefusesToDropPendingChanges) {
    DataSet& ds = *m_lotes;
    ds.open();
    ds.setRecNo(3);
    m_conn->execute(QStringLiteral("UPDATE lote SET descricao = 'de fora' WHERE id_lote = 3"));
    ds.refresh();
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(ds.value(QStringLiteral("Descrição")).toString(), QStringLiteral("de fora"));
    ds.edit();
    ds.fieldByName(QStringLiteral("Descrição")).setValue(Value(u"meu"));
    ds.post();
    EXPECT_THROW(ds.refresh(), DatabaseError);
    EXPECT_EQ(ds.value(QStringLiteral("Descrição")).toString(), QStringLiteral("meu"));
}

} // namespace

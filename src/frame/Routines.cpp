#include "frame/Routines.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "frame/DatabaseComponent.h"
#include "frame/Text.h"
#include "services/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QWidget>

namespace vorna {

namespace {
QString lines(std::initializer_list<const char16_t*> parts) {
    QStringList l;
    for (const char16_t* p : parts)
        l << QString::fromUtf16(p);
    return l.join(u'\n');
}

// The columns of VORNA.CONFIG_VORNA that the module reads.
const QStringList& systemParameterColumns() {
    static const QStringList k = {
        QStringLiteral("CALCULO_FATURAMENTO"),           QStringLiteral("CODIGO_PAIS_EMPRESA"),
        QStringLiteral("LAYOUT_ESCALA_ABATE"),           QStringLiteral("LAYOUT_TICKET_BALANCAO_RECEB"),
        QStringLiteral("LOTES_ABATE_MANUAL_RESERVADOS"), QStringLiteral("UTILIZA_ORDEM_RECEBIMENTO"),
        QStringLiteral("UTILIZA_RASTREABILIDADE"),       QStringLiteral("ARQUIVO_BALANCAO"),
        QStringLiteral("PERMITE_PECUARISTA_NULO_OC"),
    };
    return k;
}
} // namespace

double GetServerDateTime() {
    const db::QueryResult r = db::connection().query(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    if (r.empty()) throw db::DatabaseError(QStringLiteral("O servidor não informou a data e a hora"));
    return r.value(0, QStringLiteral("Data")).toDayNumber();
}

db::Value GetCurrentCompany() {
    const db::QueryResult r =
        db::connection().query(QStringLiteral("select VORNA.PKG_VORNA.Get_Empresa EMPRESA from dual"));
    const db::Value v = r.empty() ? db::Value() : r.value(0, QStringLiteral("EMPRESA"));
    return v.isNull() ? v : db::Value(int(v.toInt()));
}

QString GetCompanyName(double codigoEmpresa) {
    if (codigoEmpresa <= 0) return QStringLiteral("<Todas>");
    const db::QueryResult r = db::connection().query(
        QStringLiteral("select RAZAO_SOCIAL NOME from VORNA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"),
        db::Params{{QStringLiteral("empresa"), codigoEmpresa}});
    return r.empty() ? QString() : r.value(0, QStringLiteral("NOME")).toString().toUpper();
}

std::unique_ptr<QImage> GetCompanyLogo() {
    // Report layouts print without a logo rather than fail: every failure means "no logo".
    try {
        const db::QueryResult r =
            db::connection().query(lines({u"SELECT LOGOTIPO FROM VORNA_FIS.EMPRESA",
                                          u" WHERE CODIGO_EMPRESA = VORNA.PKG_VORNA.GET_EMPRESA"}));
        if (r.empty()) return nullptr;
        const db::Value v = r.value(0, QStringLiteral("LOGOTIPO"));
        if (v.isNull()) return nullptr;
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(v.toBlob())) return nullptr;
        return image;
    } catch (...) {
        return nullptr;
    }
}

QString GetDatabaseUser() {
    const db::QueryResult r = db::connection().query(QStringLiteral("select user \"USER\" from dual"));
    return r.empty() ? QString() : r.value(0, QStringLiteral("USER")).toString();
}

bool isSystemParameter(const QString& column) {
    return systemParameterColumns().contains(column.trimmed(), Qt::CaseInsensitive);
}

db::Value GetSystemParameter(const QString& column) {
    // The column name is spliced into the statement: only the module's own names pass.
    if (!isSystemParameter(column))
        throw db::ValidationError(QStringLiteral("Parâmetro do sistema desconhecido: %1").arg(column));
    const db::QueryResult r = db::connection().query(QStringLiteral("SELECT ") + column.trimmed() +
                                                     QStringLiteral(" FROM VORNA.CONFIG_VORNA"));
    return r.empty() ? db::Value() : r.rows[0][0];
}

db::Value LookupValue(const QString& table, const QString& column, const QString& keyColumn,
                      const QString& condition, const db::Value& keyValue) {
    QStringList sql;
    sql << QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") +
               keyColumn + QStringLiteral(" = :1");
    if (!condition.isEmpty()) sql << QStringLiteral("AND (") + condition + QStringLiteral(")");
    const db::QueryResult r =
        db::connection().query(sql.join(u'\n'), db::Params{{QStringLiteral("1"), keyValue.toString()}});
    return r.empty() ? db::Value() : r.rows[0][0];
}

double NextSequenceValue(const QString& name) {
    const QString sequence = name.trimmed();
    try {
        const db::QueryResult r = db::connection().query(QStringLiteral("SELECT ") + sequence +
                                                         QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        if (r.empty()) throw db::DatabaseError(QString());
        return r.value(0, QStringLiteral("SEQUENCIAL")).toDouble();
    } catch (const std::exception&) {
        throw db::DatabaseError(QStringLiteral("Sequence ") + sequence + QStringLiteral(" não existe!"));
    }
}

int GetEntityActive(double idEntidade) {
    const db::QueryResult r = db::connection().query(
        lines({u" select ativa ", u"   from vorna_ven.entidade ", u"  where id_entidade = :id_entidade "}),
        db::Params{{QStringLiteral("id_entidade"), idEntidade}});
    return r.empty() ? 0 : int(r.rows[0][0].toInt());
}

void SetControlsEditable(QWidget* container, bool enable) {
    if (!container) return;
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Composite editors keep their inner line edit as they are: they are switched as one.
        const bool composite = qobject_cast<QAbstractSpinBox*>(child) || qobject_cast<QComboBox*>(child) ||
                               qobject_cast<QAbstractItemView*>(child) || qobject_cast<QTextEdit*>(child) ||
                               qobject_cast<QPlainTextEdit*>(child) || qobject_cast<QLineEdit*>(child);
        if (!composite && !child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            SetControlsEditable(child, enable);
        if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            edit->setReadOnly(!enable);
        } else if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QAbstractSpinBox*>(child) ||
                   qobject_cast<QComboBox*>(child) || qobject_cast<QAbstractItemView*>(child) ||
                   qobject_cast<QTextEdit*>(child) || qobject_cast<QPlainTextEdit*>(child) ||
                   (qobject_cast<QGroupBox*>(child) && child->property("radioGroup").toBool())) {
            child->setEnabled(enable);
        }
    }
}

db::Value IfThenVariant(bool condition, const db::Value& whenTrue, const db::Value& whenFalse) {
    return condition ? whenTrue : whenFalse;
}

bool IsIntegrationResourceActive(const QString& apiName, const QString& resourceName) {
    const db::QueryResult r = db::connection().query(
        lines({u"SELECT 1", u"  FROM vorna_mat.integracao_api ia", u"  JOIN vorna_mat.integracao_recurso ir",
               u"    ON ir.id_integracao_api = ia.id_integracao_api",
               u" WHERE upper(ir.nome_recurso) = upper(:NomeRecurso)",
               u"   AND upper(ia.nome) LIKE '%' || upper(:nomeApi) || '%'", u"   AND ia.url IS NOT NULL"}),
        db::Params{{QStringLiteral("NomeRecurso"), resourceName}, {QStringLiteral("nomeApi"), apiName}});
    return !r.empty();
}

bool IsProtheusIntegrationActive() {
    const db::QueryResult r = db::connection().query(
        lines({u" SELECT 1 ", u"   FROM VORNA_MAT.INTEGRACAO_API I ",
               u"  WHERE UPPER(I.NOME) LIKE '%PROTHEUS%'  ", u"    AND I.URL IS NOT NULL "}));
    return !r.empty();
}

QString protheusResourceName(TRecursoIntegracaoProtheus resource) {
    static const char* const kNames[] = {
        "riGRUPO",
        "riFAMILIA",
        "riPRODUTO",
        "riRECEBIMENTOANIMAIS",
        "riACERTOPECUARISTA",
        "riABATE",
        "riQUARTEIO",
        "riDESOSSA",
        "riRECLASSIFICACAO",
        "riREPROCESSO",
        "riINVENTARIO",
        "riROMANEIOEXPEDICAO",
        "riDEVOLUCAOFISICA",
        "riRECEPCAOPRODUTO",
    };
    const int i = int(resource);
    if (i < 0 || i >= int(std::size(kNames))) return {};
    return QString::fromLatin1(kNames[i]).mid(2);
}

bool NotifyProtheusIntegration(TRecursoIntegracaoProtheus resource, const QString& key, int operation,
                               const QString& extra) {
    const QString resourceName = protheusResourceName(resource);
    db::Connection& c = db::connection();
    const db::QueryResult r =
        c.query(lines({u" SELECT IR.STORED_PROCEDURE ",
                       u"   FROM VORNA_MAT.INTEGRACAO_RECURSO IR, VORNA_MAT.INTEGRACAO_API IA ",
                       u"  WHERE IR.NOME_RECURSO = :NOME_RECURSO ",
                       u"    AND IR.ID_INTEGRACAO_API = IA.ID_INTEGRACAO_API ",
                       u"    AND UPPER(IA.NOME) LIKE '%PROTHEUS%' ", u"    AND IA.URL IS NOT NULL "}),
                db::Params{{QStringLiteral("NOME_RECURSO"), resourceName}});
    if (r.empty()) {
        dialogs().message(
            QStringLiteral("Recurso (") + resourceName +
                QStringLiteral(") não lozalizado no Console de Integração. Por favor verifique."),
            Dialogs::Icon::Information, Dialogs::Ok);
        return false;
    }
    const QString procedure = r.rows[0][0].toString().trimmed();
    static const QString kLetters = QStringLiteral("IUD");
    const QString letter = operation >= 0 && operation < 3 ? QString(kLetters[operation]) : QString();
    try {
        // The procedure's name comes from the registry and is the only part of the block that
        // is not a bind: it must be a plain (qualified) name.
        static const QRegularExpression kName(
            QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*(\\.[A-Za-z][A-Za-z0-9_$#]*){0,2}$"));
        if (!kName.match(procedure).hasMatch())
            throw db::ValidationError(
                QStringLiteral("Procedimento de integração inválido: %1").arg(procedure));
        QString args = QStringLiteral(":CHAVE, :OPERACAO");
        db::Params params{{QStringLiteral("CHAVE"), key}, {QStringLiteral("OPERACAO"), letter}};
        if (resource == riRECLASSIFICACAO) {
            args += QStringLiteral(", :EXTRA");
            params.set(QStringLiteral("EXTRA"), extra);
        }
        c.execute(QStringLiteral(" BEGIN \n   ") + procedure + u'(' + args + QStringLiteral(");\nEND;"),
                  params);
        return true;
    } catch (const db::Error& e) {
        dialogs().message(e.message(), Dialogs::Icon::Information, Dialogs::Ok);
        return false;
    } catch (const std::exception& e) {
        dialogs().message(QString::fromUtf8(e.what()), Dialogs::Icon::Information, Dialogs::Ok);
        return false;
    }
}

} // namespace vorna

#include "db/DataSet.h"
#include "db/PendingChanges.h"

namespace vorna {

bool HasPendingChanges(const db::DataSet* query) {
    return db::HasPendingChanges(query);
}

bool UsesQuorvaneApi(const db::DataSet& query) {
    return query.value(QStringLiteral("utiliza_integ_api_quorvane")).toInt() == 1;
}

int GetIntegrationMode(const db::DataSet& query) {
    return int(query.value(QStringLiteral("modo_operacao_integracao")).toInt());
}

} // namespace vorna

#include "receiving/ReceivingChildWindows.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "framework/SqlClauses.h"
#include "receiving/RecebimentoGadoDetalheSql.h"

#include <QHash>

namespace receiving {

namespace {

struct Entry {
    ChildWindowFactory factory;
    bool standIn = false;
};

QHash<QString, Entry>& registry() {
    // Built on first use, so a registration run from another file's static initialiser already
    // finds the table.
    static QHash<QString, Entry> r;
    return r;
}

void ensureStandIns() {
    static bool done = false;
    if (done) return;
    done = true;
    registerStandInChildWindows();
}

} // namespace

void registerChildWindow(const QString& className, ChildWindowFactory factory) {
    registry().insert(className, Entry{std::move(factory), false});
}

void registerStandInChildWindow(const QString& className, ChildWindowFactory factory) {
    auto it = registry().find(className);
    if (it != registry().end() && !it->standIn) return;
    registry().insert(className, Entry{std::move(factory), true});
}

bool isStandInChildWindow(const QString& className) {
    ensureStandIns();
    const auto it = registry().constFind(className);
    return it != registry().constEnd() && it->standIn;
}

std::unique_ptr<QObject> createChildWindow(const QString& className, QWidget* owner) {
    ensureStandIns();
    const auto it = registry().constFind(className);
    if (it == registry().constEnd() || !it->factory)
        throw db::Error(QStringLiteral("A janela %1 não está disponível neste módulo.").arg(className));
    // The pointer owns the child even where the factory also makes `owner` its Qt parent, so the
    // child must be released before `owner` is destroyed.
    std::unique_ptr<QObject> child(it->factory(owner));
    if (!child) throw db::Error(QStringLiteral("A janela %1 não pôde ser criada.").arg(className));
    return child;
}

db::Value UltimaConferenciaAssinatura(double id_ordem_compra_gado) {
    db::Params p;
    p.set(QStringLiteral("ID_ORDEM_COMPRA_GADO"), id_ordem_compra_gado);
    const db::QueryResult r =
        db::connection().query(sql::detalhe::UltimaConferenciaAssinatura().join(u'\n'), p);
    return r.empty() ? db::Value() : r.rows[0][0];
}

} // namespace receiving

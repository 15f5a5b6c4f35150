#include "frame/TDataModule_Library.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>

namespace vorna {

namespace {
QPointer<TDataModule_Library>& moduleSlot() {
    static QPointer<TDataModule_Library> s;
    return s;
}

double numberOr(const QString& text, double fallback) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : fallback;
}
} // namespace

TDataModule_Library* DataModule_Library() {
    return moduleSlot();
}

void setDataModule_Library(TDataModule_Library* module) {
    moduleSlot() = module;
}

void GridStyle::applyTo(QAbstractItemView* view) const {
    if (!view) return;
    QFont f(fontFamily, fontPointSize);
    view->setFont(f);
    view->setAlternatingRowColors(true);
    view->setStyleSheet(
        QStringLiteral("QAbstractItemView { background: %1; alternate-background-color: %2; color: %3;"
                       " selection-background-color: %4; selection-color: %5; }"
                       " QHeaderView::section { background: %6; }")
            .arg(oddRow.name(), evenRow.name(), contentText.name(), selection.name(), selectionText.name(),
                 header.name()));
}

TDataModule_Library::TDataModule_Library(QObject* parent) : QObject(parent), Database1(this) {
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1.setObjectName(QStringLiteral("Database1"));
    Database1.setDatabaseName(QStringLiteral("Data_Base"));
    siLangDispatcher_Main.setObjectName(QStringLiteral("siLangDispatcher_Main"));
    TranslationDispatcher::setCurrent(&siLangDispatcher_Main);
    connect(&Database1, &DatabaseComponent::afterConnect, this, [this] { Database1AfterConnect(); });
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    if (QCoreApplication::instance()) QCoreApplication::removeTranslator(&cxLocalizer);
    if (TranslationDispatcher::current() == &siLangDispatcher_Main)
        TranslationDispatcher::setCurrent(nullptr);
}

QString TDataModule_Library::localizerFile() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate() {
    const QString file = localizerFile();
    if (!QFileInfo::exists(file)) return;
    if (cxLocalizer.loadFile(file, 1) && QCoreApplication::instance())
        QCoreApplication::installTranslator(&cxLocalizer);
}

TDataModule_Library::RoleSettings TDataModule_Library::roleSettings() {
    QSettings ini(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vornapec.ini")),
                  QSettings::IniFormat);
    RoleSettings s;
    s.role = ini.value(QStringLiteral("Database/Role"), QStringLiteral("VORNA_USER")).toString();
    s.password = ini.value(QStringLiteral("Database/RolePassword")).toString();
    return s;
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    db::connection().execute(QStringLiteral("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;"),
                             db::Params{{QStringLiteral("empresa"), codigo_empresa}});
}

void TDataModule_Library::Database1AfterConnect() {
    db::Connection& c = Database1.connection();
    // The application role is an installation setting. The embedded plant database has no
    // roles: an installation without a role password skips the step.
    const RoleSettings role = roleSettings();
    if (!role.role.isEmpty() && !role.password.isEmpty()) {
        static const QRegularExpression kIdentifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
        if (!kIdentifier.match(role.role).hasMatch() || role.password.contains(u'"'))
            throw db::ValidationError(
                QStringLiteral("Papel do banco de dados mal configurado em vornapec.ini"));
        // Oracle takes neither the role nor its password as a bind: both are checked above
        // and the password goes in as a quoted identifier.
        c.execute(QStringLiteral("SET ROLE %1 IDENTIFIED BY \"%2\"").arg(role.role, role.password));
    }
    c.execute(QStringLiteral("BEGIN VORNA.SET_NLS_PARAMETERS; END;"));
    c.execute(QStringLiteral("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;"),
              db::Params{{QStringLiteral("empresa"),
                          numberOr(Database1.param(QStringLiteral("DEFAULT COMPANY")), 1.0)}});
}

} // namespace vorna

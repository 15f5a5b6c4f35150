#include "frame/Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTextStream>

namespace vorna {

namespace {
QPointer<TranslationDispatcher>& currentSlot() {
    static QPointer<TranslationDispatcher> s;
    return s;
}
} // namespace

void TranslationDispatcher::setActiveLanguage(int language) {
    if (language < 1 || language > 3) language = 1;
    if (language == m_active) return;
    m_active = language;
    emit languageChanged(language);
}

TranslationDispatcher* TranslationDispatcher::current() {
    return currentSlot();
}

void TranslationDispatcher::setCurrent(TranslationDispatcher* dispatcher) {
    currentSlot() = dispatcher;
}

TranslationTable::TranslationTable(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries)
        m_texts.insert(QString::fromLatin1(e.key), {QString::fromUtf16(e.portuguese),
                                                    e.spanish ? QString::fromUtf16(e.spanish) : QString(),
                                                    e.english ? QString::fromUtf16(e.english) : QString()});
}

QString TranslationTable::text(const QString& key, int language) const {
    const auto it = m_texts.constFind(key);
    if (it == m_texts.constEnd()) return {};
    if (language < 1 || language > 3) language = 1;
    const QString& t = (*it)[size_t(language - 1)];
    return t.isEmpty() ? (*it)[0] : t;
}

QString TranslationTable::text(const QString& key) const {
    const TranslationDispatcher* d = TranslationDispatcher::current();
    return text(key, d ? d->activeLanguage() : 1);
}

bool IniLocalizer::loadFile(const QString& path, int languageIndex) {
    m_texts.clear();
    m_fileName.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    // Read by hand: QSettings would take the keys (Qt's source texts, with spaces, '&' and
    // '/') as paths and escape them.
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int section = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            ++section;
            continue;
        }
        if (section != languageIndex) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        m_texts.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    if (m_texts.isEmpty()) return false;
    m_fileName = path;
    return true;
}

QString IniLocalizer::translate(const char*, const char* sourceText, const char*, int) const {
    if (!sourceText) return {};
    return m_texts.value(QString::fromUtf8(sourceText));
}

QtTexts::QtTexts(TranslationDispatcher& dispatcher, QObject* parent) : QTranslator(parent) {
    setObjectName(QStringLiteral("QtTexts"));
    load(dispatcher.activeLanguage());
    connect(&dispatcher, &TranslationDispatcher::languageChanged, this, [this](int language) {
        load(language);
        // Installed translators are asked at every lookup; windows re-read their texts on
        // the change event, as on an installation.
        if (QCoreApplication::instance())
            QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
    });
    if (QCoreApplication::instance()) m_installed = QCoreApplication::installTranslator(this);
}

QtTexts::~QtTexts() {
    if (m_installed && QCoreApplication::instance()) QCoreApplication::removeTranslator(this);
}

QString QtTexts::fileFor(int language) {
    switch (language) {
    case 2:
        return QStringLiteral("qtbase_es");
    case 3:
        return {};
    default:
        return QStringLiteral("qtbase_pt_BR");
    }
}

QStringList QtTexts::folders() {
    QStringList list;
    if (QCoreApplication::instance())
        list << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    list << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return list;
}

void QtTexts::load(int language) {
    m_language = language;
    m_file.clear();
    m_texts.reset();
    const QString name = fileFor(language);
    if (name.isEmpty()) return;
    for (const QString& folder : folders()) {
        const QString path = QDir(folder).filePath(name + QStringLiteral(".qm"));
        auto texts = std::make_unique<QTranslator>();
        if (QFileInfo::exists(path) && texts->load(path)) {
            m_texts = std::move(texts);
            m_file = path;
            return;
        }
    }
}

QString QtTexts::translate(const char* context, const char* sourceText, const char* disambiguation,
                           int n) const {
    // What Qt's Portuguese file leaves in English although the plant's keyboards say otherwise.
    if (m_language == 1 && context && sourceText && qstrcmp(context, "QShortcut") == 0 &&
        qstrcmp(sourceText, "Return") == 0)
        return QStringLiteral("Enter");
    return m_texts ? m_texts->translate(context, sourceText, disambiguation, n) : QString();
}

} // namespace vorna

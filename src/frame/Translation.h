#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <array>
#include <initializer_list>
#include <memory>

namespace vorna {

// The language dispatcher of the module (`siLangDispatcher_Main`): 1 Portuguese,
// 2 Spanish, 3 English. Every window's translation table follows it.
class TranslationDispatcher : public QObject {
    Q_OBJECT
public:
    explicit TranslationDispatcher(QObject* parent = nullptr) : QObject(parent) {}

    static QStringList languages() {
        return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
    }
    int activeLanguage() const { return m_active; }
    // A number outside 1..3 falls back to Portuguese.
    void setActiveLanguage(int language);

    // The dispatcher of the running module (null before start-up and after LibExit).
    static TranslationDispatcher* current();
    static void setCurrent(TranslationDispatcher* dispatcher);

signals:
    void languageChanged(int language);

private:
    int m_active = 1;
};

// The translated texts of one window, by key ("IDS_0", "IDS_1" ...), in the three languages.
// A text missing in a language falls back to Portuguese.
class TranslationTable {
public:
    struct Entry {
        const char* key;
        const char16_t* portuguese;
        const char16_t* spanish;
        const char16_t* english;
    };
    TranslationTable(std::initializer_list<Entry> entries);

    QString text(const QString& key, int language) const;
    // In the dispatcher's active language.
    QString text(const QString& key) const;
    QString operator()(const QString& key) const { return text(key); }
    bool contains(const QString& key) const { return m_texts.contains(key); }

private:
    QHash<QString, std::array<QString, 3>> m_texts;
};

// Qt's own dialog texts (button captions of message boxes, the print dialog ...) from an ini
// file of the installation: sections per language, each line "source text=translation".
class IniLocalizer : public QTranslator {
    Q_OBJECT
public:
    explicit IniLocalizer(QObject* parent = nullptr) : QTranslator(parent) {}
    // Loads the language at `languageIndex` (1 = the first section of the file). False when
    // the file or the section is missing.
    bool loadFile(const QString& path, int languageIndex);
    bool isEmpty() const override { return m_texts.isEmpty(); }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    QHash<QString, QString> m_texts;
};

// Qt's own texts (buttons of message boxes, the print and file dialogs, short cut names) in
// the module's language, from the Qt translations of the system ("qtbase_pt_BR.qm" and
// "qtbase_es.qm" of Debian's qt6-translations-l10n). Installed in the application for as
// long as it lives; follows the dispatcher's language (English needs no file).
class QtTexts : public QTranslator {
    Q_OBJECT
public:
    explicit QtTexts(TranslationDispatcher& dispatcher, QObject* parent = nullptr);
    ~QtTexts() override;

    // The Qt translation file name of a language ("qtbase_pt_BR"); empty for English.
    static QString fileFor(int language);
    // The folders searched, in order: "translations" beside the host's executable, then Qt's.
    static QStringList folders();
    // The file loaded for the present language; empty when none.
    QString loadedFile() const { return m_file; }

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;

private:
    void load(int language);

    std::unique_ptr<QTranslator> m_texts;
    QString m_file;
    int m_language = 1;
    bool m_installed = false;
};

} // namespace vorna

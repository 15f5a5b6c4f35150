#pragma once

#include "frame/DatabaseComponent.h"
#include "frame/Translation.h"

#include <QColor>
#include <QObject>
#include <QString>

class QAbstractItemView;

namespace vorna {

// The palette of the grid style sheets `Default` (table views) and `Default2` (banded
// views): every grid of the module looks the same.
struct GridStyle {
    QColor content = Qt::white;
    QColor contentText = Qt::black;
    QString fontFamily = QStringLiteral("Verdana");
    int fontPointSize = 8;
    QColor evenRow = QColor(0xF1, 0xF0, 0xED);
    QColor oddRow = Qt::white;
    QColor footer = QColor(0xD4, 0xD0, 0xC8);
    QColor groupRow = Qt::gray;
    QColor groupRowText = QColor(0xD4, 0xD0, 0xC8);
    QColor groupByBox = QColor(0x3A, 0x6E, 0xA5);
    QColor groupByBoxText = Qt::white;
    QColor header = QColor(0xDE, 0xDE, 0xBC);
    QColor indicator = QColor(0xD4, 0xD0, 0xC8);
    QColor preview = Qt::white;
    QColor previewText = QColor(0x0A, 0x24, 0x6A);
    QColor selection = QColor(0x0A, 0x24, 0x6A);
    QColor selectionText = Qt::white;

    static GridStyle defaultSheet() { return {}; }
    // Styles 12 to 23: the same palette in 10-point Tahoma.
    static GridStyle tahomaSheet() {
        GridStyle s;
        s.fontFamily = QStringLiteral("Tahoma");
        s.fontPointSize = 10;
        return s;
    }
    void applyTo(QAbstractItemView* view) const;
};

// The module's data module: the database component under the alias "Data_Base", the
// language dispatcher, the localizer of Qt's own texts and the grid styles. One instance,
// from start-up to LibExit.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* parent = nullptr);
    ~TDataModule_Library() override;

    TranslationDispatcher siLangDispatcher_Main;
    // Before cxLocalizer: the installation's own texts, installed later, are asked first.
    QtTexts qtTexts{siLangDispatcher_Main};
    DatabaseComponent Database1;
    IniLocalizer cxLocalizer;
    GridStyle Main_StyleRepository_Default = GridStyle::defaultSheet();
    GridStyle Main_StyleRepository_Default2 = GridStyle::defaultSheet();

    // Sets the company under which the server packages of the session work.
    void SetEmpresa(double codigo_empresa);

    // The file of Qt's own dialog texts, beside the host's executable.
    static QString localizerFile();

    // The installation settings of the database role (see Database1AfterConnect); read from
    // the "vornapec.ini" beside the host's executable, group [Database].
    struct RoleSettings {
        QString role;
        QString password;
    };
    static RoleSettings roleSettings();

private:
    void DataModuleCreate();
    void Database1AfterConnect();
};

// The running module's data module (null before start-up and after LibExit).
TDataModule_Library* DataModule_Library();
void setDataModule_Library(TDataModule_Library* module);

} // namespace vorna

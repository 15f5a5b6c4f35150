// Runs once per screen of the plant's stations (see CMakeLists.txt): 1024 x 768, 1280 x 800,
// and 1280 x 800 at 120 DPI (a 1024 x 640 screen for the windows).
#include "framework/DBGrid.h"
#include "framework/TF_DetailGrid5.h"
#include "framework/TF_EntryGrid5.h"
#include "framework/TF_Single_Form5.h"
#include "support/TempPlant.h"

#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace framework;
using namespace Qt::Literals::StringLiterals;

namespace {

class ScreenFit : public vorna::test::TempPlant {
protected:
    ScreenFit() : TempPlant({.windows = true, .animals = true}) {}
    QRect area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    void show(QWidget& w) {
        w.show();
        QCoreApplication::processEvents();
    }
    // The window with its frame lies on the screen.
    void expectOnScreen(const QWidget& w) {
        EXPECT_TRUE(area().contains(w.frameGeometry()))
            << "window " << w.frameGeometry().width() << "x" << w.frameGeometry().height() << "+"
            << w.frameGeometry().x() << "+" << w.frameGeometry().y() << ", screen " << area().width() << "x"
            << area().height();
    }
};

} // namespace

TEST_F(ScreenFit, TheScreenIsTheOneAsked) {
    // A guard on the run's own set-up: the platform really gives the screen of its
    // configuration (in points: pixels over the pixel ratio).
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const qsizetype at = platform.indexOf(u"configfile="_s);
    ASSERT_GE(at, 0) << "run through ctest, which names the screen";
    QFile file(platform.mid(at + 11));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject screen = QJsonDocument::fromJson(file.readAll())[u"screens"_s][0].toObject();
    const double dpr = screen[u"dpr"_s].toDouble(1.0);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(),
              QSize(qRound(screen[u"width"_s].toInt() / dpr), qRound(screen[u"height"_s].toInt() / dpr)));
}

TEST_F(ScreenFit, AListWiderThanTheScreenFitsAndItsLastColumnScrollsIntoView) {
    TF_EntryGrid5 list;
    list.setWindowTitle(u"Animais"_s);
    list.MainTable->setSql(vorna::test::animalsSql());
    auto* grid = new DBGrid(&list);
    grid->setDataSet(list.MainTable);
    grid->scaleWidthsToFont(true);
    // The receiving list's widths: about 1280 pixels on a station's fonts.
    for (const auto& [field, width] : {std::pair{u"Código"_s, 260},
                                       {u"Nome"_s, 320},
                                       {u"Peso"_s, 180},
                                       {u"Entrada"_s, 150},
                                       {u"Grupo"_s, 120}})
        grid->addColumn(field, field, width);
    list.mainLayout()->addWidget(grid, 1);
    list.Grid = grid;
    for (int id = 10; id < 160; ++id)
        addAnimal(id, u"Lote", 400 + id, QDate(2024, 3, 1), 3);
    list.resize(1280, 640);
    show(list);
    ASSERT_EQ(list.MainTable->recordCount(), 155);
    expectOnScreen(list);

    // The last column is reached with the scroll bar, whole, beside the vertical bar.
    QScrollBar* bar = grid->horizontalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const int last = grid->sectionOf(u"Grupo"_s);
    const int right = grid->columnViewportPosition(last) + grid->columnWidth(last);
    EXPECT_GE(grid->columnViewportPosition(last), 0);
    EXPECT_LE(right, grid->viewport()->width());
    EXPECT_LE(grid->mapTo(&list, QPoint(grid->width(), 0)).x(), list.width());
}

TEST_F(ScreenFit, TallDetailAndSmallWindowsStayOnTheScreen) {
    TF_DetailGrid5 detail;
    detail.resize(900, 1100);
    show(detail);
    expectOnScreen(detail);
    EXPECT_LE(detail.height(), area().height());

    TF_Single_Form5 single;
    single.resize(2000, 500);
    show(single);
    expectOnScreen(single);

    // A window that fits keeps its size.
    TF_Single_Form5 small;
    small.resize(500, 300);
    show(small);
    EXPECT_EQ(small.size(), QSize(500, 300));
    expectOnScreen(small);
}

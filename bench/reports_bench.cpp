// Report pages as the preview and the PDF get them, for a listing of 40 rows by 8 columns a
// page (some values too long for their column, a title on two lines):
//   report_fit : one page painted by the renderer (every text measured on paper, cut or
//                broken to its box, narrowed to it on the device), against the same texts
//                drawn straight with QPainter::drawText and no fitting;
// plus pages per second for the preview at 100 % and for a 30-page PDF. Ratios are of CPU
// time. Ends by printing "RATIO <name> <value>" lines.
#include "reports/PageModel.h"
#include "reports/PageRenderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr double kDpi = 96.0;

reports::Document listing(int pages) {
    reports::Document doc;
    doc.title = QStringLiteral("Listagem Recebimento do Gado");
    doc.landscape = true;
    const double widths[] = {19, 14.5, 34, 74, 39, 18.5, 19.3, 14};
    for (int p = 0; p < pages; ++p) {
        reports::Page& page = doc.newPage();
        page.text(QRectF(34, 12, 200, 8), doc.title, 14, true);
        double x = 10;
        for (double w : widths) {
            page.text(QRectF(x, 24, w, 7), QStringLiteral("Qtde Recebida"), 7, true, Qt::AlignRight).wrap =
                true;
            x += w + 2.6;
        }
        for (int row = 0; row < 40; ++row) {
            x = 10;
            const double top = 32 + row * 4.2;
            const QString texts[] = {QString::number(p * 40 + row + 1),
                                     QStringLiteral("11/12/2026"),
                                     QStringLiteral("Ricardo Almeida Santos"),
                                     QStringLiteral("Agropecuária Três Irmãos Ltda"),
                                     QStringLiteral("Animais de pasto; descarregar no curral 4"),
                                     QStringLiteral("42"),
                                     QStringLiteral("42"),
                                     QStringLiteral("2")};
            for (int c = 0; c < 8; ++c) {
                page.text(QRectF(x, top, widths[c], 4.2), texts[c], 7, false,
                          c == 0 || c >= 5 ? Qt::AlignRight : Qt::AlignLeft);
                x += widths[c] + 2.6;
            }
        }
    }
    return doc;
}

const reports::Document& onePage() {
    static const reports::Document doc = listing(1);
    return doc;
}

void BM_PreviewPage(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(reports::renderPageImage(onePage(), 0, kDpi));
}

// The same texts, drawn as they come: what painting costs without keeping them in place.
void BM_PlainPage(benchmark::State& state) {
    const QSizeF mm = onePage().orientedSizeMm();
    const double px = kDpi / 25.4;
    for (auto _ : state) {
        QImage img(qRound(mm.width() * px), qRound(mm.height() * px), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing);
        for (const auto& item : onePage().pages[0].items) {
            const auto* t = std::get_if<reports::TextItem>(&item);
            if (!t) continue;
            QFont f(t->fontFamily);
            f.setPointSizeF(t->pointSize);
            f.setBold(t->bold);
            p.setFont(f);
            const QRectF r(t->rect.left() * px, t->rect.top() * px, t->rect.width() * px,
                           t->rect.height() * px);
            p.drawText(r, int(t->alignment) | Qt::TextDontClip, t->text);
        }
        p.end();
        benchmark::DoNotOptimize(img);
    }
}

void BM_Pdf30Pages(benchmark::State& state) {
    const reports::Document doc = listing(30);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listagem.pdf"));
    for (auto _ : state)
        reports::writePdf(doc, path);
    state.counters["pages_per_s"] =
        benchmark::Counter(30.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PreviewPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Pdf30Pages)->Unit(benchmark::kMillisecond)->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    // Fonts need the platform: offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto n = reporter.times.find("BM_PreviewPage/min_time:1.000");
    const auto d = reporter.times.find("BM_PlainPage/min_time:1.000");
    if (n != reporter.times.end() && d != reporter.times.end() && d->second > 0)
        std::printf("RATIO report_fit %.3f\n", n->second / d->second);
    benchmark::Shutdown();
    return 0;
}

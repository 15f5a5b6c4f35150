#include "schedule/EscalaAbateRelatorios.h"

#include "db/DisplayFormat.h"
#include "db/Errors.h"
#include "reports/BandedReport.h"
#include "schedule/EscalaAbateRelatoriosSql.h"

#include <map>

namespace schedule::relatorios {

Escolha escolhe(const QString& layout, bool previsao, bool imprimeProcedencia) {
    const QString prev = QStringLiteral("Q_EscalaAbate_Prev");
    if (layout == QLatin1String("A") || layout == QLatin1String("F")) {
        if (previsao) return {prev, QString::fromLatin1(imprimeProcedencia ? kReport2 : kRelEscalaAbatePrev)};
        if (layout == QLatin1String("F"))
            return {QStringLiteral("Q_EscalaAbateLayout_F"), QString::fromLatin1(kRelatorioLayoutF)};
        return {QStringLiteral("Q_EscalaAbate_Rec"),
                QString::fromLatin1(imprimeProcedencia ? kReport1 : kRelatorioEscalaAbate)};
    }
    if (layout == QLatin1String("B"))
        return previsao ? Escolha{prev, QString::fromLatin1(kRelEscalaAbatePrev)}
                        : Escolha{QStringLiteral("Q_EscAbate_LB"), QString::fromLatin1(kRelEscAbateLB)};
    if (layout == QLatin1String("C"))
        return previsao
                   ? Escolha{QStringLiteral("Q_EscalaAbate_PrevC"), QString::fromLatin1(kRelEscalaAbatePrevC)}
                   : Escolha{QStringLiteral("Q_EscAbate_LC"), QString::fromLatin1(kRelEscAbateLC)};
    if (layout == QLatin1String("D"))
        return previsao
                   ? Escolha{QStringLiteral("Q_EscalaAbate_Prev_D"),
                             QString::fromLatin1(kRelEscalaAbatePrevD)}
                   : Escolha{QStringLiteral("Q_EscalaAbate_D"), QString::fromLatin1(kRelatorioEscalaAbateD)};
    if (layout == QLatin1String("E"))
        return previsao
                   ? Escolha{QStringLiteral("Q_EscalaAbate_PrevC"), QString::fromLatin1(kRelEscalaAbatePrevC)}
                   : Escolha{QStringLiteral("Q_EscAbate_LE"), QString::fromLatin1(kRelEscAbateLE)};
    return {};
}

QString dataSetSql(const QString& dataSet) {
    static const std::map<QString, QString (*)()> statements{
        {QStringLiteral("Q_EscalaAbate_Prev"), &sql::Q_EscalaAbate_Prev},
        {QStringLiteral("Q_EscalaAbate_PrevC"), &sql::Q_EscalaAbate_PrevC},
        {QStringLiteral("Q_EscalaAbate_Prev_D"), &sql::Q_EscalaAbate_Prev_D},
        {QStringLiteral("Q_EscalaAbate_Rec"), &sql::Q_EscalaAbate_Rec},
        {QStringLiteral("Q_EscAbate_LB"), &sql::Q_EscAbate_LB},
        {QStringLiteral("Q_EscAbate_LC"), &sql::Q_EscAbate_LC},
        {QStringLiteral("Q_EscAbate_LE"), &sql::Q_EscAbate_LE},
        {QStringLiteral("Q_EscalaAbate_D"), &sql::Q_EscalaAbate_D},
        {QStringLiteral("Q_EscalaAbateLayout_F"), &sql::Q_EscalaAbateLayout_F},
    };
    const auto it = statements.find(dataSet);
    return it == statements.end() ? QString() : it->second();
}

namespace {

constexpr double kFont = 7.5;
constexpr double kRow = 5.0;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

using Value = std::function<QString(const db::DataSet&)>;

// One column of a listing: its caption, width in millimetres and what a row shows in it.
struct Col {
    QString caption;
    double width;
    Value value;
    Qt::Alignment alignment = kLeft;
};

QString fieldText(const db::DataSet& d, const QString& field) {
    const db::Field* f = d.findField(field);
    if (!f || f->isNull()) return {};
    return f->asString().simplified();
}

double fieldNumber(const db::DataSet& d, const QString& field) {
    const db::Field* f = d.findField(field);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

QString inteiro(double v) {
    return db::formatNumber(v, QStringLiteral("#,##0"));
}

QString moeda(double v) {
    return db::formatNumber(v, QStringLiteral("#,##0.00"));
}

Col texto(const QString& caption, double width, const QString& field) {
    return {caption, width, [field](const db::DataSet& d) { return fieldText(d, field); }, kLeft};
}

Col numero(const QString& caption, double width, const QString& field) {
    return {caption, width, [field](const db::DataSet& d) { return inteiro(fieldNumber(d, field)); }, kRight};
}

Col valor(const QString& caption, double width, const QString& field) {
    return {caption, width, [field](const db::DataSet& d) { return moeda(fieldNumber(d, field)); }, kRight};
}

Col vazia(const QString& caption, double width) {
    return {caption, width, [](const db::DataSet&) { return QString(); }, kCentre};
}

// A total of the summary: the sum over the rows of one or more fields.
struct Total {
    QString label;
    QStringList fields;
    bool money = false;
};

// The sums the summary prints, read once over the data set before the report runs.
std::map<QString, double> somas(db::DataSet& d, const std::vector<Total>& totals) {
    std::map<QString, double> out;
    for (const Total& t : totals)
        for (const QString& f : t.fields)
            out[f] = 0.0;
    if (!d.active() || d.isEmpty()) return out;
    for (d.first(); !d.eof(); d.next())
        for (auto& [field, sum] : out)
            sum += fieldNumber(d, field);
    return out;
}

double totalOf(const std::map<QString, double>& sums, const Total& t) {
    double v = 0;
    for (const QString& f : t.fields) {
        const auto it = sums.find(f);
        if (it != sums.end()) v += it->second;
    }
    return v;
}

// Walks the data set from its first row.
std::function<bool()> rowsOf(db::DataSet& d) {
    auto started = std::make_shared<bool>(false);
    return [&d, started]() {
        if (!d.active() || d.isEmpty()) return false;
        if (!*started) {
            *started = true;
            d.first();
        } else {
            d.next();
        }
        return !d.eof();
    };
}

struct Textos {
    QString impresso;
    QString pagina;
    QString rodape;
};

Textos textosPortugues() {
    return {QStringLiteral("Impresso em: "), QStringLiteral("Página %1 de %2"),
            QStringLiteral("VORNA Pecuária - Escala de Abate")};
}

Textos textosEspanhol() {
    return {QStringLiteral("Impreso el: "), QStringLiteral("Página %1 de %2"),
            QStringLiteral("VORNA Pecuária - Escala de Faena")};
}

reports::Band rodape(const Textos& t) {
    return {6.0,
            [t](reports::BandCanvas& c) {
                c.line(0, 1.0, c.width(), 1.0);
                c.text(0, 1.5, c.width() / 2, 4, t.rodape, 7);
                c.text(c.width() / 2, 1.5, c.width() / 2, 4, t.pagina.arg(c.pageNo).arg(c.pageCount), 7,
                       false, kRight);
            },
            {}};
}

reports::Band captions(const std::vector<Col>& cols) {
    return {6.0,
            [cols](reports::BandCanvas& c) {
                double x = 0;
                for (const Col& col : cols) {
                    c.text(x + 0.5, 0, col.width - 1.0, 5.5, col.caption, kFont, true, col.alignment,
                           reports::BandCanvas::Fit::Shrink);
                    x += col.width;
                }
                c.line(0, 5.8, c.width(), 5.8);
            },
            {}};
}

reports::Band detailOf(const std::vector<Col>& cols, db::DataSet& d) {
    return {kRow,
            [cols, &d](reports::BandCanvas& c) {
                double x = 0;
                for (const Col& col : cols) {
                    c.text(x + 0.5, 0, col.width - 1.0, kRow, col.value(d), kFont, false, col.alignment);
                    x += col.width;
                }
            },
            {}};
}

// The observation of the lot under its row, only when it has one.
reports::Band observacoes(db::DataSet& d) {
    return {4.5,
            [&d](reports::BandCanvas& c) {
                c.text(10, 0, 22, 4.5, QStringLiteral("Observações:"), 7, true);
                c.text(32, 0, c.width() - 32, 4.5, fieldText(d, QStringLiteral("OBSERVACOES")), 7);
            },
            [&d] { return !fieldText(d, QStringLiteral("OBSERVACOES")).isEmpty(); }};
}

reports::Band resumo(const QString& caption, const std::vector<Total>& totals,
                     std::shared_ptr<std::map<QString, double>> sums) {
    const int perLine = 4;
    const int lines = int((totals.size() + perLine - 1) / perLine);
    return {8.0 + 5.0 * lines,
            [caption, totals, sums, perLine](reports::BandCanvas& c) {
                c.line(0, 1.0, c.width(), 1.0);
                c.text(0, 1.5, c.width(), 5, caption, 8, true);
                const double cell = c.width() / perLine;
                for (size_t i = 0; i < totals.size(); ++i) {
                    const double x = cell * double(i % perLine);
                    const double y = 7.0 + 5.0 * double(i / perLine);
                    const double v = totalOf(*sums, totals[i]);
                    c.text(x, y, cell * 0.62, 5, totals[i].label, kFont, true, kRight);
                    c.text(x + cell * 0.62 + 1, y, cell * 0.38 - 2, 5,
                           totals[i].money ? moeda(v) : inteiro(v), kFont, false, kLeft);
                }
            },
            {}};
}

// The page header of the listings: company, title, print time, user and date.
reports::Band cabecalho(const QString& titulo, const QString& rotuloData, const Textos& t, Contexto& ctx) {
    return {15.0,
            [titulo, rotuloData, t, &ctx](reports::BandCanvas& c) {
                const double w = c.width();
                c.text(0, 0, w * 0.3, 6, ctx.empresa, 9, true);
                c.text(w * 0.3, 0, w * 0.4, 6, titulo, 12, true, kCentre);
                c.text(w * 0.7, 0, w * 0.3, 6,
                       t.impresso + db::formatDateTime(ctx.impressao, QStringLiteral("dd/mm/yyyy hh:nn")), 7,
                       false, kRight);
                c.text(0, 7, w * 0.3, 5, QStringLiteral("Usuário: ") + ctx.usuario, 8);
                c.text(w * 0.3, 7, w * 0.4, 5, rotuloData + ctx.dataTexto, 9, true, kCentre);
                c.line(0, 13.5, w, 13.5, 0.3);
            },
            {}};
}

struct Listagem {
    QString titulo;
    QString rotuloData = QStringLiteral("Data Abate: ");
    bool espanhol = false;
    std::vector<Col> cols;
    std::vector<Total> totals;
    QString tituloTotais = QStringLiteral("Totais");
    bool observacoes = true;
    // Extra bands under each row (before the observation).
    std::vector<reports::Band> subReports;
    std::function<void()> beforePrint;
};

reports::Document listagem(const Listagem& l, db::DataSet& d, Contexto& ctx) {
    const Textos t = l.espanhol ? textosEspanhol() : textosPortugues();
    auto sums = std::make_shared<std::map<QString, double>>(somas(d, l.totals));
    reports::BandedReport r;
    r.title = l.titulo;
    r.pageSizeMm = QSizeF(210, 297);
    r.landscape = true;
    r.pageHeader = cabecalho(l.titulo, l.rotuloData, t, ctx);
    r.columnHeader = captions(l.cols);
    r.detail = detailOf(l.cols, d);
    r.subReports = l.subReports;
    if (l.observacoes) r.subReports.push_back(observacoes(d));
    if (!l.totals.empty()) r.summary = resumo(l.tituloTotais, l.totals, sums);
    r.pageFooter = rodape(t);
    r.beforePrint = l.beforePrint;
    r.nextRow = rowsOf(d);
    return r.run();
}

// ---- forecasts

// Head and price per arroba of the order's items, per category, under the order's row.
reports::Band quantidadeValor(db::DataSet& d, std::vector<std::pair<QString, QString>> categorias) {
    return {4.5,
            [&d, categorias](reports::BandCanvas& c) {
                c.text(10, 0, 42, 4.5, QStringLiteral("Quantidade Cabeça / Valor @"), 7, true);
                double x = 54;
                const double w = (c.width() - x) / double(categorias.size());
                for (const auto& [rotulo, sufixo] : categorias) {
                    c.text(x, 0, w - 1, 4.5,
                           rotulo + QStringLiteral(": ") +
                               inteiro(fieldNumber(d, QStringLiteral("QUANTIDADE_") + sufixo)) +
                               QStringLiteral(" / ") +
                               moeda(fieldNumber(d, QStringLiteral("VALOR_ARROBA_") + sufixo)),
                           7);
                    x += w;
                }
            },
            {}};
}

reports::Document previsao(db::DataSet& d, Contexto& ctx, bool procedencia) {
    Listagem l;
    l.titulo = QStringLiteral("Escala de Abate - Previsão");
    const double largo = procedencia ? 42 : 52;
    l.cols = {texto(QStringLiteral("Seq."), 14, QStringLiteral("SEQUENCIA")),
              texto(QStringLiteral("Lote"), 16, QStringLiteral("NUMERO_LOTE")),
              texto(QStringLiteral("Currais"), 22, QStringLiteral("CURRAIS")),
              texto(QStringLiteral("Pecuarista"), largo, QStringLiteral("PECUARISTA")),
              texto(QStringLiteral("Obs. Recebimento"), largo, QStringLiteral("OBSERVACAO_RECEBIMENTO")),
              numero(QStringLiteral("Ordem"), 14, QStringLiteral("ID_ORDEM_COMPRA_GADO")),
              numero(QStringLiteral("Prevista"), 15, QStringLiteral("QUANTIDADE_PREVISTA")),
              numero(QStringLiteral("Touro"), 13, QStringLiteral("QUANTIDADE_TOURO")),
              numero(QStringLiteral("Ovinos"), 13, QStringLiteral("QUANTIDADE_OVINO")),
              numero(QStringLiteral("Boi"), 13, QStringLiteral("QUANTIDADE_BOI")),
              numero(QStringLiteral("Vaca"), 13, QStringLiteral("QUANTIDADE_VACA"))};
    if (procedencia) {
        l.cols.push_back(texto(QStringLiteral("Procedência"), 16, QStringLiteral("PROCEDENCIA")));
        l.cols.push_back(texto(QStringLiteral("Propriedade Rural"), 32, QStringLiteral("PROPRIEDADE_RURAL")));
        l.cols.push_back(texto(QStringLiteral("Rastreado"), 15, QStringLiteral("LOTE_RASTREADO")));
    }
    l.subReports = {quantidadeValor(d, {{QStringLiteral("Touro"), QStringLiteral("TOURO")},
                                        {QStringLiteral("Ovinos"), QStringLiteral("OVINO")},
                                        {QStringLiteral("Boi"), QStringLiteral("BOI")},
                                        {QStringLiteral("Vaca"), QStringLiteral("VACA")}})};
    l.totals = {{QStringLiteral("Total Previsto:"), {QStringLiteral("QUANTIDADE_PREVISTA")}},
                {QStringLiteral("Total Touro:"), {QStringLiteral("QUANTIDADE_TOURO")}},
                {QStringLiteral("Total Ovinos:"), {QStringLiteral("QUANTIDADE_OVINO")}},
                {QStringLiteral("Total Boi:"), {QStringLiteral("QUANTIDADE_BOI")}},
                {QStringLiteral("Total Vaca:"), {QStringLiteral("QUANTIDADE_VACA")}}};
    return listagem(l, d, ctx);
}

reports::Document previsaoC(db::DataSet& d, Contexto& ctx) {
    Listagem l;
    l.titulo = QStringLiteral("Escala de Abate - Previsão");
    l.cols = {numero(QStringLiteral("Seq."), 12, QStringLiteral("SEQUENCIA")),
              texto(QStringLiteral("Lote"), 16, QStringLiteral("NUMERO_LOTE")),
              texto(QStringLiteral("Currais"), 24, QStringLiteral("CURRAIS")),
              texto(QStringLiteral("Pecuarista"), 56, QStringLiteral("PECUARISTA")),
              texto(QStringLiteral("Procedência"), 18, QStringLiteral("PROCEDENCIA")),
              texto(QStringLiteral("Propriedade Rural"), 50, QStringLiteral("PROPRIEDADE_RURAL")),
              numero(QStringLiteral("Ordem"), 15, QStringLiteral("ID_ORDEM_COMPRA_GADO")),
              numero(QStringLiteral("Machos"), 18, QStringLiteral("QUANTIDADE_MACHO")),
              valor(QStringLiteral("Valor @ Machos"), 24, QStringLiteral("VALOR_ARROBA_MACHO")),
              numero(QStringLiteral("Femeas"), 18, QStringLiteral("QUANTIDADE_FEMEA")),
              valor(QStringLiteral("Valor @ Femeas"), 24, QStringLiteral("VALOR_ARROBA_FEMEA"))};
    l.totals = {{QStringLiteral("Total Machos:"), {QStringLiteral("QUANTIDADE_MACHO")}},
                {QStringLiteral("Total Femeas:"), {QStringLiteral("QUANTIDADE_FEMEA")}},
                {QStringLiteral("Total Geral:"),
                 {QStringLiteral("QUANTIDADE_MACHO"), QStringLiteral("QUANTIDADE_FEMEA")}}};
    return listagem(l, d, ctx);
}

reports::Document previsaoD(db::DataSet& d, Contexto& ctx) {
    Listagem l;
    l.titulo = QStringLiteral("Escala de Abate - Previsão");
    l.cols = {numero(QStringLiteral("Seq."), 12, QStringLiteral("SEQUENCIA")),
              texto(QStringLiteral("Lote"), 16, QStringLiteral("NUMERO_LOTE")),
              texto(QStringLiteral("Currais"), 24, QStringLiteral("CURRAIS")),
              texto(QStringLiteral("Pecuarista"), 50, QStringLiteral("PECUARISTA")),
              texto(QStringLiteral("Obs. Recebimento"), 50, QStringLiteral("OBSERVACAO_RECEBIMENTO")),
              numero(QStringLiteral("Ordem"), 15, QStringLiteral("ID_ORDEM_COMPRA_GADO")),
              numero(QStringLiteral("Prevista"), 16, QStringLiteral("QUANTIDADE_PREVISTA")),
              numero(QStringLiteral("Touro"), 16, QStringLiteral("QUANTIDADE_TOURO")),
              numero(QStringLiteral("Bubalinos"), 18, QStringLiteral("QUANTIDADE_BUBALINO")),
              numero(QStringLiteral("Boi"), 16, QStringLiteral("QUANTIDADE_BOI")),
              numero(QStringLiteral("Vaca"), 16, QStringLiteral("QUANTIDADE_VACA"))};
    l.subReports = {quantidadeValor(d, {{QStringLiteral("Touro"), QStringLiteral("TOURO")},
                                        {QStringLiteral("Bubalinos"), QStringLiteral("BUBALINO")},
                                        {QStringLiteral("Boi"), QStringLiteral("BOI")},
                                        {QStringLiteral("Vaca"), QStringLiteral("VACA")}})};
    l.totals = {{QStringLiteral("Total Previsto:"), {QStringLiteral("QUANTIDADE_PREVISTA")}},
                {QStringLiteral("Total Touro:"), {QStringLiteral("QUANTIDADE_TOURO")}},
                {QStringLiteral("Total Bubalinos:"), {QStringLiteral("QUANTIDADE_BUBALINO")}},
                {QStringLiteral("Total Boi:"), {QStringLiteral("QUANTIDADE_BOI")}},
                {QStringLiteral("Total Vaca:"), {QStringLiteral("QUANTIDADE_VACA")}}};
    return listagem(l, d, ctx);
}

// ---- receipt schedules

reports::Document recebidas(db::DataSet& d, Contexto& ctx, bool procedencia) {
    Listagem l;
    l.titulo = QStringLiteral("Escala de Abate - Recebidas");
    const double largo = procedencia ? 34 : 46;
    l.cols = {numero(QStringLiteral("Seq."), 10, QStringLiteral("SEQUENCIA")),
              texto(QStringLiteral("Lote"), 14, QStringLiteral("NUMERO_LOTE")),
              texto(QStringLiteral("Currais"), 20, QStringLiteral("CURRAIS")),
              texto(QStringLiteral("Pecuarista"), largo, QStringLiteral("PECUARISTA")),
              texto(QStringLiteral("Obs. Recebimento"), largo, QStringLiteral("OBSERVACAO_RECEBIMENTO")),
              numero(QStringLiteral("Ordem"), 13, QStringLiteral("ID_ORDEM_COMPRA_GADO")),
              numero(QStringLiteral("Prev."), 12, QStringLiteral("QUANTIDADE_PREVISTA")),
              numero(QStringLiteral("Abat."), 12, QStringLiteral("QUANTIDADE_ABATIDA")),
              numero(QStringLiteral("Touro"), 12, QStringLiteral("QUANTIDADE_TOURO")),
              numero(QStringLiteral("Ovinos"), 12, QStringLiteral("QUANTIDADE_OVINOS")),
              numero(QStringLiteral("Boi"), 12, QStringLiteral("QUANTIDADE_BOI")),
              numero(QStringLiteral("Vitelo"), 12, QStringLiteral("QUANTIDADE_VITELO")),
              numero(QStringLiteral("Vaca"), 12, QStringLiteral("QUANTIDADE_VACA"))};
    if (procedencia) {
        l.cols.push_back(texto(QStringLiteral("Procedência"), 16, QStringLiteral("PROCEDENCIA")));
        l.cols.push_back(texto(QStringLiteral("Propriedade Rural"), 30, QStringLiteral("PROPRIEDADE_RURAL")));
        l.cols.push_back(texto(QStringLiteral("Rastreado"), 14, QStringLiteral("LOTE_RASTREADO")));
    }
    l.totals = {{QStringLiteral("TOTAL BOVINO PREV:"),
                 {QStringLiteral("QUANTIDADE_TOURO"), QStringLiteral("QUANTIDADE_VACA"),
                  QStringLiteral("QUANTIDADE_BOI"), QStringLiteral("QUANTIDADE_VITELO")}},
                {QStringLiteral("TOTAL OVINOS PREV:"), {QStringLiteral("QUANTIDADE_OVINOS")}},
                {QStringLiteral("TOTAL BOVINO ABA:"), {QStringLiteral("CARCACAS_BOVINOS")}},
                {QStringLiteral("TOTAL OVINOS ABA:"), {QStringLiteral("CARCACAS_OVINOS")}}};
    return listagem(l, d, ctx);
}

reports::Document recebidasD(db::DataSet& d, Contexto& ctx) {
    Listagem l;
    l.titulo = QStringLiteral("Escala de Abate - Recebidas");
    l.cols = {numero(QStringLiteral("Seq."), 10, QStringLiteral("SEQUENCIA")),
              texto(QStringLiteral("Lote"), 14, QStringLiteral("NUMERO_LOTE")),
              texto(QStringLiteral("Currais"), 20, QStringLiteral("CURRAIS")),
              texto(QStringLiteral("Pecuarista"), 44, QStringLiteral("PECUARISTA")),
              texto(QStringLiteral("Obs. Recebimento"), 44, QStringLiteral("OBSERVACAO_RECEBIMENTO")),
              numero(QStringLiteral("Ordem"), 13, QStringLiteral("ID_ORDEM_COMPRA_GADO")),
              numero(QStringLiteral("Prev."), 13, QStringLiteral("QUANTIDADE_PREVISTA")),
              numero(QStringLiteral("Abat."), 13, QStringLiteral("QUANTIDADE_ABATIDA")),
              numero(QStringLiteral("Touro"), 13, QStringLiteral("QUANTIDADE_TOURO")),
              numero(QStringLiteral("Boi"), 13, QStringLiteral("QUANTIDADE_BOI")),
              numero(QStringLiteral("Vaca"), 13, QStringLiteral("QUANTIDADE_VACA")),
              numero(QStringLiteral("Búfalo"), 14, QStringLiteral("QUANTIDADE_BUFALO")),
              numero(QStringLiteral("Búfala"), 14, QStringLiteral("QUANTIDADE_BUFALA")),
              numero(QStringLiteral("BUBALINOS"), 20, QStringLiteral("QUANTIDADE_BUBALINOS"))};
    l.totals = {{QStringLiteral("TOTAL BOVINO PREV:"),
                 {QStringLiteral("QUANTIDADE_TOURO"), QStringLiteral("QUANTIDADE_VACA"),
                  QStringLiteral("QUANTIDADE_BOI")}},
                {QStringLiteral("TOTAL BUBALINOS PREV:"), {QStringLiteral("QUANTIDADE_BUBALINOS")}},
                {QStringLiteral("TOTAL ABATIDOS:"), {QStringLiteral("QUANTIDADE_ABATIDA")}},
                {QStringLiteral("TOTAL GERAL:"),
                 {QStringLiteral("QUANTIDADE_TOURO"), QStringLiteral("QUANTIDADE_VACA"),
                  QStringLiteral("QUANTIDADE_BOI"), QStringLiteral("QUANTIDADE_BUBALINOS")}}};
    return listagem(l, d, ctx);
}

reports::Document layoutF(db::DataSet& d, Contexto& ctx) {
    Listagem l;
    l.titulo = QStringLiteral("Escala de Faena - Recibidas");
    l.rotuloData = QStringLiteral("Fecha Faena: ");
    l.espanhol = true;
    l.observacoes = false;
    // The number of the lot's first animal in the day; the row then moves it past the lot's
    // last animal.
    Col secuencia{QStringLiteral("Secuencia"), 18,
                  [&ctx](const db::DataSet& ds) {
                      const QString shown = QString::number(ctx.nSequencia);
                      ctx.nSequencia = int(fieldNumber(ds, QStringLiteral("SEQUENCIA_MAXIMA"))) + 1;
                      return shown;
                  },
                  kRight};
    l.cols = {secuencia,
              texto(QStringLiteral("Lote"), 14, QStringLiteral("NUMERO_LOTE")),
              texto(QStringLiteral("Corral"), 22, QStringLiteral("CURRAIS")),
              texto(QStringLiteral("Ganadero"), 52, QStringLiteral("PECUARISTA")),
              texto(QStringLiteral("Establecimiento"), 44, QStringLiteral("PROPRIEDADE_RURAL")),
              texto(QStringLiteral("Departamento"), 22, QStringLiteral("DEPARTAMENTO")),
              texto(QStringLiteral("GTA"), 20, QStringLiteral("NUMERO_GTA")),
              numero(QStringLiteral("Novillos"), 16, QStringLiteral("QUANTIDADE_BOI")),
              numero(QStringLiteral("Vaquillas"), 17, QStringLiteral("QUANTIDADE_VAQUILLAS")),
              numero(QStringLiteral("Vacas"), 16, QStringLiteral("QUANTIDADE_VACA")),
              numero(QStringLiteral("Toros"), 16, QStringLiteral("QUANTIDADE_TOURO")),
              numero(QStringLiteral("Total"), 16, QStringLiteral("QUANTIDADE"))};
    l.totals = {{QStringLiteral("TOTAL NOVILLOS PREV:"), {QStringLiteral("QUANTIDADE_BOI")}},
                {QStringLiteral("TOTAL VAQUILLAS PREV:"), {QStringLiteral("QUANTIDADE_VAQUILLAS")}},
                {QStringLiteral("TOTAL TOROS PREV:"), {QStringLiteral("QUANTIDADE_TOURO")}},
                {QStringLiteral("TOTAL VACAS PREV:"), {QStringLiteral("QUANTIDADE_VACA")}}};
    l.tituloTotais = QStringLiteral("Totales");
    l.beforePrint = [&ctx] { ctx.nSequencia = 1; };
    return listagem(l, d, ctx);
}

// ---- notices to the federal meat inspection service

enum class Aviso { LB, LC, LE };

reports::Band cabecalhoAviso(db::DataSet& d, Contexto& ctx) {
    return {26.0,
            [&d, &ctx](reports::BandCanvas& c) {
                const double w = c.width();
                // The logo is asked for once per dialog; a failure leaves the image empty.
                if (!ctx.logoCarregado) {
                    ctx.logoCarregado = true;
                    try {
                        if (ctx.logo)
                            if (auto img = ctx.logo()) ctx.logoImagem = *img;
                    } catch (...) {
                        ctx.logoImagem = QImage();
                    }
                }
                c.image(0, 0, 34, 20, ctx.logoImagem);
                const bool linha = d.active() && !d.isEmpty();
                auto campo = [&](const char* f) {
                    return linha ? fieldText(d, QString::fromLatin1(f)) : QString();
                };
                c.text(38, 0, w * 0.45, 5.5, campo("EMPRESA"), 10, true);
                c.text(38, 5.5, w * 0.45, 4.5, campo("ENDERECO_EMPRESA"), 8);
                c.text(38, 10, w * 0.45, 4.5, campo("SIF"), 8, true);
                c.text(38, 14.5, w * 0.45, 4.5, campo("CIDADE_EMPRESA"), 8);
                c.text(w * 0.55, 0, w * 0.45, 7, QStringLiteral("Escala de Abate"), 13, true, kRight);
                c.text(w * 0.55, 7.5, w * 0.45, 5, QStringLiteral("Data Abate: ") + ctx.dataTexto, 9, true,
                       kRight);
                c.text(w * 0.55, 12.5, w * 0.45, 4.5, QStringLiteral("Usuário: ") + campo("USUARIO"), 8,
                       false, kRight);
                if (d.findField(QStringLiteral("LINHA_PRODUCAO")))
                    c.text(w * 0.55, 17, w * 0.45, 4.5, QStringLiteral("Linha: ") + campo("LINHA_PRODUCAO"),
                           8, false, kRight);
                c.line(0, 24.5, w, 24.5, 0.3);
            },
            {}};
}

reports::Band frasesAviso() {
    return {12.0,
            [](reports::BandCanvas& c) {
                c.text(0, 1, c.width(), 5, QStringLiteral("Comunicamos ao Serviço de Inspeção Federal "), 9);
                c.text(0, 6, c.width(), 5,
                       QStringLiteral("que serão abatidos os animais abaixo discriminados:"), 9);
            },
            {}};
}

reports::Band resumoAviso(const std::vector<Total>& totals, std::shared_ptr<std::map<QString, double>> sums) {
    return {60.0,
            [totals, sums](reports::BandCanvas& c) {
                const double w = c.width();
                c.line(0, 1, w, 1);
                c.text(0, 2, 80, 5.5, QStringLiteral("Resumo do Abate"), 9, true);
                double y = 8;
                for (const Total& t : totals) {
                    c.text(0, y, 50, 4.5, t.label, kFont, true, kRight);
                    c.text(52, y, 25, 4.5, inteiro(totalOf(*sums, t)), kFont);
                    y += 4.5;
                }
                c.text(w * 0.45, 8, w * 0.55, 4.5, QStringLiteral("R: Rastreados"), 7.5);
                c.text(w * 0.45, 12.5, w * 0.55, 4.5,
                       QStringLiteral("R*: Rastreados com desclassificação Pré-Abate"), 7.5);
                c.text(w * 0.45, 17, w * 0.55, 4.5,
                       QStringLiteral("R\"B\": Rastreados com Declaração Modelo B"), 7.5);
                c.line(w * 0.55, 46, w * 0.95, 46);
                c.text(w * 0.55, 47, w * 0.4, 5, QStringLiteral("Inspetor da Rastreabilidade"), 8, false,
                       kCentre);
            },
            {}};
}

reports::Document aviso(Aviso kind, db::DataSet& d, Contexto& ctx) {
    std::vector<Col> cols{texto(QStringLiteral("Lote"), 14, QStringLiteral("NUMERO_LOTE")),
                          texto(QStringLiteral("Procedência"), 16, QStringLiteral("PROCEDENCIA")),
                          texto(QStringLiteral("Obs."), 26, QStringLiteral("OBS_RASTREADO")),
                          texto(QStringLiteral("Currais"), 18, QStringLiteral("CURRAIS"))};
    std::vector<Total> totals;
    if (kind == Aviso::LB) {
        cols.push_back(texto(QStringLiteral("Proprietário do Lote"), 58, QStringLiteral("PECUARISTA")));
        for (const auto& [caption, field] : std::vector<std::pair<QString, QString>>{
                 {QStringLiteral("Bois"), QStringLiteral("QUANTIDADE_BOI")},
                 {QStringLiteral("Vacas"), QStringLiteral("QUANTIDADE_VACA")},
                 {QStringLiteral("Touros"), QStringLiteral("QUANTIDADE_TOURO")},
                 {QStringLiteral("Búfalos"), QStringLiteral("QUANTIDADE_BUFALO")},
                 {QStringLiteral("Búfalas"), QStringLiteral("QUANTIDADE_BUFALA")},
                 {QStringLiteral("Emerg. Bois"), QStringLiteral("QUANTIDADE_BOI_EMERGENCIA")},
                 {QStringLiteral("Emerg. Vacas"), QStringLiteral("QUANTIDADE_VACA_EMERGENCIA")},
                 {QStringLiteral("Emerg. Búfalos"), QStringLiteral("QUANTIDADE_BUFALO_EMERGENCIA")}})
            cols.push_back(numero(caption, 18.5, field));
        totals = {{QStringLiteral("Total de Animais:"),
                   {QStringLiteral("QUANTIDADE_BOI"), QStringLiteral("QUANTIDADE_VACA"),
                    QStringLiteral("QUANTIDADE_TOURO"), QStringLiteral("QUANTIDADE_BUFALO"),
                    QStringLiteral("QUANTIDADE_BUFALA")}},
                  {QStringLiteral("Machos:"),
                   {QStringLiteral("QUANTIDADE_BOI"), QStringLiteral("QUANTIDADE_TOURO")}},
                  {QStringLiteral("Fêmeas:"), {QStringLiteral("QUANTIDADE_VACA")}},
                  {QStringLiteral("Bubalinos:"),
                   {QStringLiteral("QUANTIDADE_BUFALO"), QStringLiteral("QUANTIDADE_BUFALA")}}};
    } else {
        const bool le = kind == Aviso::LE;
        cols.push_back(
            texto(QStringLiteral("Proprietário do Lote"), le ? 36 : 50, QStringLiteral("PECUARISTA")));
        cols.push_back(texto(QStringLiteral("GTA"), le ? 22 : 28, QStringLiteral("GTAS")));
        cols.push_back(valor(QStringLiteral("Peso Vivo"), 20, QStringLiteral("PESOLIQUIDOBALANCAO")));
        cols.push_back(numero(QStringLiteral("Machos"), 14, QStringLiteral("QUANTIDADE_MACHOS_VIVOS")));
        cols.push_back(
            numero(QStringLiteral("Emerg. M."), 15, QStringLiteral("QUANTIDADE_MACHOS_EMERGENCIA")));
        cols.push_back(numero(QStringLiteral("Fêmeas"), 14, QStringLiteral("QUANTIDADE_FEMEAS_VIVAS")));
        cols.push_back(
            numero(QStringLiteral("Emerg. F."), 15, QStringLiteral("QUANTIDADE_FEMEAS_EMERGENCIA")));
        cols.push_back(numero(QStringLiteral("Total Lote"), 16, QStringLiteral("QTDE_TOTAL_LOTE")));
        if (le) {
            cols.push_back(vazia(QStringLiteral("Chegada"), 16));
            cols.push_back(vazia(QStringLiteral("Hora"), 12));
            cols.push_back(vazia(QStringLiteral("Hora Abate"), 17));
        }
        totals = {{QStringLiteral("Total de Animais:"),
                   {QStringLiteral("QUANTIDADE_MACHOS_VIVOS"), QStringLiteral("QUANTIDADE_FEMEAS_VIVAS")}},
                  {QStringLiteral("Machos:"), {QStringLiteral("QUANTIDADE_MACHOS_VIVOS")}},
                  {QStringLiteral("Fêmeas:"), {QStringLiteral("QUANTIDADE_FEMEAS_VIVAS")}},
                  {QStringLiteral("Emergências:"),
                   {QStringLiteral("QUANTIDADE_MACHOS_EMERGENCIA"),
                    QStringLiteral("QUANTIDADE_FEMEAS_EMERGENCIA")}}};
    }
    auto sums = std::make_shared<std::map<QString, double>>(somas(d, totals));
    const Textos t = textosPortugues();
    reports::BandedReport r;
    r.title = QStringLiteral("Escala de Abate");
    r.landscape = true;
    r.pageHeader = cabecalhoAviso(d, ctx);
    r.titleBand = frasesAviso();
    r.columnHeader = captions(cols);
    r.detail = detailOf(cols, d);
    r.summary = resumoAviso(totals, sums);
    r.pageFooter = rodape(t);
    r.nextRow = rowsOf(d);
    // The heading reads the first row (company, user).
    if (d.active() && !d.isEmpty()) d.first();
    return r.run();
}

} // namespace

reports::Document imprime(const QString& report, db::DataSet& data, Contexto& ctx) {
    if (report == QLatin1String(kRelEscalaAbatePrev)) return previsao(data, ctx, false);
    if (report == QLatin1String(kReport2)) return previsao(data, ctx, true);
    if (report == QLatin1String(kRelatorioEscalaAbate)) return recebidas(data, ctx, false);
    if (report == QLatin1String(kReport1)) return recebidas(data, ctx, true);
    if (report == QLatin1String(kRelEscAbateLB)) return aviso(Aviso::LB, data, ctx);
    if (report == QLatin1String(kRelEscAbateLC)) return aviso(Aviso::LC, data, ctx);
    if (report == QLatin1String(kRelEscAbateLE)) return aviso(Aviso::LE, data, ctx);
    if (report == QLatin1String(kRelEscalaAbatePrevC)) return previsaoC(data, ctx);
    if (report == QLatin1String(kRelEscalaAbatePrevD)) return previsaoD(data, ctx);
    if (report == QLatin1String(kRelatorioEscalaAbateD)) return recebidasD(data, ctx);
    if (report == QLatin1String(kRelatorioLayoutF)) return layoutF(data, ctx);
    throw db::ValidationError(QStringLiteral("Relatório desconhecido: %1").arg(report));
}

} // namespace schedule::relatorios

/*
 * Keeps the derived columns of one invoice item in step while it is typed, and saves the item
 * together with the invoice's totals. The exit handlers write straight into the invoice window's
 * Q_ItemNotaFiscal: species name from code, unit price from value and quantity, ICMS from base and
 * rate. FormShow comes before them, as it sets m_tributado and the old amounts that are later
 * compared in cents. Both save buttons go through GravaItem, which tells the invoice window
 * whether the totals were stored.
 */
#include "receiving/TF_OrdemCompraDetalheNFPItem.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "frame/Guard.h"
#include "framework/SqlClauses.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "receiving/TF_OrdemCompraDetalheNFP.h"
#include "receiving/TF_OrdemCompraDetalheNFPCalculo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QToolButton>

namespace receiving {

namespace {

using vorna::Dialogs;

bool editing(const db::DataSet* q) {
    return q && (q->state() == db::DataSet::State::Edit || q->state() == db::DataSet::State::Insert);
}

// The colours come from the application's palette and not from the field's own, which an earlier
// call may have changed; otherwise a field enabled again would keep the disabled colour.
void habilita(QLineEdit* e, bool on) {
    e->setEnabled(on);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, on ? QApplication::palette(e).color(QPalette::Base)
                                    : QApplication::palette(e).color(QPalette::Button));
    e->setPalette(pal);
}

} // namespace

TF_OrdemCompraDetalheNFPItem::TF_OrdemCompraDetalheNFPItem(TF_OrdemCompraDetalheNFP& nota)
    : TCF_OrdemCompraNFPItem(nota.Q_ItemNotaFiscal, &nota), m_nota(nota) {
    DBEdit1->OnExit = [this](QObject*) { DBEdit1Exit(); };
    DBEdit1->OnLookup = [this](QObject*) { SpeedButton12Click(); };
    connect(SpeedButton12, &QToolButton::clicked, this,
            vorna::guarded(this, [this] { SpeedButton12Click(); }));
    onEnter(DBEdit3, [this] { DBEdit3Enter(); });
    DBEdit3->OnExit = [this](QObject*) { DBEdit3Exit(); };
    DBEdit5->OnExit = [this](QObject*) { DBEdit5Exit(); };
    onEnter(DBEdit9, [this] { DBEdit9Enter(); });
    DBEdit9->OnExit = [this](QObject*) { DBEdit9Exit(); };

    // The item's save carries the invoice's new totals; a delete leaves them as they are.
    OnCommit = [this](bool exclusao) {
        if (!exclusao) m_nota.AtualizarTotaisNota();
    };
    // The null slot drops every connection from this signal to this window, so the disconnect must
    // stand before the new connect or it would remove that one too. Without it, a handler
    // connected by the base class would still run.
    disconnect(B_Grava, &QAction::triggered, this, nullptr);
    connect(B_Grava, &QAction::triggered, this, vorna::guarded(this, [this] {
                GravaItem();
                close();
            }));
    disconnect(B_Novo, &QAction::triggered, this, nullptr);
    connect(B_Novo, &QAction::triggered, this, vorna::guarded(this, [this] {
                GravaItem();
                Novo();
                if (OnShow) OnShow();
            }));
}

// ExecutaOnExit stands outside the try: when it throws, Grava has not been reached and neither
// totals call is made. A failed Grava is rethrown, so the button handlers neither close the window
// nor begin a new item.
void TF_OrdemCompraDetalheNFPItem::GravaItem() {
    ExecutaOnExit();
    try {
        Grava();
    } catch (...) {
        m_nota.totaisNaoGravados();
        throw;
    }
    m_nota.totaisGravados();
}

void TF_OrdemCompraDetalheNFPItem::closeEvent(QCloseEvent* event) {
    TF_DetailGrid5::closeEvent(event);
    // A save answered on closing wrote the totals too.
    if (event->isAccepted()) m_nota.totaisGravados();
}

void TF_OrdemCompraDetalheNFPItem::FormShow() {
    TF_DetailGrid5::FormShow();
    db::DataSet& i = *m_nota.Q_ItemNotaFiscal;
    v_ValorTotalOld = v_ValorTotalNew = i.value(QStringLiteral("Valor Total")).toDouble();
    v_BaseICMSOld = v_BaseICMSNew = i.value(QStringLiteral("BASE_CALCULO_ICMS")).toDouble();
    // With DBEdit7 read-only the tax is left as stored: nothing is zeroed, and the fields and
    // m_tributado keep their earlier state.
    if (m_nota.DBEdit7->isReadOnly()) return;
    m_tributado = m_nota.VerificaTributacao();
    if (!m_tributado) zeraIcms();
    for (QLineEdit* e : {static_cast<QLineEdit*>(DBEdit9), static_cast<QLineEdit*>(DBEdit5),
                         static_cast<QLineEdit*>(DBEdit4)})
        habilita(e, m_tributado);
}

void TF_OrdemCompraDetalheNFPItem::zeraIcms() {
    db::DataSet& i = *m_nota.Q_ItemNotaFiscal;
    if (!editing(&i)) return;
    for (const char* f : {"BASE_CALCULO_ICMS", "ALIQUOTA_ICMS", "VALOR_ICMS"})
        if (i.value(QString::fromLatin1(f)).isNull() || i.value(QString::fromLatin1(f)).toDouble() != 0)
            i.fieldByName(QString::fromLatin1(f)).setValue(0.0);
}

void TF_OrdemCompraDetalheNFPItem::DBEdit1Exit() {
    db::DataSet& i = *m_nota.Q_ItemNotaFiscal;
    if (!editing(&i)) return;
    const db::Value codigo = i.value(QStringLiteral("Código"));
    if (codigo.isNull() || codigo.toDouble() == 0) {
        i.fieldByName(QStringLiteral("Espécie")).clear();
        return;
    }
    const db::QueryResult r = db::connection().query(sql::nfp::Especie().join(u'\n'),
                                                     db::Params{{QStringLiteral("ID_ESPECIE_GADO"), codigo}});
    // An unknown code and an inactive one are refused alike; without a row the message just
    // carries no description.
    if (r.empty() || r.value(0, QStringLiteral("ATIVO")).toInt() == 0) {
        const QString descricao = r.empty() ? QString() : r.value(0, QStringLiteral("DESCRICAO")).toString();
        vorna::dialogs().message(QStringLiteral("Atenção! Esta espécie ") + descricao +
                                     QStringLiteral(" está inativado no sistema!"),
                                 Dialogs::Icon::Information, Dialogs::Ok);
        i.fieldByName(QStringLiteral("Espécie")).clear();
        DBEdit1->setFocus();
        // The typed code stays in the item while its name is cleared; the exception keeps the
        // calling code from going on as if the species had been accepted.
        throw db::Abort();
    }
    i.fieldByName(QStringLiteral("Espécie")).setValue(r.value(0, QStringLiteral("DESCRICAO")));
}

void TF_OrdemCompraDetalheNFPItem::SpeedButton12Click() {
    if (!editing(m_nota.Q_ItemNotaFiscal)) return;
    framework::TF_PesquisaGlobal5* pesquisa = framework::F_PesquisaGlobal5();
    if (!pesquisa) throw db::Error(QStringLiteral("A janela de pesquisa não está disponível."));
    const db::Value v =
        pesquisa->Open(sql::nfp::PesquisaEspecie().join(u'\n'), 1, 2, 0, framework::pgWordSearch);
    if (v.isNull()) return;
    m_nota.Q_ItemNotaFiscal->fieldByName(QStringLiteral("Código")).setValue(v);
    DBEdit1Exit();
}

void TF_OrdemCompraDetalheNFPItem::DBEdit3Enter() {
    v_ValorTotalOld = m_nota.Q_ItemNotaFiscal->value(QStringLiteral("Valor Total")).toDouble();
}

void TF_OrdemCompraDetalheNFPItem::DBEdit3Exit() {
    db::DataSet& i = *m_nota.Q_ItemNotaFiscal;
    if (!editing(&i)) return;
    const db::Value valor = i.value(QStringLiteral("Valor Total"));
    // Refreshed even when the value is unchanged, since the quantity may differ. For 1000.55 over
    // 3, 100055 / 3 is 33351 with 2 left over; twice 2 exceeds 3, so the price goes up to 333.52.
    i.fieldByName(QStringLiteral("Unitário"))
        .setValue(nfp::unitario(valor, i.value(QStringLiteral("Quantidade"))));
    if (!m_tributado) {
        zeraIcms();
        return;
    }
    v_ValorTotalNew = valor.toDouble();
    // Base and tax follow the value only when its cents changed since DBEdit3Enter: 1000.004 and
    // 1000.00 both give 100000 and count as equal. A base typed apart from the value survives a
    // mere pass through the field.
    if (nfp::centavos(v_ValorTotalNew) != nfp::centavos(v_ValorTotalOld) && DBEdit9->isEnabled() &&
        DBEdit9->isVisible()) {
        i.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).setValue(valor);
        i.fieldByName(QStringLiteral("VALOR_ICMS"))
            .setValue(m_nota.Valor_ICMS(i.value(QStringLiteral("ALIQUOTA_ICMS")), valor));
    }
}

void TF_OrdemCompraDetalheNFPItem::DBEdit5Exit() {
    db::DataSet& i = *m_nota.Q_ItemNotaFiscal;
    if (!editing(&i)) return;
    i.fieldByName(QStringLiteral("VALOR_ICMS"))
        .setValue(m_nota.Valor_ICMS(i.value(QStringLiteral("ALIQUOTA_ICMS")),
                                    i.value(QStringLiteral("BASE_CALCULO_ICMS"))));
}

void TF_OrdemCompraDetalheNFPItem::DBEdit9Enter() {
    v_BaseICMSOld = m_nota.Q_ItemNotaFiscal->value(QStringLiteral("BASE_CALCULO_ICMS")).toDouble();
}

void TF_OrdemCompraDetalheNFPItem::DBEdit9Exit() {
    db::DataSet& i = *m_nota.Q_ItemNotaFiscal;
    if (!editing(&i)) return;
    v_BaseICMSNew = i.value(QStringLiteral("BASE_CALCULO_ICMS")).toDouble();
    // An unchanged base keeps the tax already in the item, so passing through the field does not
    // recompute it.
    if (nfp::centavos(v_BaseICMSNew) == nfp::centavos(v_BaseICMSOld)) return;
    i.fieldByName(QStringLiteral("VALOR_ICMS"))
        .setValue(m_nota.Valor_ICMS(i.value(QStringLiteral("ALIQUOTA_ICMS")),
                                    i.value(QStringLiteral("BASE_CALCULO_ICMS"))));
}

} // namespace receiving

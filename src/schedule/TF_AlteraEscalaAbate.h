#pragma once

#include "schedule/TCF_AlteraEscalaAbate.h"

#include <QDate>
#include <QPointer>
#include <memory>

namespace integrations {
class tQuorvaneApi;
}

namespace schedule {

class TF_AlteraEscalaAbateDetalheBase;

// The slaughter schedule: the lots one company kills on one date, on one production line or on
// all of them, in their order, with forecast start, earliest allowed start and head totals;
// moving a lot earlier or later, and new, changed and deleted lots through the lot detail.
//
// The window is the shared context of the schedule's other windows and handlers: the lot
// detail edits MainTable's current row, the report kinds and the closing read the company
// (q_empresa / companyCode()), the line (Q_Linha / lineCode()), the date (AdrockDateTimeEdit1
// / dataAbate()), Q_Parametros, Q_ParametroOrdemCompra and Q_Sequencia (PegaSequencia).
class TF_AlteraEscalaAbate : public TCF_AlteraEscalaAbate {
    Q_OBJECT
public:
    explicit TF_AlteraEscalaAbate(QWidget* parent = nullptr);
    ~TF_AlteraEscalaAbate() override;

    std::unique_ptr<integrations::tQuorvaneApi> quorvaneAPI;
    // The highest sequence of the shown schedule (0 for an empty one).
    int UltimaSequencia = 0;
    // The lot detail while one is open (created and released by the new/change/delete handler).
    QPointer<TF_AlteraEscalaAbateDetalheBase> F_AlteraEscalaAbateDetalhe;

    QDate dataAbate() const { return AdrockDateTimeEdit1->Date(); }
    int64_t companyCode() const;
    int64_t lineCode() const;
    // Q_Parametros' column as a number (0 when null or closed).
    double parametro(const QString& column) const;

    // ---- published operations
    // Reopens Q_Sequencia for the detail's date ("1") or this window's date (empty); the
    // caller reads its "sequencia".
    void PegaSequencia(const QString& tela_detalhe);
    void AtivaBotoes();
    // Reads the schedule again and returns to the current lot.
    void Reposiciona_Registro();
    // The edit set (new, change, delete and their menu entries, both moves, export): off, or
    // on as far as each button's own rule allows (rows to act on, rights, no carcass weighed
    // on a closable day, not exported to INAC).
    void setEditSetEnabled(bool enabled);
    // True when the shown schedule counts as closed (the closing button's caption).
    bool escalaFechada() const;
    // The state the edit set was last given (after the closing and INAC locks).
    bool editSetEnabled() const { return m_editSetEnabled; }

    // ---- handlers
    void FormCreate();
    void FormShow() override;
    void B_LocalizaClick() override;
    void B_NovoClick() override { ManutencaoLote(B_Novo); }
    void B_AlteraClick() override { ManutencaoLote(B_Altera); }
    void B_ExcluiClick() override { ManutencaoLote(B_Exclui); }
    void B_ImprimeClick();
    void ManutencaoLote(QObject* sender);
    void DBLookupComboBox1CloseUp();
    void DBLookupComboBoxLinhaCloseUp();
    void AdrockDateTimeEdit1Exit();
    void SpeedButton3Click(); // Adianta
    void SpeedButton1Click(); // Retarda
    void SpeedButton4Click();
    void B_ExportarClick();
    void B_SolicitarMonitoramentoClick();
    void MainTableAfterOpen();
    void MainTableAfterScroll();
    void MainTableAfterInsert();
    void MainTableBeforePost();
    void MainTableBeforeDelete();
    // Text colour of a row: red when the lot may not start at its forecast.
    QVariant grdEscalaDrawCell(int row, int role) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Step D, remembering `lot` (the current one when Null) to return to afterwards.
    void refreshKeeping(const db::Value& lot);
    void openCompany(bool setLineFromList);
    void reopen(db::DataSet& q, std::initializer_list<std::pair<const char*, db::Value>> params);
    void rateRule();
    void inacState();
    void applyClosingCaption();
    void moveLot(const QStringList& block, QToolButton* button);
    // Reads Q_CarcacaPesagem again: the day's weighed carcasses.
    int64_t abatidos();
    void refuse(const QString& text, vorna::Dialogs::Icon icon, const QString& caption = {});
    void focusDetail(QWidget* editor);
    void showParameterDependentParts();

    bool m_exportedToInac = false;
    bool m_refreshing = false;
    int64_t m_abatidos = 0; // carcasses of the day at the last reading of Q_CarcacaPesagem
    bool m_editSetEnabled = true;
};

// The schedule window alive in the module (the last one created; null when none).
TF_AlteraEscalaAbate* F_AlteraEscalaAbate();

} // namespace schedule

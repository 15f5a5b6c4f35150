#pragma once

#include "db/DataSet.h"
#include "framework/TFilter5.h"
#include "schedule/EscalaAbateRelatorios.h"

#include <QPointer>
#include <map>

class QLabel;
class QRadioButton;

namespace framework {
class TF_Preview;
}

namespace schedule {

class TF_AlteraEscalaAbate;

// "Relatório de Escala de Abate": the user picks the kind of the printed schedule, a
// forecast ("Previsão") or the received lots ("Recebimento"); the installation's layout
// (LAYOUT_ESCALA_ABATE, A to F) picks the data set and the report, which "&OK" shows in the
// preview. The schedule window gives the date, company and line.
class TF_SelTipoEscalaAbate : public framework::TFilter5 {
    Q_OBJECT
public:
    explicit TF_SelTipoEscalaAbate(TF_AlteraEscalaAbate* owner);
    ~TF_SelTipoEscalaAbate() override;

    QLabel* Label1;
    QRadioButton* RBtn_Previsao;
    QRadioButton* RBtn_Recebimento;

    // The report data sets, by their names (Q_EscalaAbate_Prev, Q_EscAbate_LB ...).
    db::DataSet* dataSet(const QString& name) const;

    // What the last "&OK" chose (empty when the layout printed nothing) and the pages it
    // produced.
    relatorios::Escolha ultimaEscolha;
    // The preview while it is shown (tests look at it through the scripted dialogs).
    QPointer<framework::TF_Preview> F_Preview;

    // "&OK" after the base step: the layout's report for the chosen kind, in the preview.
    void Imprime();

    // What the reports print besides their rows; it keeps the notices' logo once loaded and
    // layout F's running first-animal number.
    relatorios::Contexto contexto;

private:
    TF_AlteraEscalaAbate* m_owner;
    std::map<QString, db::DataSet*> m_dataSets;
};

} // namespace schedule

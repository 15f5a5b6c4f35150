#include "framework/TF_Single_Form5.h"

#include "frame/Guard.h"
#include "framework/SqlClauses.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QToolBar>

namespace framework {

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    QCoreApplication::processEvents();
    setObjectName(QStringLiteral("F_Single_Form5"));
    // Sizeable, unlike its root.
    setWindowFlags(Qt::Window);
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    B_Sair = addButton(this, ToolBar1, PopupMenu3, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a tela"), QStyle::SP_DialogCloseButton,
                       QKeySequence(Qt::Key_Escape));
    Sair1 = B_Sair;
    connect(B_Sair, &QAction::triggered, this, vorna::guarded(this, [this] { B_SairClick(); }));
}

bool TF_Single_Form5::FormKeyPress(QKeyEvent* event) {
    return handleEnterKey(this, event, true);
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu3->popup(event->globalPos());
}

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_Consult_Form5"));
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    B_Sair->setStatusTip(QStringLiteral("Fechar a janela"));
    ToolBar1->addSeparator();
    using SP = QStyle::StandardPixmap;
    B_Localiza =
        addButton(this, ToolBar1, nullptr, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                  QStringLiteral("Localiza um registro"), SP::SP_FileDialogDetailedView);
    b_detalhe = addButton(this, ToolBar1, nullptr, QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                          QStringLiteral("Exibir detalhes do item selecionado"), SP::SP_FileDialogInfoView);
    b_imprime = addButton(this, ToolBar1, nullptr, QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir os dados da consulta"), SP::SP_DialogSaveButton);
    b_grafico = addButton(this, ToolBar1, nullptr, QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                          QStringLiteral("Exibir o gráfico da consulta"), SP::SP_ComputerIcon);
    connect(B_Localiza, &QAction::triggered, this, vorna::guarded(this, [this] { B_LocalizaClick(); }));
}

bool TF_Consult_Form5::PrintDialog1Execute(QPrinter& printer) {
    return vorna::dialogs().setupPrinter(printer);
}

void TF_Consult_Form5::CliqueTitulo(DBGrid* grid, const DBGrid::Column& Column) {
    if (grid && grid->dataSet()) orderDataSetBy(*grid->dataSet(), Column.FieldName);
}

} // namespace framework

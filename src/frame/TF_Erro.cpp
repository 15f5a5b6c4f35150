#include "frame/TF_Erro.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "frame/DatabaseComponent.h"
#include "frame/TF_ProcessarContabilizacaoInconsistencia.h"
#include "frame/WidgetDialogs.h"
#include "services/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vorna {

namespace {
QPointer<TF_Erro>& errorSlot() {
    static QPointer<TF_Erro> s;
    return s;
}
} // namespace

TF_Erro* F_Erro() {
    return errorSlot();
}

void setF_Erro(TF_Erro* window) {
    errorSlot() = window;
}

QString TF_Erro::messageOf(const std::exception& e) {
    if (auto* err = dynamic_cast<const db::Error*>(&e)) return err->message();
    return QString::fromUtf8(e.what());
}

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setStyleSheet(QStringLiteral("TF_Erro, QDialog { background: white; }"));
    resize(420, 200);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->lower();
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    Image2->setAlignment(Qt::AlignTop);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("color: navy; background: transparent;"));
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QPushButton(QStringLiteral("&OK"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(QStringLiteral("font-weight: bold; color: navy;"));
    SpeedButton1->setDefault(true);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Fechar1);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this] { Copiarinformaestcnicas1Click(); });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(Memo1->mapToGlobal(p)); });

    auto* top = new QHBoxLayout;
    top->addWidget(Image2);
    top->addWidget(Memo1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
}

void TF_Erro::SpeedButton1Click() {
    setModalResult(this, Dialogs::ModalResult::Ok);
}

QString TF_Erro::technicalInformation() const {
    return QStringList{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                       QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica}
        .join(u'\n');
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    if (QGuiApplication::clipboard()) QGuiApplication::clipboard()->setText(technicalInformation());
}

void TF_Erro::Translate(QObject*, const std::exception& E) {
    if (dynamic_cast<const db::Abort*>(&E)) return;
    const QString message = messageOf(E);
    if (!message.contains(QStringLiteral("CTB_ONLINE")))
        showTranslated(message);
    else
        showAccountingInconsistencies();
}

void TF_Erro::showTranslated(const QString& message) {
    sMensagemTecnica = message;
    const db::QueryResult r =
        db::connection().query(QStringLiteral("select vorna.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                               db::Params{{QStringLiteral("1"), message}});
    Memo1->setPlainText(r.empty() ? QString() : r.value(0, QStringLiteral("mensagem")).toString());
    dialogs().showModal(this);
}

void TF_Erro::showAccountingInconsistencies() {
    db::Connection& c = db::connection();
    c.execute(QStringLiteral("BEGIN") +
              QStringLiteral("  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
              QStringLiteral("END;"));
    const auto cleanup = [&c] {
        c.execute(QStringLiteral("BEGIN") +
                  QStringLiteral("  VORNA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
                  QStringLiteral("  DELETE VORNA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
                  QStringLiteral("END;"));
    };
    try {
        auto window = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
        window->Q_Inconsistencia_Open();
        if (window->recordCount() > 0) dialogs().showModal(window.get());
        window.reset();
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
}

} // namespace vorna

#pragma once

#include "db/DisplayFormat.h"
#include "framework/TF_DetailGrid5.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"
#include "support/TempPlant.h"

#include <QAction>
#include <QApplication>
#include <functional>

namespace receiving::test {

using vorna::test::ScriptedDialogs;

// The receiving list of the demo plant with its detail window, and what the tests of the
// detail share: opening an order, scripting the child windows, reading rows back.
class DetalhePlant : public vorna::test::TempPlant {
protected:
    DetalhePlant() : TempPlant({.demo = true, .windows = true, .company = 1}) {}

    using Modal = vorna::Dialogs::ModalResult;

    void SetUp() override {
        TempPlant::SetUp();
        dialogs->setShowWindows(true);
        list = std::make_unique<TF_RecebimentoGado>();
        list->show();
        QApplication::processEvents();
        dialogs->clear();
    }

    void TearDown() override {
        list.reset();
        TempPlant::TearDown();
    }

    TF_RecebimentoGadoDetalhe& detail() { return *list->detalhe(); }

    // Shows the detail on an order of the list's date, as the list does (FormShow runs on
    // the showing); an order of another line or day is listed first.
    TF_RecebimentoGadoDetalhe& open(qint64 order) {
        const db::QueryResult o = conn().query(
            QStringLiteral("SELECT ID_LINHA_PRODUCAO, DATA_ABATE FROM VORNA_PEC.ORDEM_COMPRA_GADO "
                           "WHERE ID_ORDEM_COMPRA_GADO = :ID"),
            db::Params{{QStringLiteral("ID"), db::Value(order)}});
        EXPECT_FALSE(o.empty()) << order;
        if (!o.empty()) {
            list->DBLookupComboBox1->setKeyValue(o.value(0, QStringLiteral("ID_LINHA_PRODUCAO")));
            list->AdrockDateTimeEdit1->setDate(o.value(0, QStringLiteral("DATA_ABATE")).toDate());
            list->B_LocalizaClick();
        }
        EXPECT_TRUE(list->MainTable->locate(QStringLiteral("Número Ordem Compra"), db::Value(order)))
            << order;
        TF_RecebimentoGadoDetalhe& d = detail();
        d.hide();
        d.setMaster(list->MainTable);
        d.show();
        QApplication::processEvents();
        return d;
    }

    // What the next child window shown does (its window, as the detail shows it).
    void onChild(std::function<void(QWidget*)> script, Modal result = Modal::Cancel) {
        dialogs->onModal([script = std::move(script), result](QWidget* w) {
            script(w);
            return result;
        });
    }

    // Triggers a window's action as its user does (through the event guard).
    static void click(QWidget* window, const char* action) {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }

    static bool editingState(const db::DataSet& q) {
        return q.state() == db::DataSet::State::Edit || q.state() == db::DataSet::State::Insert;
    }
    static void set(db::DataSet& q, const QString& field, const db::Value& v) {
        q.fieldByName(field).setValue(v);
    }

    using Fill = std::function<void(QWidget* window, db::DataSet& receipt)>;
    struct Entry {
        bool shown = false;      // the receipt entry window was opened
        bool saved = false;      // it closed after "&Grava"
        bool keptInEdit = false; // a refused save left it open with the receipt in edit
    };
    // A new receipt through "Inclui Recebimento do Gado", as the user enters it: `fill` types
    // into the receipt, "&Grava" saves. A refused receipt runs `retry` (when given: the user
    // corrects and saves again); one still refused is dropped when the window is closed.
    Entry newReceipt(TF_RecebimentoGadoDetalhe& d, const Fill& fill, const Fill& retry = {}) {
        Entry e;
        onChild([&](QWidget* w) {
            e.shown = true;
            fill(w, *d.Q_Recebimento);
            click(w, "B_Grava");
            QApplication::processEvents();
            if (w->isVisible()) {
                e.keptInEdit = d.Q_Recebimento->state() == db::DataSet::State::Insert;
                if (retry) {
                    retry(w, *d.Q_Recebimento);
                    click(w, "B_Grava");
                    QApplication::processEvents();
                }
            }
            e.saved = !w->isVisible();
            // Closing a refused receipt: its changes are not kept.
            if (!e.saved) dialogs->answer(ScriptedDialogs::No);
        });
        d.SpeedButton5->trigger();
        return e;
    }

    db::Value scalar(const QString& sql, const db::Params& p = {}) { return conn().scalar(sql, p); }
    qint64 count(const QString& table, const QString& where = {}) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                          .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toInt();
    }

    QStringList messageTexts() {
        QStringList texts;
        for (const auto& m : dialogs->messages())
            texts << m.text;
        return texts;
    }

    std::unique_ptr<TF_RecebimentoGado> list;
};

} // namespace receiving::test

#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace vorna {

// The CPF (Brazilian individual taxpayer number) check of the module's windows. Setting CPF
// recomputes Valid: blanks, dots and dashes may surround the digits; no digit at all is
// valid (an empty entry is the caller's to refuse); eleven digits are valid when both check
// digits follow the federal revenue's modulus-11 rule; any other character or count is not.
//
// Attached to an editor (setFocusControl), leaving the editor with an invalid number runs
// OnError (or beeps when none is set), selects the text and takes the focus back.
class TCheckCPF : public QObject {
    Q_OBJECT
public:
    explicit TCheckCPF(QObject* parent = nullptr);

    QString CPF() const { return m_cpf; }
    void setCPF(const QString& cpf);
    bool Valid() const { return m_valid; }

    QLineEdit* FocusControl() const { return m_focusControl; }
    void setFocusControl(QLineEdit* editor);
    std::function<void(TCheckCPF& sender)> OnError;

    // The rule itself, on a given text.
    static bool isValid(const QString& cpf);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_cpf;
    bool m_valid = true;
    QPointer<QLineEdit> m_focusControl;
};

} // namespace vorna

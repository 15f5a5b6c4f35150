#include "frame/TCheckCPF.h"

#include "frame/Guard.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace vorna {

TCheckCPF::TCheckCPF(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("CheckCPF1"));
}

bool TCheckCPF::isValid(const QString& cpf) {
    QString digits;
    for (const QChar c : cpf) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            digits.append(c);
        else if (c != u' ' && c != u'-' && c != u'.')
            return false;
    }
    if (digits.isEmpty()) return true;
    if (digits.size() != 11) return false;
    auto d = [&digits](int i) { return digits[i].unicode() - u'0'; };
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += d(i) * (i + 1);
    const int first = sum % 11 % 10;
    sum = first * 9;
    for (int i = 1; i < 9; ++i)
        sum += d(i) * i;
    const int second = sum % 11 % 10;
    return d(9) == first && d(10) == second;
}

void TCheckCPF::setCPF(const QString& cpf) {
    m_cpf = cpf;
    m_valid = isValid(cpf);
}

void TCheckCPF::setFocusControl(QLineEdit* editor) {
    if (m_focusControl) m_focusControl->removeEventFilter(this);
    m_focusControl = editor;
    if (editor) editor->installEventFilter(this);
}

bool TCheckCPF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_focusControl && event->type() == QEvent::FocusOut) {
        setCPF(m_focusControl->text());
        if (!m_valid) {
            if (OnError)
                runGuarded(this, [this] { OnError(*this); });
            else
                QApplication::beep();
            // The focus is already on its way elsewhere: bring it back once it has arrived.
            QPointer<QLineEdit> editor = m_focusControl;
            QTimer::singleShot(0, this, [editor] {
                if (!editor) return;
                editor->setFocus();
                editor->selectAll();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vorna

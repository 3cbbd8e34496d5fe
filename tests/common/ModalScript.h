#pragma once

#include "dialogs/ModalSeam.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <functional>

namespace zanthe::test {

// The button a test presses for "yes, go on": OK, or the default button of a
// question without one (the answer that keeps the user's data).
inline QAbstractButton* goOnButton(QMessageBox* box)
{
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        return ok;
    return box->defaultButton();
}

// Drives the program's modal dialogs through the modal seam. Each dialog
// that is not a message box goes to the next script in line; a dialog
// still open when its script returns is rejected, so a failed check can
// never leave a test waiting. Message boxes, nested ones included, are
// answered OK (or their default button) by pressing the real button, and
// their texts are recorded.
class ModalScript final {
public:
    using Script = std::function<void(QDialog*)>;

    explicit ModalScript(std::initializer_list<Script> scripts = {})
        : m_scripts(scripts)
    {
        setModalHook([this](QDialog* d) {
            if (auto* box = qobject_cast<QMessageBox*>(d)) {
                messages << box->text();
                QAbstractButton* answer =
                    questionAnswer != QMessageBox::NoButton ? box->button(questionAnswer) : nullptr;
                QTest::mouseClick(answer ? answer : goOnButton(box), Qt::LeftButton);
                return;
            }
            ++dialogsShown;
            if (!m_scripts.empty()) {
                Script script = std::move(m_scripts.front());
                m_scripts.pop_front();
                script(d);
            }
            if (d->isVisible())
                d->reject();
        });
    }
    ~ModalScript() { setModalHook({}); }

    QStringList messages;
    int dialogsShown = 0;
    // Pressed instead, in a message box that has it (No to a question).
    QMessageBox::StandardButton questionAnswer = QMessageBox::NoButton;

private:
    std::deque<Script> m_scripts;
};

// Answers the program's message boxes, in order, by pressing the real
// button of each box: true for OK, false for Cancel. Unexpected boxes are
// answered OK and counted in `unexpected`.
class MessageAnswerer final {
public:
    explicit MessageAnswerer(std::initializer_list<bool> answers = {})
        : m_answers(answers)
    {
        setModalHook([this](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            if (!box) {
                d->reject();
                return;
            }
            bool ok = true;
            if (m_answers.empty())
                ++unexpected;
            else {
                ok = m_answers.front();
                m_answers.pop_front();
            }
            QAbstractButton* b = ok ? goOnButton(box) : box->button(QMessageBox::Cancel);
            if (!b)
                b = goOnButton(box);
            texts << box->text();
            QTest::mouseClick(b, Qt::LeftButton);
        });
    }
    ~MessageAnswerer() { setModalHook({}); }

    QStringList texts;
    int unexpected = 0;

private:
    std::deque<bool> m_answers;
};

// Answers the program's message boxes, in order, by pressing the named
// button of each (Yes, No, Save, Discard, Cancel, ...); Default
// presses the box's default button as Enter would. Other dialogs are
// rejected. An unexpected box, or one without the named button, is left
// with its default button and counted in `unexpected`.
class ButtonAnswerer final {
public:
    static constexpr QMessageBox::StandardButton Default = QMessageBox::NoButton;

    explicit ButtonAnswerer(std::initializer_list<QMessageBox::StandardButton> answers = {})
        : m_answers(answers)
    {
        setModalHook([this](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            if (!box) {
                ++otherDialogs;
                d->reject();
                return;
            }
            texts << box->text();
            QAbstractButton* b = nullptr;
            if (!m_answers.empty()) {
                const QMessageBox::StandardButton answer = m_answers.front();
                m_answers.pop_front();
                b = answer == Default ? box->defaultButton() : box->button(answer);
            }
            if (!b) {
                ++unexpected;
                b = goOnButton(box);
            }
            // The default answer is given as the user would: with Enter.
            if (b && b == box->defaultButton())
                QTest::keyClick(box, Qt::Key_Return);
            else if (b)
                QTest::mouseClick(b, Qt::LeftButton);
        });
    }
    ~ButtonAnswerer() { setModalHook({}); }

    QStringList texts;
    int unexpected = 0;
    int otherDialogs = 0;

private:
    std::deque<QMessageBox::StandardButton> m_answers;
};

} // namespace zanthe::test

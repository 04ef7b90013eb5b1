/*
 * Hands queued actions to modal dialogs and gives those actions helpers to find, read and operate
 * controls. A script becomes current when constructed and puts the previous one back when
 * destroyed, so nested scripts must end in reverse order. RunModalDialog takes one action per
 * dialog through Next.
 */
#include "platform/ui/ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "platform/gdi/Text1252.h"
#include "platform/ui/CWnd.h"

namespace {
ModalScript* g_Current = nullptr;
}

ModalScript::ModalScript(int boundMs) : m_Bound(boundMs), m_Previous(g_Current)
{
    g_Current = this;
}

ModalScript::~ModalScript()
{
    g_Current = m_Previous;
}

ModalScript* ModalScript::Current()
{
    return g_Current;
}

void ModalScript::Push(Action action)
{
    m_Actions.push_back(std::move(action));
}

void ModalScript::PushClick(int id)
{
    // The click's result is dropped: if no button can be pressed, the dialog stays open until the
    // script's bound ends it.
    Push([id](QDialog* dialog) { ClickDlgItem(dialog, id); });
}

ModalScript::Action ModalScript::Next(QDialog* dialog)
{
    ++m_Shown;
    // Count and title are recorded before the queue is checked, so unanswered dialogs appear in
    // them too.
    m_Titles.push_back(ToWindows1252(dialog->windowTitle()));
    if (m_Actions.empty())
        return nullptr;
    Action action = std::move(m_Actions.front());
    m_Actions.pop_front();
    return action;
}

QWidget* FindDlgItem(QWidget* window, int id)
{
    if (QWidget* control = CWnd::FindControl(window, id))
        return control;
    // Buttons of message boxes sit inside the box's own button container.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (CWnd::GetControlId(button) == id)
            return button;
    }
    return nullptr;
}

std::string DlgItemText(QWidget* window, int id)
{
    QWidget* control = FindDlgItem(window, id);
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text().toStdString();
    return "";
}

BOOL ClickDlgItem(QWidget* window, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(FindDlgItem(window, id));
    if (!button || !button->isEnabled() || !button->isVisibleTo(window))
        return FALSE;
    button->click();
    return TRUE;
}

void SendKey(QWidget* window, int qtKey)
{
    // sendEvent delivers at once, so the window has handled both events on return. The events
    // carry no text, only the key code.
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
}

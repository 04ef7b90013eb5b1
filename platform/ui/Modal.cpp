#include "platform/ui/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWindow>

#include "platform/thread/UIThread.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/ModalScript.h"

namespace {

// The shown top-level window of the candidate, other than the dialog itself; null otherwise.
QWidget* ShownWindowOf(QWidget* candidate, const QDialog* dialog)
{
    if (!candidate)
        return nullptr;
    QWidget* window = candidate->window();
    return window != dialog && window->isVisible() ? window : nullptr;
}

// Makes the owner the dialog's transient parent: the window system keeps the dialog above it and
// Qt centres it there. No Qt parent: the owner's end never deletes the dialog.
void SetOwner(QDialog* dialog, QWidget* owner)
{
    dialog->winId();
    if (QWindow* handle = dialog->windowHandle())
        handle->setTransientParent(owner ? owner->windowHandle() : nullptr);
}

// The window the user works in: the modal window on top, the active window, the main window.
QWidget* ActiveOwnerWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    CWnd* main = AfxGetMainWnd();
    return main && main->GetSafeHwnd() ? main->GetWidget() : nullptr;
}

}  // namespace

int RunModalDialog(QDialog* dialog, QWidget* owner)
{
    if (!dialog)
        return -1;
    QWidget* window = ShownWindowOf(owner, dialog);
    if (!window)
        window = ShownWindowOf(ActiveOwnerWindow(), dialog);
    SetOwner(dialog, window);
    // Calls handed to the UI thread while a modal loop runs inside a handler would otherwise wait
    // for the handler to return.
    QTimer calls;
    calls.setInterval(10);
    QObject::connect(&calls, &QTimer::timeout, [] { RunPendingUICalls(); });
    calls.start();

    QTimer bound;
    bound.setSingleShot(true);
    if (ModalScript* script = ModalScript::Current()) {
        ModalScript::Action action = script->Next(dialog);
        QTimer::singleShot(0, &bound, [dialog, action, script] {
            if (action) {
                action(dialog);
            } else {
                script->CountUnanswered();
                dialog->done(2);  // IDCANCEL
            }
        });
        QObject::connect(&bound, &QTimer::timeout, [dialog, script] {
            if (dialog->isVisible()) {
                script->CountOverrun();
                dialog->done(2);
            }
        });
        bound.start(script->Bound());
    }
    return dialog->exec();
}

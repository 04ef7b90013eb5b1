#include "platform/ui/Modal.h"

#include <QDialog>
#include <QTimer>

#include "platform/thread/UIThread.h"
#include "platform/ui/ModalScript.h"

int RunModalDialog(QDialog* dialog)
{
    if (!dialog)
        return -1;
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

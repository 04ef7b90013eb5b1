/*
 * Runs a modal message box with the caller's button texts: Show keeps the settings in members, and
 * ShowOnUiThread builds the box, has OnInitDialog apply them, and reads the answer before the
 * window goes.
 */
#include "app/ui/frame/CMessageBox.h"

#include <QAbstractButton>

#include "platform/thread/UIThread.h"
#include "platform/ui/Modal.h"
#include "platform/ui/QtMessageBoxes.h"

CMessageBox::CMessageBox() = default;

int CMessageBox::Show(const char* message, const char* firstText, const char* secondText, int widening, UINT type,
                      UINT /*helpId*/)
{
    m_FirstText = firstText;
    m_SecondText = secondText;
    m_Widening = widening;
    m_Type = type;
    std::string text = message ? message : "";
    return UIThreadCall([this, &text] { return ShowOnUiThread(text.c_str()); }, MessageBoxDefaultAnswer(type));
}

int CMessageBox::ShowOnUiThread(const char* message)
{
    if (m_hWnd)
        return MessageBoxDefaultAnswer(m_Type);
    SetUpMessageBox(*this, message, nullptr, m_Type);
    MarkCreated(false);
    OnInitDialog();
    RunModalDialog(this);
    int answer = MessageBoxAnswer(*this, m_Type);
    DestroyWindow();
    return answer;
}

BOOL CMessageBox::OnInitDialog()
{
    for (QAbstractButton* button : buttons()) {
        int id = GetControlId(button);
        if (id != IDOK && id != IDCANCEL)
            continue;
        SetWidgetText(button, id == IDOK ? m_FirstText : m_SecondText);
        // Measured after the new text is set, so the widening adds to that text's width: a hint of
        // 80 and a widening of 20 give a minimum of 100.
        int natural = button->sizeHint().width();
        button->setMinimumWidth(natural + m_Widening);
    }
    return TRUE;
}

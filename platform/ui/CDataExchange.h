// Dialog data exchange: DoDataExchange moves values between a dialog's members and its controls,
// in both directions (m_bSaveAndValidate: controls to members).
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    CWnd* const m_pDlgWnd;
    const BOOL m_bSaveAndValidate;
    // Set by an exchange that found a value it cannot take; UpdateData then returns FALSE.
    bool m_bFail = false;
};

// Text of an edit control (or any control with a text).
void DDX_Text(CDataExchange* dx, int id, CString& value);
// An integer in an edit control: on taking it, a text that is no whole number shows "Please enter
// an integer." and fails the exchange.
void DDX_Text(CDataExchange* dx, int id, int& value);
// On taking the values: a value outside minimum to maximum shows "Please enter an integer between
// %d and %d." and fails the exchange. Only the first failure of an exchange is told.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
// A check box: 0 unchecked, 1 checked.
void DDX_Check(CDataExchange* dx, int id, int& value);
// The current entry of a list or combo box (-1 none).
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// Binds the member control to the dialog's control of the id (once per window).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// "Key Assignment": one of the controller operations for a key of an external controller. A key of
// 0 to 127 given at construction is fixed (the box offers only it); any other value offers all 128
// keys. Changing either box stores its value at once. Digits typed in the key box select the key of
// that number.
#pragma once

#include <string>

#include <QElapsedTimer>

#include "platform/ui/CDialog.h"

class CComboBox;

class CDialogKeyAssignment : public CDialog {
public:
    CDialogKeyAssignment(int key, int operation, CWnd* parent = nullptr);

    // The chosen operation (0 to 37), and the key through the optional out argument.
    int GetAssignment(int* key = nullptr) const;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeSelections();
    // A digit typed in the key box or its open list.
    void TypeKeyDigit(char digit, bool inList);

    int m_Key;
    int m_Operation;
    bool m_KeyFixed;
    CComboBox* m_pKeys = nullptr;
    CComboBox* m_pOperations = nullptr;
    // The digits typed so far, and when the last came.
    std::string m_TypedKey;
    QElapsedTimer m_TypedTime;
};

// "Key Assignment": one of the controller operations for a key of an external controller. A key of
// 0 to 127 given at construction is fixed (the box offers only it); any other value offers all 128
// keys. Changing either box stores its value at once.
#pragma once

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

private:
    void TakeSelections();

    int m_Key;
    int m_Operation;
    bool m_KeyFixed;
    CComboBox* m_pKeys = nullptr;
    CComboBox* m_pOperations = nullptr;
};

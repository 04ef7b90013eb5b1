// The dialog base: a QDialog whose controls the derived class builds in code (BuildDialog, the
// dialog resource as Qt layouts), with numeric control ids, data exchange, the command table and
// modal (DoModal) or modeless (Create) use. The window is sized to its controls when it is built
// and grows to hold what OnInitDialog put in them.
//
// Buttons send their id as a command: the command table first, then IDOK runs OnOK (exchange and
// end with IDOK) and IDCANCEL OnCancel (end with IDCANCEL). Enter sends the default button's id
// (IDOK when there is none), Escape and the close box IDCANCEL. Each creation builds the controls
// anew and runs OnInitDialog; DestroyWindow removes them.
#pragma once

#include <QDialog>

#include "platform/ui/CButton.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/CStatic.h"
#include "platform/ui/CWndT.h"

class CDialog : public CWndT<QDialog> {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; returns the value given to EndDialog, -1 when it cannot run.
    virtual INT_PTR DoModal();
    // Creates the dialog modelessly and shows it. FALSE when its window exists already. With a
    // parent (this one or the one given at construction) it is a tool window of the parent's
    // window: it stays above that window, which does not delete it.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    BOOL OnCommand(UINT id) override;
    UINT GetTemplateId() const { return m_nIDTemplate; }
    bool IsRunningModal() const { return m_bModal; }

    // Qt's accept and reject (Enter, Escape, close box) come here as IDOK and IDCANCEL.
    void accept() override;
    void reject() override;

protected:
    // Builds the controls and layouts of the dialog on this widget.
    virtual void BuildDialog() {}
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* /*dx*/) {}
    virtual void OnOK();
    virtual void OnCancel();
    void DestroyChildren() override;
    void keyPressEvent(QKeyEvent* event) override;

    // Builders for BuildDialog: the control is a child of this dialog with the id (0: none) and
    // the 8-bit text; buttons send their id as a command.
    template <class T>
    T* AddControl(int id, const char* text = nullptr)
    {
        T* control = new T(this);
        InitControl(control, id, text);
        return control;
    }
    CButton* AddButton(int id, const char* text, bool isDefault = false);
    // A static that shows the bitmap resource; it shows nothing when the id names none.
    CStatic* AddPicture(int id, UINT bitmapId);
    // Lets the window grow to hold its controls as they are now (boxes filled since it was sized);
    // it never shrinks, and a window not shown yet is centred again as at creation. DoModal and
    // Create run it after OnInitDialog.
    void FitToContents();

private:
    void InitControl(QWidget* control, int id, const char* text);
    void Build(CWnd* parent);
    void KeepAboveParent();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nResult = -1;
};

// "MIDI Controllers": a modeless dialog with six slots, each with a vertical slider (0 to 127), that
// sends MIDI messages to one chosen instrument. Mode 0 (controller board): each slot sends a control
// change of the controller it names with the slider as its value. Mode 1 (message files): each slot
// sends one message, or every message, of the message files loaded (*.mmd, *.mmh), with the slider
// in its variable byte and its checksum computed. The application keeps one of each mode for the
// life of the program; the loaded files and the slots stay while the window is closed.
//
// Until an enabled instrument is chosen the target is a General MIDI instrument of the dialog's own,
// which has no port: nothing is sent. The instrument box always shows the target.
#pragma once

#include <vector>

#include "app/instruments/MessageFile.h"
#include "app/instruments/SenderMessages.h"
#include "app/shared/InstrumentIds.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/CColumnListRows.h"
#include "platform/ui/CDialog.h"

class CComboBox;
class CInstrument;
class CInstrumentApplication;
class CListBox;
class CSliderCtrl;

class CDialogMessageSenderMIDI : public CDialog {
public:
    explicit CDialogMessageSenderMIDI(CInstrumentApplication* app = nullptr);
    ~CDialogMessageSenderMIDI() override;

    // Stores the mode and creates the window (a tool window of the owner's window when given); in
    // mode 1 the first time, the file dialog of "Add File ..." opens at once. FALSE when the window
    // exists already.
    BOOL CreateModeless(int mode, CWnd* owner = nullptr);
    bool HasWindow() const { return GetSafeHwnd() != nullptr; }

    // Reads a message file chosen in the file dialog (or the path given) and adds it to the list.
    void ReadMessageFile(const char* path = nullptr);
    // 0 empties the preview; 1 previews the selected slot, 2 all six; 3 sends the selected slot,
    // 4 all six.
    void ShowOrSendMessages(int kind);

    int GetMode() const { return m_Settings.mode; }
    int GetTargetId() const { return m_TargetId; }
    const std::vector<MESSAGE_FILE_ENTRY>& GetMessages() const { return m_Messages; }
    const CColumnListTexts& GetPreview() const { return m_Preview; }
    MESSAGE_SENDER_SETTINGS& Settings() { return m_Settings; }

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void FillChoiceBoxes();
    void FillFileList();
    void FillInstruments();
    void FillChannels();
    void RefreshSlots();
    void OnSlotValue(int slot, int value);
    void OnChoiceChanged(int slot);
    void OnChannelChanged();
    void OnInstrumentChanged();
    void OnFilesSelected();
    void OnClearList();
    void Send(const SENDER_MESSAGES& messages);
    void CloseWindow();

    CInstrumentApplication* m_pApp;
    MESSAGE_SENDER_SETTINGS m_Settings;
    std::vector<CString> m_FilePaths;
    std::vector<BYTE> m_FileSelected;
    std::vector<MESSAGE_FILE_ENTRY> m_Messages;
    int m_SelectedSlot = -1;
    int m_SendImmediately = 0;
    int m_TargetId = INSTRUMENT_NONE;
    CInstrument* m_pTarget = nullptr;
    CInstrument* m_pOwnInstrument = nullptr;
    bool m_OpenFileOnCreate = true;
    bool m_Filling = false;
    bool m_Sending = false;
    bool m_SendAgain = false;

    CColumnListTexts m_Preview;
    CColumnList* m_pPreview = nullptr;
    CSliderCtrl* m_pSliders[SENDER_SLOTS] = {};
    CComboBox* m_pChoices[SENDER_SLOTS] = {};
    CComboBox* m_pChannels = nullptr;
    CComboBox* m_pInstruments = nullptr;
    CListBox* m_pFiles = nullptr;
};

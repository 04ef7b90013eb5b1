// "MIDI Controllers": a modeless dialog with six slots, each with a vertical slider (0 to 127), that
// sends MIDI messages to one chosen instrument. Mode 0 (controller board): each slot sends a control
// change of the controller it names with the slider as its value. Mode 1 (message files): each slot
// sends one message, or every message, of the message files loaded (*.mmd, *.mmh), with the slider
// in its variable byte and its checksum computed. The application keeps one of each mode for the
// life of the program; the loaded files and the slots stay while the window is closed.
//
// Until an enabled instrument is chosen the target is a General MIDI instrument of the dialog's own,
// which has no port: nothing is sent. The instrument box always shows the target.
//
// A file is read by a worker while the window goes on (a large one with the application's progress
// window); its messages join the others when it is read, and another file can be added only then.
// The messages are kept compactly (CMessageFileStore); the choice boxes and the preview make their
// entries and lines from them when they are drawn.
#pragma once

#include <memory>
#include <vector>

#include "app/arranger/ArrangerJobs.h"
#include "app/instruments/CMessageFileStore.h"
#include "app/instruments/CSenderMessages.h"
#include "app/instruments/SenderMessages.h"
#include "app/shared/InstrumentIds.h"
#include "app/ui/dialogs/CSenderPreviewRows.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/CDialog.h"

class CComboBox;
class CInstrument;
class CInstrumentApplication;
class CListBox;
class CSenderChoiceModel;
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

    // Reads a message file chosen in the file dialog (or the path given) on the worker and adds it
    // to the list when it is read; nothing while another file is read.
    void ReadMessageFile(const char* path = nullptr);
    // Whether a file is being read.
    bool IsReading() const { return m_Reading; }
    // 0 empties the preview; 1 previews the selected slot, 2 all six; 3 sends the selected slot,
    // 4 all six.
    void ShowOrSendMessages(int kind);

    int GetMode() const { return m_Settings.mode; }
    int GetTargetId() const { return m_TargetId; }
    const CMessageFileStore& GetMessages() const { return m_Messages; }
    const CColumnListRows& GetPreview() const { return m_PreviewRows; }
    MESSAGE_SENDER_SETTINGS& Settings() { return m_Settings; }

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void FillChoiceBoxes();
    // The choice boxes of the loaded messages as wide as their widest entry.
    void FitChoiceWidths();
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
    struct FILE_READ;
    // On the user-interface thread when the worker has read the file.
    void OnFileRead(const std::shared_ptr<FILE_READ>& read);
    // "Add File ..." and "Clear List" are off while a file is read or messages go out.
    void EnableFileButtons();
    void Send(const CSenderMessages& messages);
    void CloseWindow();

    CInstrumentApplication* m_pApp;
    MESSAGE_SENDER_SETTINGS m_Settings;
    std::vector<CString> m_FilePaths;
    std::vector<BYTE> m_FileSelected;
    CMessageFileStore m_Messages;
    int m_SelectedSlot = -1;
    int m_SendImmediately = 0;
    int m_TargetId = INSTRUMENT_NONE;
    CInstrument* m_pTarget = nullptr;
    CInstrument* m_pOwnInstrument = nullptr;
    bool m_OpenFileOnCreate = true;
    bool m_Filling = false;
    bool m_Sending = false;
    bool m_SendAgain = false;
    bool m_Reading = false;

    // The reader; the calls it posts back find the dialog only while it lives.
    CArrangerJobs m_Reader;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);

    std::unique_ptr<CSenderChoiceModel> m_pChoiceModel;
    CSenderMessages m_PreviewMessages;
    CSenderPreviewRows m_PreviewRows{&m_PreviewMessages};
    CColumnList* m_pPreview = nullptr;
    CSliderCtrl* m_pSliders[SENDER_SLOTS] = {};
    CComboBox* m_pChoices[SENDER_SLOTS] = {};
    CComboBox* m_pChannels = nullptr;
    CComboBox* m_pInstruments = nullptr;
    CListBox* m_pFiles = nullptr;
};

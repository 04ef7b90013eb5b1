// "MIDI Connection" (dialog 523): the MIDI OUT and IN devices of an instrument (kind 0), or the MIDI
// IN device and the target instrument of an external controller (kind 2). The device names come
// from the application's device list (CDeviceDialogApplication), enumerated afresh. While it is
// open the dialog writes each accepted choice into the settings record it was given; Cancel puts
// back the names given at construction. A device that another enabled instrument uses is refused
// and the previous choice stays. After OK the caller reads the indexes and targets, or the names.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CDialog.h"

class CDeviceDialogApplication;
class CDeviceListMIDI;
class CInstrument;
class CWorkspaceSettings;
struct INSTRUMENT_SETTINGS;

constexpr int DEVICE_DIALOG_INSTRUMENT = 0;
constexpr int DEVICE_DIALOG_CONTROLLER = 2;

class CDialogDeviceMIDI : public CDialog {
public:
    // settings null: the application's. app null: no device, no instrument.
    CDialogDeviceMIDI(int kind, std::int16_t instrumentId, const CString* outName, const CString* inName,
                      std::int16_t target1, std::int16_t target2, INSTRUMENT_SETTINGS* record,
                      const CWorkspaceSettings* settings, CDeviceDialogApplication* app, CWnd* parent = nullptr);

    // The IN list's name at the IN index, as CDeviceListMIDI::GetDeviceName gives it: 0 found, 1
    // "Not specified" (no device).
    int GetSelectedInDevice(CString* name) const;
    // Kind 0: the OUT list's name at the OUT index (which 0 and 1 alike). A controller has no OUT
    // device: "Not specified" and 1.
    int GetSelectedOutDevice(CString* name, int which) const;

    std::int16_t m_Target1;
    std::int16_t m_Target2;
    int m_OutIndex = 0;
    int m_InIndex = 0;

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;

private:
    void FillInList();
    void TakeInChoice();
    // Choice 0 is list 1288, choice 1 list 1289.
    void FillList(int choice);
    void TakeChoice(int choice);
    CComboBox& List(int choice) { return choice == 0 ? m_First : m_Second; }
    const CDeviceListMIDI* Devices() const;
    CString RecordName(bool input) const;
    // The record's IN or OUT name := the device of the index; "Not specified" writes nothing.
    void WriteRecordName(bool input, int index);

    CString m_SavedOutName;
    CString m_SavedInName;
    CDeviceDialogApplication* m_pApp;
    const CWorkspaceSettings* m_pSettings;
    int m_Kind;
    INSTRUMENT_SETTINGS* m_pRecord;
    CInstrument* m_pInstrument = nullptr;
    bool m_Initialising = true;
    std::int16_t m_InstrumentId;
    CComboBox m_First;
    CComboBox m_Second;
    CComboBox m_In;
    QMetaObject::Connection m_Changed[3];
};

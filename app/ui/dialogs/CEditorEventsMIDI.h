// "MIDI Events": the events of one track as a table, filtered by message type, channel and
// sub-channel, in decimal or hexadecimal, with exports as CSV, as a hexadecimal message file or (for
// captured traffic) as a Standard MIDI File. Its sources: a track of the song in the song workspace
// (kind 0), a track of an element of the style in the style workspace (kind 1), or the traffic the
// online monitor captures (kind 2), which keeps coming while the dialog is open.
//
// Captured events are appended by the processing threads under CaptureTrackLock; the dialog copies
// every event that came since its last look, under that lock, into a track of its own on the
// user-interface thread, and lists it from there. The threads only tell the capture listener, which
// hands the news to the user-interface thread (one call at a time).
#pragma once

#include "app/songs/CEditorTrack.h"
#include "app/songs/CEventListRows.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/CColumnListRows.h"
#include "platform/ui/CDialog.h"

class CCaptureListener;
class CComboBox;
class CRecordTrack;
class CInstrument;
class CMiruvoApp;
class CSongMIDI;
class CSongPara;
class CTrackMIDI;

// No track or sub-channel given by the caller: the list starts with a track of its own choice.
constexpr int EVENT_EDITOR_NO_PRESET = -100;

class CEditorEventsMIDI : public CDialog {
public:
    CEditorEventsMIDI(CMiruvoApp* app, int kind, int trackSelectable, CInstrument* instrument, int presetTrack,
                      int presetSub, CWnd* parent = nullptr);
    ~CEditorEventsMIDI() override;

    // What the online monitor tells while the editor of captured traffic is open: the processing
    // threads call it after each captured event.
    static CCaptureListener* CaptureListener();
    // Captured events arrived (user-interface thread): they are listed; the first switches the
    // close button to "Stop".
    void OnEventsReceived();

    // The list (for tests): the shown track, and the rows.
    int GetTrack() const { return m_Track; }
    const CEventListRows& GetRows() const { return m_Rows; }

    int m_Division = 1;
    int m_Variation = 1;
    int m_ChordType = 0;

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;

private:
    class ListRows : public CColumnListRows {
    public:
        explicit ListRows(const CEventListRows* rows) : m_pRows(rows) {}
        int RowCount() const override { return m_pRows->RowCount(); }
        CString CellText(int row, int column) const override { return m_pRows->CellText(row, column); }
        bool RowColour(int row, DWORD* colour) const override;

    private:
        const CEventListRows* m_pRows;
    };

    // The song and track for the current choices; null when there is none.
    void LookUpTrack();
    void FillBoxes();
    void FillVariations();
    void FillSubChannels();
    void FillEventList(bool append);
    // kind 2: the captured events since the last look copied into m_Captured.
    void CopyCaptured();
    void ReadFilters();
    void OnBoxChanged(int id);
    void Export(int type);
    void ExportMidiFile();
    void Close();
    CRecordTrack* CaptureSource() const;
    CString Caption() const;
    const CSongPara* SongPara() const;

    CMiruvoApp* m_pApp;
    int m_SourceKind;
    CInstrument* m_pInstrument;
    int m_TrackSelectable;
    int m_PresetTrack;
    int m_PresetSub;
    int m_Track = 0;
    int m_SubFilter = 0;
    int m_ChannelFilter = 0;
    int m_ShowNotes = 1;
    int m_ShowControllers = 1;
    int m_ShowPatches = 1;
    int m_ShowPressure = 1;
    int m_ShowPitchBend = 1;
    int m_ShowSysEx = 0;
    int m_Hex = 0;
    int m_SysExByteRows = 1;
    int m_SubChannelCount = 0;
    bool m_ListReady = false;
    bool m_Stopped = true;
    bool m_Filling = false;
    CSongMIDI* m_pSong = nullptr;
    CTrackMIDI* m_pTrack = nullptr;

    // Captured traffic: the copy listed, and the source event copied last.
    CEditorTrack m_Captured;
    CTrackMIDI* m_pCaptureSource = nullptr;
    POSITION m_SourceLast = nullptr;
    int m_SourceCopied = 0;

    CEventListRows m_Rows;
    ListRows m_ListRows{&m_Rows};
    CColumnList* m_pList = nullptr;
    CComboBox* m_pDivisions = nullptr;
    CComboBox* m_pVariations = nullptr;
    CComboBox* m_pChords = nullptr;
    CComboBox* m_pTracks = nullptr;
    CComboBox* m_pSubChannels = nullptr;
    CComboBox* m_pChannels = nullptr;
    QWidget* m_pSubCaption = nullptr;
};

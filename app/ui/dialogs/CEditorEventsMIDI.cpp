/*
 * Lists the MIDI events of one track, taken from the loaded song, from an element of the loaded
 * style or from captured input. LookUpTrack turns the box choices into m_pTrack, and FillEventList
 * hands the filters and that track to m_Rows, from which the list draws. For captured input, other
 * threads announce events through CaptureForwarder, which posts to the user-interface thread;
 * there CopyCaptured moves what is new into m_Captured under a lock, so the list works on a
 * private copy. m_Filling mutes the boxes while code fills them, and m_ListReady holds back list
 * updates outside the dialog's working life.
 */
#include "app/ui/dialogs/CEditorEventsMIDI.h"

#include <atomic>
#include <mutex>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/application/CMiruvoApp.h"
#include "app/application/CTrafficRecorder.h"
#include "app/songs/COnlineMonitorMIDI.h"
#include "app/songs/CEditorStyle.h"
#include "app/ui/dialogs/DialogCombos.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CComboBox.h"
#include "suite/PathHelpers.h"

namespace {

// The value of m_Track that stands for a song's m_ControlTrack; values from 0 up are indexes into
// m_Tracks.
constexpr int kControlTrack = -1;
// Entry i is the track index for entry i of kStyleTrackNames, so DRUMS is track 9 and ACC 1 is
// track 0. Both arrays must keep the same order.
constexpr int kStyleTracks[8] = {9, 1, 0, 2, 4, 6, 7, 8};
constexpr const char* kStyleTrackNames[8] = {" DRUMS", " BASS", " ACC 1", " ACC 2", " ACC 3", " ACC 4", " ACC 5", " ACC 6"};
constexpr const char* kDivisions[5] = {" INTRO", " MAIN", " ENDING", " FILL-UP", " FILL-DOWN"};
constexpr const char* kChords[3] = {" MAJOR", " minor", " 7th"};
// Indexes into kDivisions of the two divisions that have three variations instead of four.
constexpr int kFillUp = 3;
constexpr int kFillDown = 4;

// The editor of captured traffic that is open (user-interface thread only).
CEditorEventsMIDI* g_OpenEditor = nullptr;

// Hands the processing threads' news to the user-interface thread, one call at a time: a call
// still waiting covers every event that comes before it runs.
class CaptureForwarder : public CCaptureListener {
public:
    void OnEventsReceived() override
    {
        // exchange returns the old value, so only the thread that changes it from false to true
        // posts a call.
        if (m_Pending.exchange(true))
            return;
        UIThreadPost([this] {
            // Cleared before the editor copies. An event that arrives during the copy then posts a
            // new call; if the flag were cleared afterwards, that event could stay unseen until
            // the next one.
            m_Pending.store(false);
            // The editor may have been closed between the post and this call.
            if (g_OpenEditor)
                g_OpenEditor->OnEventsReceived();
        });
    }

private:
    std::atomic<bool> m_Pending{false};
};


} // namespace

CCaptureListener* CEditorEventsMIDI::CaptureListener()
{
    // One object for the whole run of the program, so its pointer stays valid for the processing
    // threads whether an editor is open or not.
    static CaptureForwarder forwarder;
    return &forwarder;
}

bool CEditorEventsMIDI::ListRows::RowColour(int row, DWORD* colour) const
{
    // A row without an event has no colour of its own; *colour is then left as it was.
    if (!m_pRows->RowEvent(row))
        return false;
    *colour = m_pRows->RowColour(row);
    return true;
}

CEditorEventsMIDI::CEditorEventsMIDI(CMiruvoApp* app, int kind, int trackSelectable, CInstrument* instrument,
                                     int presetTrack, int presetSub, CWnd* parent)
    : CDialog(IDD_EVENTS_MIDI, parent), m_pApp(app), m_SourceKind(kind), m_pInstrument(instrument),
      m_TrackSelectable(trackSelectable), m_PresetTrack(presetTrack), m_PresetSub(presetSub)
{
    // May still find nothing; CaptureSource then falls back on the online monitor's own track.
    if (kind == EVENT_SOURCE_CAPTURE && !m_pInstrument && app)
        m_pInstrument = app->FindInstrument(app->m_OnlineMonitor.GetInId());
    if (kind == EVENT_SOURCE_STYLE && app)
        if (CEditorStyle* style = app->m_EditorPlayer.GetStyle()) {
            int division = -1, variation = -1, chord = -1;
            // Starts at the style's current element. If there is none, the three members keep the
            // defaults they were declared with.
            if (style->GetCurrentElement(&division, &variation, &chord) && division >= 0) {
                m_Division = division;
                m_Variation = variation;
                m_ChordType = chord;
            }
        }
    // The first track: the one given, else track 0 or the first with events (song), DRUMS (style),
    // the capture track.
    if (presetTrack >= -10) {
        // Values down to -10 count as a given track, among them -1 for the control track; anything
        // lower means none was given. BuildDialog uses the same limit to decide on the track box.
        m_Track = presetTrack;
    } else if (kind == EVENT_SOURCE_SONG) {
        m_Track = 0;
        CEditorSong* song = app ? app->m_EditorPlayer.GetSong() : nullptr;
        if (song && !song->m_Tracks[0].HasEvents())
            for (int t = 0; t < SONG_TRACKS; ++t)
                if (song->m_Tracks[t].HasEvents()) {
                    m_Track = t;
                    break;
                }
    } else {
        m_Track = kind == EVENT_SOURCE_STYLE ? 9 : 0;
    }
    // presetSub counts from 0, while the filter counts from 1 and uses 0 for all: a preset of 2
    // becomes filter 3.
    m_SubFilter = presetSub >= 0 ? presetSub + 1 : 0;
    // System-exclusive events are shown from the start only for a negative track number, such as
    // the control track.
    m_ShowSysEx = m_Track < 0 ? 1 : 0;
    m_Hex = kind == EVENT_SOURCE_CAPTURE ? 1 : 0;
    m_SysExByteRows = kind == EVENT_SOURCE_CAPTURE ? 0 : 1;
}

CEditorEventsMIDI::~CEditorEventsMIDI()
{
    // Repeats the step in OnDestroy, so that no posted call can reach a deleted editor, whichever
    // way it ends.
    if (g_OpenEditor == this)
        g_OpenEditor = nullptr;
}

void CEditorEventsMIDI::BuildDialog()
{
    SetWindowText("MIDI Events");
    // Signals raised while the controls are being made must not fill a list that does not exist
    // yet; OnInitDialog sets the flag.
    m_ListReady = false;
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    auto* filters = AddControl<QGroupBox>(0, "Show");
    auto* filterGrid = new QGridLayout(filters);
    const std::pair<int, const char*> boxes[6] = {{IDC_EVENTS_NOTES, "Notes"},
                                                   {IDC_EVENTS_CONTROLLERS, "Controllers"},
                                                   {IDC_EVENTS_PATCHES, "Patches / Prog. Ch,"},
                                                   {IDC_EVENTS_PRESSURE, "Pressure (Key / Ch.)"},
                                                   {IDC_EVENTS_PITCH_BEND, "Pitch Bender "},
                                                   {IDC_EVENTS_SYSEX, "Sys-Exclusive"}};
    // Fills column by column with three boxes in each: Pressure, at index 3, goes to row 0 of
    // column 1.
    for (int i = 0; i < 6; ++i)
        filterGrid->addWidget(AddControl<QCheckBox>(boxes[i].first, boxes[i].second), i % 3, i / 3);
    top->addWidget(filters);

    auto* format = AddControl<QGroupBox>(0, "Values");
    auto* formatLayout = new QVBoxLayout(format);
    formatLayout->addWidget(AddControl<QRadioButton>(IDC_EVENTS_DECIMAL, "Decimal"));
    formatLayout->addWidget(AddControl<QRadioButton>(IDC_EVENTS_HEXADECIMAL, "Hexadecimal"));
    top->addWidget(format);

    auto* choices = new QGridLayout;
    int column = 0;
    // Adds a caption with its combo box below it and moves on to the next column. Only the choices
    // that the source kind and the presets leave open get a box, so the other box pointers have to
    // be tested before use.
    auto addBox = [&](const char* caption, int id) {
        auto* box = AddControl<CComboBox>(id);
        auto* label = AddControl<QLabel>(0, caption);
        // Remembered because FillSubChannels hides this caption together with its box.
        if (id == IDC_EVENTS_SUB_CHANNEL)
            m_pSubCaption = label;
        choices->addWidget(label, 0, column);
        choices->addWidget(box, 1, column++);
        QObject::connect(box, &QComboBox::currentIndexChanged, this, [this, id](int) {
            // Filling a box changes its index as well; without this check each refill would start
            // another lookup and rebuild.
            if (!m_Filling)
                OnBoxChanged(id);
        });
        return box;
    };
    if (m_SourceKind == EVENT_SOURCE_STYLE) {
        m_pDivisions = addBox("Division", IDC_EVENTS_DIVISION);
        m_pVariations = addBox("Variation", IDC_EVENTS_VARIATION);
        m_pChords = addBox("Chord", IDC_EVENTS_CHORD);
    }
    // Left out when the caller fixed the track, as the choice is then already made.
    if (m_SourceKind != EVENT_SOURCE_CAPTURE && m_TrackSelectable && m_PresetTrack < -10)
        m_pTracks = addBox("Track ", IDC_EVENTS_TRACK);
    if (m_SourceKind != EVENT_SOURCE_CAPTURE && m_PresetSub < 0)
        m_pSubChannels = addBox("SubChannel", IDC_EVENTS_SUB_CHANNEL);
    if (m_SourceKind == EVENT_SOURCE_CAPTURE) {
        m_pChannels = addBox("MIDI Channel", IDC_EVENTS_CHANNEL);
        choices->addWidget(AddButton(IDC_EVENTS_DELETE, "Delete Events"), 1, column++);
    }
    top->addLayout(choices);
    top->addStretch(1);
    layout->addLayout(top);

    if (m_SourceKind == EVENT_SOURCE_CAPTURE)
        layout->addWidget(AddControl<QLabel>(IDC_EVENTS_CAPTION, Caption()));
    m_pList = AddControl<CColumnList>(IDC_EVENTS_LIST);
    std::vector<COLUMN_LIST_COLUMN> columns;
    int width = 0;
    for (int c = 0; c < EVENT_LIST_COLUMNS; ++c) {
        columns.push_back({CEventListRows::ColumnTitle(m_SourceKind, c), CEventListRows::ColumnWidth(m_SourceKind, c),
                           Qt::AlignLeft | Qt::AlignVCenter});
        width += CEventListRows::ColumnWidth(m_SourceKind, c);
    }
    m_pList->SetColumns(columns);
    // The list keeps using m_ListRows, a member, so the rows live as long as the dialog does.
    m_pList->SetRows(&m_ListRows);
    m_pList->setMinimumSize(width + 30, 420);
    // Fixed-width digits keep the columns of numbers aligned.
    QFont fixed = m_pList->font();
    fixed.setFamily(QStringLiteral("Liberation Mono"));
    fixed.setStyleHint(QFont::Monospace);
    m_pList->setFont(fixed);
    layout->addWidget(m_pList, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_EVENTS_EXPORT_CSV, "Export  *.csv"));
    buttons->addWidget(AddButton(IDC_EVENTS_EXPORT_MMH, "Export *.mmh"));
    auto* mid = AddButton(IDC_EVENTS_EXPORT_MID, "Export *.mid");
    // ExportMidiFile writes m_Captured, which has contents only for captured input.
    mid->setEnabled(m_SourceKind == EVENT_SOURCE_CAPTURE);
    buttons->addWidget(mid);
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, m_Stopped ? "Close" : "Stop", true));
    layout->addLayout(buttons);
}

BOOL CEditorEventsMIDI::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Stays set until all boxes are filled, so that OnBoxChanged does not run on half-filled
    // boxes.
    m_Filling = true;
    CheckDlgButton(IDC_EVENTS_NOTES, m_ShowNotes);
    CheckDlgButton(IDC_EVENTS_CONTROLLERS, m_ShowControllers);
    CheckDlgButton(IDC_EVENTS_PATCHES, m_ShowPatches);
    CheckDlgButton(IDC_EVENTS_PRESSURE, m_ShowPressure);
    CheckDlgButton(IDC_EVENTS_PITCH_BEND, m_ShowPitchBend);
    CheckDlgButton(IDC_EVENTS_SYSEX, m_ShowSysEx);
    CheckDlgButton(IDC_EVENTS_DECIMAL, m_Hex ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_EVENTS_HEXADECIMAL, m_Hex ? BST_CHECKED : BST_UNCHECKED);
    // Must come before FillBoxes, which needs m_SubChannelCount for the sub-channel entries.
    LookUpTrack();
    FillBoxes();
    m_Filling = false;
    m_ListReady = true;
    if (m_SourceKind == EVENT_SOURCE_CAPTURE) {
        // From here on the posted calls of CaptureForwarder reach this editor.
        g_OpenEditor = this;
        CopyCaptured();
    }
    FillEventList(false);
    return TRUE;
}

void CEditorEventsMIDI::OnDestroy()
{
    if (g_OpenEditor == this)
        g_OpenEditor = nullptr;
    // Makes FillEventList and OnEventsReceived return at once while the window goes away.
    m_ListReady = false;
}

// The track that captured events are recorded into: that of the instrument, or else the first
// track of the online monitor's capture song. Other threads work with it, so CopyCaptured and the
// delete command call this while holding CaptureTrackLock.
CRecordTrack* CEditorEventsMIDI::CaptureSource() const
{
    if (!m_pApp)
        return nullptr;
    if (m_pInstrument)
        return &m_pInstrument->m_InRecordTrack;
    return &m_pApp->m_OnlineMonitor.m_CaptureSong.m_Tracks[0];
}

// Names the port only while the online monitor has a thread and an instrument is known; otherwise
// the instrument's name is used, or neither.
CString CEditorEventsMIDI::Caption() const
{
    CString text;
    if (!m_pApp || !m_pInstrument) {
        text = "Data received at MIDI Input:";
    } else if (m_pApp->m_OnlineMonitor.GetMonitorThread()) {
        text.Format("Data received at MIDI Port \"%s\":", m_pApp->m_OnlineMonitor.GetDeviceName().GetString());
    } else {
        CString name;
        m_pApp->GetInstrumentName(m_pInstrument->m_TypeId, &name);
        text.Format("Data received at MIDI Ports of \"%s\":", name.GetString());
    }
    return text;
}

// For a style the parameters come from the style as a whole and not from the element shown.
// Captured input has none, so callers must expect null.
const CSongPara* CEditorEventsMIDI::SongPara() const
{
    if (!m_pApp || m_SourceKind == EVENT_SOURCE_CAPTURE)
        return nullptr;
    if (m_SourceKind == EVENT_SOURCE_STYLE) {
        CEditorStyle* style = m_pApp->m_EditorPlayer.GetStyle();
        return style ? &style->m_Para : nullptr;
    }
    return m_pSong ? &m_pSong->m_Para : nullptr;
}

void CEditorEventsMIDI::LookUpTrack()
{
    // Cleared first, so that a missing song or element, or a track number out of range, leaves
    // m_pTrack null and not pointing at the previous track.
    m_pSong = nullptr;
    m_pTrack = nullptr;
    m_SubChannelCount = 0;
    if (!m_pApp)
        return;
    CEditorSong* song = nullptr;
    if (m_SourceKind == EVENT_SOURCE_SONG) {
        song = m_pApp->m_EditorPlayer.GetSong();
    } else if (m_SourceKind == EVENT_SOURCE_STYLE) {
        CEditorStyle* style = m_pApp->m_EditorPlayer.GetStyle();
        // Each combination of division, variation and chord is a song of its own, which is why a
        // change in any of these boxes needs a new lookup.
        song = style ? style->GetElement(m_Division, m_Variation, m_ChordType) : nullptr;
    } else {
        // The list reads the private copy, never the track that is still being recorded. The
        // sub-channel count stays 0 here.
        m_pTrack = &m_Captured;
        return;
    }
    if (!song)
        return;
    m_pSong = song;
    if (m_Track == kControlTrack)
        m_pTrack = &song->m_ControlTrack;
    else if (m_Track >= 0 && m_Track < SONG_TRACKS)
        m_pTrack = &song->m_Tracks[m_Track];
    if (m_pTrack)
        m_SubChannelCount = m_pTrack->m_PatchList.GetCount();
}

void CEditorEventsMIDI::FillBoxes()
{
    // The three style boxes are created together, so one test covers them all.
    if (m_pDivisions) {
        m_pDivisions->ResetContent();
        for (int d = 0; d < 5; ++d)
            ComboAddItem(m_pDivisions, kDivisions[d], d);
        ComboSelectItem(m_pDivisions, m_Division);
        FillVariations();
        m_pChords->ResetContent();
        for (int c = 0; c < 3; ++c)
            ComboAddItem(m_pChords, kChords[c], c);
        ComboSelectItem(m_pChords, m_ChordType);
    }
    if (m_pTracks) {
        m_pTracks->ResetContent();
        if (m_SourceKind == EVENT_SOURCE_STYLE) {
            for (int i = 0; i < 8; ++i)
                ComboAddItem(m_pTracks, kStyleTrackNames[i], kStyleTracks[i]);
        } else if (CEditorSong* song = m_pApp ? m_pApp->m_EditorPlayer.GetSong() : nullptr) {
            for (int t = 0; t < SONG_TRACKS; ++t)
                if (song->m_Tracks[t].HasEvents()) {
                    CString text;
                    text.Format(" Track %02d", t + 1);
                    ComboAddItem(m_pTracks, text, t);
                }
        }
        // The box shows the track listed (none when it offers no such entry).
        m_pTracks->SetCurSel(-1);
        // Searches by item data: if only tracks 0 and 4 have events, track 4 is found in row 1.
        for (int i = 0; i < m_pTracks->GetCount(); ++i)
            if (static_cast<int>(static_cast<std::intptr_t>(m_pTracks->GetItemData(i))) == m_Track)
                m_pTracks->SetCurSel(i);
    }
    if (m_pChannels) {
        m_pChannels->ResetContent();
        // The item data are the filter values: 0 for all, 1 to 16 for a channel and
        // EVENT_CHANNEL_NONE for events without one.
        ComboAddItem(m_pChannels, " All Channels", 0);
        for (int c = 1; c <= 16; ++c) {
            CString text;
            text.Format(" Ch %02d", c);
            ComboAddItem(m_pChannels, text, c);
        }
        ComboAddItem(m_pChannels, " No Channel", EVENT_CHANNEL_NONE);
        ComboSelectItem(m_pChannels, m_ChannelFilter);
    }
    FillSubChannels();
}

void CEditorEventsMIDI::FillVariations()
{
    if (!m_pVariations)
        return;
    const bool fill = m_Division == kFillUp || m_Division == kFillDown;
    // Going from MAIN with its fourth variation, index 3, to FILL-UP gives index 2. This changes
    // the member and not just the box, so the lookup that follows asks for a variation the box
    // offers.
    if (fill && m_Variation > 2)
        m_Variation = 2;
    m_pVariations->ResetContent();
    for (int v = 0; v < (fill ? 3 : 4); ++v) {
        CString text;
        text.Format("   %d", v + 1);
        ComboAddItem(m_pVariations, text, v);
    }
    ComboSelectItem(m_pVariations, m_Variation);
}

void CEditorEventsMIDI::FillSubChannels()
{
    // With a preset sub-channel there is no box, and m_SubFilter keeps the preset whatever the
    // track has.
    if (!m_pSubChannels)
        return;
    m_pSubChannels->ResetContent();
    ComboAddItem(m_pSubChannels, " All Subs", 0);
    for (int s = 1; s <= m_SubChannelCount; ++s) {
        CString text;
        text.Format(" Sub %02d", s);
        ComboAddItem(m_pSubChannels, text, s);
    }
    // A filter of 5 on a track with 3 sub-channels would match no entry, so it falls back to all.
    if (m_SubFilter > m_SubChannelCount)
        m_SubFilter = 0;
    ComboSelectItem(m_pSubChannels, m_SubFilter);
    // With one sub-channel or none there is nothing to choose.
    m_pSubChannels->setVisible(m_SubChannelCount > 1);
    if (m_pSubCaption)
        m_pSubCaption->setVisible(m_SubChannelCount > 1);
}

// With append, only rows for new events are added, under the options of the last full build; a
// changed filter therefore needs a call with false.
void CEditorEventsMIDI::FillEventList(bool append)
{
    if (!m_ListReady || !m_pList)
        return;
    if (append) {
        m_Rows.Append();
        // Scrolls to the end only when rows were really added, so events that the filters hide do
        // not move the view.
        if (m_pList->Append() > 0)
            m_pList->EnsureVisible(m_pList->GetItemCount() - 1);
        return;
    }
    EVENT_LIST_OPTIONS options;
    options.kind = m_SourceKind;
    options.showNotes = m_ShowNotes != 0;
    options.showControllers = m_ShowControllers != 0;
    options.showPatches = m_ShowPatches != 0;
    options.showPressure = m_ShowPressure != 0;
    options.showPitchBend = m_ShowPitchBend != 0;
    options.showSysEx = m_ShowSysEx != 0;
    options.hexadecimal = m_Hex != 0;
    options.sysExByteRows = m_SysExByteRows != 0;
    options.subFilter = m_SubFilter;
    options.channelFilter = m_ChannelFilter;
    options.subChannelCount = m_SubChannelCount;
    options.para = SongPara();
    // The options have to be in place before Rebuild applies them, and the list is reset last,
    // when the new rows are ready.
    m_Rows.SetOptions(options);
    m_Rows.Rebuild(m_pTrack);
    m_pList->Reset();
}

// Copies the events after the last one copied. m_SourceLast marks that event in the source list
// and m_SourceCopied counts how many were taken, so a call costs only as much as there is new.
void CEditorEventsMIDI::CopyCaptured()
{
    bool restart = false;
    {
        std::lock_guard<std::mutex> lock(CaptureTrackLock());
        CTrackMIDI* source = CaptureSource();
        // Fewer events than were already copied shows that the track was emptied: with 120 copied
        // and 5 there now, the old position is no longer usable.
        if (source != m_pCaptureSource || !source || source->m_EventList.GetCount() < m_SourceCopied) {
            // Another track, or the track was emptied: everything again.
            m_pCaptureSource = source;
            m_SourceLast = nullptr;
            m_SourceCopied = 0;
            m_Captured.Clear();
            restart = true;
        }
        if (source) {
            CList<CEventMIDI>& list = source->m_EventList;
            POSITION pos = m_SourceLast;
            // m_SourceLast is already in the copy, so the first GetNext only steps past it.
            if (pos)
                list.GetNext(pos);
            else
                pos = list.GetHeadPosition();
            while (pos) {
                // GetNext moves pos on, so the position of the event being copied is saved
                // beforehand. When the loop ends, m_SourceLast is the tail, ready for events added
                // later.
                POSITION at = pos;
                m_Captured.m_EventList.AddTail(list.GetNext(pos));
                m_SourceLast = at;
                ++m_SourceCopied;
            }
        }
    }
    // Runs after the lock is released, so the recording threads do not wait for the list to be
    // rebuilt.
    if (restart && m_ListReady)
        FillEventList(false);
}

void CEditorEventsMIDI::OnEventsReceived()
{
    if (!m_ListReady || m_SourceKind != EVENT_SOURCE_CAPTURE)
        return;
    // Events that arrive while the button reads "Close" turn it back to "Stop".
    if (m_Stopped) {
        m_Stopped = false;
        SetDlgItemText(IDOK, "Stop");
    }
    CopyCaptured();
    FillEventList(true);
}

void CEditorEventsMIDI::ReadFilters()
{
    m_ShowNotes = IsDlgButtonChecked(IDC_EVENTS_NOTES) == BST_CHECKED;
    m_ShowControllers = IsDlgButtonChecked(IDC_EVENTS_CONTROLLERS) == BST_CHECKED;
    m_ShowPatches = IsDlgButtonChecked(IDC_EVENTS_PATCHES) == BST_CHECKED;
    m_ShowPressure = IsDlgButtonChecked(IDC_EVENTS_PRESSURE) == BST_CHECKED;
    m_ShowPitchBend = IsDlgButtonChecked(IDC_EVENTS_PITCH_BEND) == BST_CHECKED;
    m_ShowSysEx = IsDlgButtonChecked(IDC_EVENTS_SYSEX) == BST_CHECKED;
    // The two format buttons exclude each other, so reading one of them is enough.
    m_Hex = IsDlgButtonChecked(IDC_EVENTS_HEXADECIMAL) == BST_CHECKED;
}

// Stores the new choice of one box and brings the list up to date. No selection and an unchanged
// value return early, which saves a rebuild.
void CEditorEventsMIDI::OnBoxChanged(int id)
{
    int value = -1;
    switch (id) {
    case IDC_EVENTS_DIVISION:
        value = ComboSelectedItem(m_pDivisions, -1);
        if (value < 0 || value == m_Division)
            return;
        m_Division = value;
        // FillVariations empties and refills its box; muted, it does not call back into this
        // method for the variation.
        m_Filling = true;
        FillVariations();
        m_Filling = false;
        break;
    case IDC_EVENTS_VARIATION:
        value = ComboSelectedItem(m_pVariations, -1);
        if (value < 0 || value == m_Variation)
            return;
        m_Variation = value;
        break;
    case IDC_EVENTS_CHORD:
        value = ComboSelectedItem(m_pChords, -1);
        if (value < 0 || value == m_ChordType)
            return;
        m_ChordType = value;
        break;
    case IDC_EVENTS_TRACK:
        // The fallback is -2 here and not -1, because -1 is a valid choice, the control track.
        value = ComboSelectedItem(m_pTracks, -2);
        if (value < -1 || value == m_Track)
            return;
        m_Track = value;
        break;
    case IDC_EVENTS_SUB_CHANNEL:
        value = ComboSelectedItem(m_pSubChannels, -1);
        if (value < 0 || value == m_SubFilter)
            return;
        m_SubFilter = value;
        // A filter leaves the track as it is, so the rows are rebuilt without a new lookup. The
        // channel filter below works the same way.
        FillEventList(false);
        return;
    case IDC_EVENTS_CHANNEL:
        value = ComboSelectedItem(m_pChannels, -1);
        if (value < 0 || value == m_ChannelFilter)
            return;
        m_ChannelFilter = value;
        FillEventList(false);
        return;
    default:
        return;
    }
    // Another track: the song and track again, the sub-channels, the list.
    LookUpTrack();
    m_Filling = true;
    // The new track may have another number of sub-channels, which can also reset m_SubFilter; the
    // list is therefore filled afterwards.
    FillSubChannels();
    m_Filling = false;
    FillEventList(false);
}

BOOL CEditorEventsMIDI::OnCommand(UINT id)
{
    switch (static_cast<int>(id)) {
    case IDC_EVENTS_NOTES:
    case IDC_EVENTS_CONTROLLERS:
    case IDC_EVENTS_PATCHES:
    case IDC_EVENTS_PRESSURE:
    case IDC_EVENTS_PITCH_BEND:
    case IDC_EVENTS_SYSEX:
    case IDC_EVENTS_DECIMAL:
    case IDC_EVENTS_HEXADECIMAL:
        ReadFilters();
        FillEventList(false);
        return TRUE;
    case IDC_EVENTS_DELETE:
        if (m_SourceKind == EVENT_SOURCE_CAPTURE) {
            {
                // The recorded events themselves are deleted, not just their rows. Source, copy,
                // position and count change under one lock, as a position left from the old list
                // would be invalid at the next copy.
                std::lock_guard<std::mutex> lock(CaptureTrackLock());
                if (CRecordTrack* source = CaptureSource())
                    source->Clear();
                m_Captured.Clear();
                m_SourceLast = nullptr;
                m_SourceCopied = 0;
            }
            FillEventList(false);
        }
        return TRUE;
    case IDC_EVENTS_EXPORT_CSV:
        Export(TRACK_EXPORT_CSV);
        return TRUE;
    case IDC_EVENTS_EXPORT_MMH:
        Export(TRACK_EXPORT_HEX);
        return TRUE;
    case IDC_EVENTS_EXPORT_MID:
        ExportMidiFile();
        return TRUE;
    default:
        return CDialog::OnCommand(id);
    }
}

// Exports the whole track: the filters are not passed on, so hidden events are written too. The
// CSV form follows the Decimal / Hexadecimal choice, while the other form is always hexadecimal.
void CEditorEventsMIDI::Export(int type)
{
    if (!m_pApp || !m_pTrack)
        return;
    // The song and style kinds may have no instrument.
    const int instrument = m_pInstrument ? m_pInstrument->m_TypeId : INSTRUMENT_NONE;
    auto* para = const_cast<CSongPara*>(SongPara());
    if (type == TRACK_EXPORT_CSV)
        m_pApp->m_Recorder.ExportTrackAsText(CString(), instrument, para, m_pTrack, m_Hex != 0, TRACK_EXPORT_CSV, true);
    else
        m_pApp->m_Recorder.ExportTrackAsText(CString(), instrument, para, m_pTrack, true, TRACK_EXPORT_HEX, false);
}

void CEditorEventsMIDI::ExportMidiFile()
{
    if (!m_pApp || m_SourceKind != EVENT_SOURCE_CAPTURE)
        return;
    CString path;
    path.Format("%s/New.%s", m_pApp->m_Settings.m_FolderSongsSMF.GetString(), "mid");
    if (!m_pApp->ChooseFile(false, "Standard MIDI File (*.mid)|*.mid|", "*.mid", path, &path))
        return;
    // Cuts off the ending in any case, so "Take.MID" becomes "Take"; WriteMidiFile gets the path
    // without it.
    if (path.GetLength() >= 4 && path.Right(4).CompareNoCase(".mid") == 0)
        path = path.Left(path.GetLength() - 4);
    // ExtractPath works through a pointer, so it gets a copy and path stays whole for the export
    // below.
    CString folder = path;
    m_pApp->m_Settings.m_FolderSongsSMF = ExtractPath(&folder);
    // The chosen folder is saved before the file is written, so it is remembered whatever becomes
    // of the file.
    m_pApp->SaveSettings(false);
    m_Captured.WriteMidiFile(path);
}

// Both OnOK and OnCancel end here, so the dialog's result is IDOK however it is closed. The button
// reading "Stop" has the id IDOK and closes the dialog as well.
void CEditorEventsMIDI::Close()
{
    // The online monitor stops its capture once the editor is closed.
    EndDialog(IDOK);
}

void CEditorEventsMIDI::OnOK()
{
    Close();
}

void CEditorEventsMIDI::OnCancel()
{
    Close();
}

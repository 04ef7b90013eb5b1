/*
 * Builds an instrument object, gives it its parts, message rings and default values, and takes it
 * all down again. The constructor brings the object to a known empty state through Reset,
 * InitByType then hands the set-up to the object that knows the model, and the destructor ends the
 * threads and frees the data through Clear. The type id steers nearly all of this: InitPart,
 * AssignRings and the page forwarders choose their branch by it, so it has to be in place before
 * parts are allocated or rings assigned. The page operations at the end hold no logic of their own
 * and pass to the arranger model that the application has for this id.
 */
#include "app/instruments/CInstrument.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "app/instruments/CArrangerModel.h"
#include "app/instruments/CController.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "app/instruments/CPatchINS.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"
#include "app/midi/RecordResets.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/MessageBox.h"

namespace {

// Reset copies these position by position on each call, so a label that differs for one model has
// to be written after Reset, or it is lost.
const char* const kGroupLabels[INSTRUMENT_GROUP_LABELS] = {
    "Parts", "Tone Parts", "Song Parts", "Style Parts", "Part", "Drums",
    "Sound", "Category", "Technology", "Expansion", "Performances"};

// 0xBBGGRR; element 10 is left as it is.
constexpr DWORD kColours[INSTRUMENT_COLOURS] = {0x000000, 0x7F7F7F, 0x1E1EE3, 0x0DF7A1, 0x07A66C, 0xA60786,
                                                0xC1C816, 0x0D8FF7, 0x0DC8F7, 0xC71663, 0x000000, 0x0DC8F7};

} // namespace

void InstrumentRefClear(INSTRUMENT_REF* ref)
{
    if (ref)
        *ref = INSTRUMENT_REF{};
}

void InstrumentRefSet(INSTRUMENT_REF* ref, CInstrumentApplication* app, int id)
{
    if (!ref)
        return;
    // Clearing comes before the test of the application, so a null application leaves three null
    // pointers and not those of an earlier instrument.
    InstrumentRefClear(ref);
    if (!app)
        return;
    CWorkspaceSettings* settings = app->GetWorkspaceSettings();
    ref->Settings = settings ? settings->GetInstrumentSettings(id) : nullptr;
    ref->Instrument = app->FindInstrument(id);
    ref->SoundModule = app->FindInstrument(INSTRUMENT_SOUND_MODULE);
}

CInstrument::CInstrument()
{
    Reset(true);
}

// A derived class is already destroyed when this runs, so a virtual call made from Clear reaches
// the base version: GetArrangerModel answers null here, even for an arranger.
CInstrument::~CInstrument()
{
    Clear();
}

// Without names the maker and model names survive, while everything else set here returns to its
// default. Running threads are not stopped: their pointers are merely dropped, so StopMidiThreads
// has to come first where threads exist. The constructor calls this too, so the freeing steps must
// cope with an object that owns nothing yet.
int CInstrument::Reset(bool names)
{
    m_TypeId = INSTRUMENT_NONE;
    if (names) {
        m_MakerName = "Unknown";
        m_ModelName.Empty();
    }
    for (int i = 0; i < INSTRUMENT_GROUP_LABELS; ++i)
        m_GroupLabels[i] = kGroupLabels[i];
    // What the instrument owns goes with the reset, so that nothing is left behind unowned.
    FreeParts();
    FreeBanks();
    FreeSounds();
    m_DrumSetCount = 0;
    m_MelodicCount = 0;
    // The table belongs to someone else, so only the pointer is dropped; the remap below is the
    // instrument's own and is deleted.
    m_SoundTable = nullptr;
    delete[] m_SoundRemap;
    m_SoundRemap = nullptr;
    m_SoundRemapCount = 0;
    for (int c = 0; c < 16; ++c) {
        m_ChannelValues[0][c] = 1;
        m_ChannelValues[1][c] = 1;
        m_ChannelFlags[c] = 0;
    }
    m_Initialised = 0;
    m_LayoutValues[0] = m_LayoutValues[1] = 9;
    std::fill(std::begin(m_ArrangerState), std::end(m_ArrangerState), BYTE{0});
    m_InputRing = m_OutputRing = m_ThruRing = nullptr;
    m_pInputThread.store(nullptr);
    m_pOutputThread.store(nullptr);
    m_pProcessThread.store(nullptr);
    // Lowered so that a wait for the next thread's end is not met by the signal of a previous one.
    m_Events[EVENT_INPUT_ENDED].ResetEvent();
    m_Events[EVENT_OUTPUT_ENDED].ResetEvent();
    m_InDeviceAvailable.store(0);
    m_OutDeviceAvailable.store(0);
    m_InRecording.store(0);
    m_OutRecording.store(0);
    m_ConnectionCheck = 0;
    MidiMessageClear(&m_CheckMessage);
    MonitorStateInit(&m_MonitorState);
    for (int i = 0; i < INSTRUMENT_COLOURS; ++i)
        if (i != 10)
            m_Colours[i] = kColours[i];
    m_MakerId = 0;
    m_ModelByte = 0;
    m_DeviceId = 16;
    m_Framing = 0;
    m_Modified.store(0);
    m_ConnectionState.store(CONNECTION_UNCHECKED);
    m_DevicesDeclined = false;
    m_SpecialBankMsb = -1;
    return 0;
}

void CInstrument::Clear()
{
    CInstrumentApplication* app = GetInstrumentApplication();
    // The threads are stopped, with waiting, before anything they may use is freed. The parts then
    // let go of their look-up tables, and only after that are the tables reset and the parts
    // deleted.
    StopMidiThreads(true, app);
    for (int i = 0; i < m_PartCount; ++i)
        if (m_Parts && m_Parts[i])
            m_Parts[i]->SetPartLut(nullptr);
    if (CInputMIDI* input = GetInputThread()) {
        // In direct mode the tables are reset here on the calling thread; otherwise the input
        // thread is asked by message to do it.
        if (input->m_Direct.load())
            ResetPartLuts(input->GetPartLuts(), input->GetPartLutCount(), false, app);
        else
            PostToInput(TM_IN_LUT_SET, 0, LUT_COMMAND_RESET_TABLES);
    }
    FreeParts();
    FreeBanks();
    FreeSounds();
    m_InputRing = m_OutputRing = m_ThruRing = nullptr;
    MonitorStateInit(&m_MonitorState);
    delete[] m_SoundRemap;
    m_SoundRemap = nullptr;
    m_SoundRemapCount = 0;
}

CInstrumentApplication* CInstrument::AppOrCurrent(CInstrumentApplication* app) const
{
    return app ? app : GetInstrumentApplication();
}

namespace {
int Box(CInstrumentApplication* app, const char* text, UINT style)
{
    return app ? app->ShowMessageBox(text, style) : AfxMessageBox(text, style);
}
} // namespace

// The model branches initialise the object that the application finds for the type, while the
// steps after the switch work on this object, so both are set up only when the call is made on
// that registered object. A type without such an object gives 1.
int CInstrument::InitByType(CInstrumentApplication* app, int type, int argument)
{
    if (!app)
        return 1;
    // A start asks anew about devices that the user went on without before.
    m_DevicesDeclined = false;
    int result;
    switch (type) {
    case INSTRUMENT_SOUND_MODULE:
        result = SoundModuleInitInstrument(app);
        break;
    case INSTRUMENT_QL_4M:
    case INSTRUMENT_QL_3:
    case INSTRUMENT_QL_6: {
        CInstrument* arranger = app->FindArranger(type);
        CArrangerModel* model = arranger ? arranger->GetArrangerModel() : nullptr;
        result = model ? model->InitModel(type, app) : 1;
        break;
    }
    case INSTRUMENT_CONTROLLER_1:
    case INSTRUMENT_CONTROLLER_2:
    case INSTRUMENT_CONTROLLER_3: {
        CController* controller = app->FindController(type);
        result = controller ? controller->SetId(type, argument != 0) : 1;
        break;
    }
    case INSTRUMENT_UNKNOWN_MODEL:
        // Here the argument decides whether the names go back to their defaults as well.
        Reset(argument != 0);
        result = 0;
        break;
    case INSTRUMENT_GM:
    case INSTRUMENT_GM2: {
        CInstrument* gm = app->FindInstrument(type);
        result = gm ? gm->InitGeneralMidi(type) : 1;
        break;
    }
    default:
        app->ShowMessageBox("Instrument not yet supported", MB_OK | MB_ICONERROR);
        return 1;
    }
    // These steps run even when the branch above failed, and its result is still returned. An
    // inconsistent sound list turns a success into 1.
    AssignRings();
    BuildChannelPartMap(255);
    if (ValidateSoundList() != 0)
        return 1;
    return result;
}

// The new object still has the type INSTRUMENT_NONE and no sounds, since only the constructor has
// run. The caller owns it and gives it back through DestroyGM; null means there was no memory.
CInstrument* CInstrument::CreateGM()
{
    CInstrument* instrument = new (std::nothrow) CInstrument();
    if (!instrument)
        return nullptr;
    instrument->m_GroupLabels[0] = "Parts";
    instrument->m_GroupLabels[4] = "Part";
    instrument->m_GroupLabels[6] = "Sound";
    instrument->m_GroupLabels[7] = "Category";
    instrument->m_GroupLabels[8] = "Technology";
    instrument->m_GroupLabels[9] = "Expansion";
    return instrument;
}

// Accepts null. The destructor frees the sounds a second time, so FreeSounds must tolerate a list
// that is already gone.
void CInstrument::DestroyGM(CInstrument* instrument)
{
    if (!instrument)
        return;
    instrument->FreeSounds();
    delete instrument;
}

int CInstrument::AllocateParts(int count, CInstrumentApplication* app)
{
    // The old parts go before the count is looked at, so every failure, a count of 0 and a count
    // above the limit all leave the instrument without parts.
    FreeParts();
    if (count < 0)
        return 1;
    if (count == 0)
        return 0;
    if (count > INSTRUMENT_MAX_PARTS) {
        CString text;
        text.Format("Want to allocate %d parts for an instrument.\nThis is not possible!\nPlease close the software "
                    "and start it again",
                    count);
        Box(AppOrCurrent(app), text, MB_OK | MB_ICONERROR);
        return 0;
    }
    // The arrays start zeroed, so an entry whose part has not been made yet reads as null, which
    // PartExists and FreeParts test for.
    m_Parts = new (std::nothrow) CInstrumentPart*[count]();
    m_PartOrder = new (std::nothrow) std::int32_t[count]();
    // One of the two may have succeeded; deleting the null one does nothing, so both can be
    // released alike.
    if (!m_Parts || !m_PartOrder) {
        delete[] m_Parts;
        delete[] m_PartOrder;
        m_Parts = nullptr;
        m_PartOrder = nullptr;
        Box(AppOrCurrent(app), "Not enough memory (1)", MB_OK | MB_ICONERROR);
        return 1;
    }
    // The counts are set before the loop, so code called from InitPart already sees the final
    // number of parts, though later entries are still null.
    m_AllocatedParts = m_PartCount = count;
    for (int i = 0; i < count; ++i) {
        m_Parts[i] = new CInstrumentPart();
        // Index and owner are given first, so that the model's InitPart receives a part that knows
        // its place and its instrument.
        AttachPart(m_Parts[i], i);
        InitPart(m_Parts[i], i, app);
        m_PartOrder[i] = i;
    }
    return 0;
}

void CInstrument::FreeParts()
{
    if (m_Parts) {
        // Runs to the allocated count and not to m_PartCount, so parts beyond a lowered part count
        // are freed too.
        for (int i = 0; i < m_AllocatedParts; ++i) {
            if (m_Parts[i]) {
                m_Parts[i]->Clear();
                delete m_Parts[i];
            }
        }
    }
    delete[] m_Parts;
    delete[] m_PartOrder;
    m_Parts = nullptr;
    m_PartOrder = nullptr;
    m_AllocatedParts = m_PartCount = 0;
}

CString CInstrument::GetModelName() const
{
    // The returned copy is built before the lock is released, so a rename on another thread cannot
    // cut into it.
    std::lock_guard<std::mutex> lock(m_NameLock);
    return m_ModelName;
}

void CInstrument::SetModelName(const char* name)
{
    std::lock_guard<std::mutex> lock(m_NameLock);
    m_ModelName = name ? name : "";
}

void CInstrument::AttachPart(CInstrumentPart* part, int number)
{
    if (!part)
        return;
    part->SetIndex(number);
    part->m_Number = number;
    part->SetOwner(this);
}

void CInstrument::InitPart(CInstrumentPart* part, int number, CInstrumentApplication* app)
{
    if (!part)
        return;
    if (m_TypeId == INSTRUMENT_SOUND_MODULE) {
        SoundModuleInitPart(part, number, app);
    } else if (IsArrangerQL()) {
        if (CArrangerModel* arranger = ArrangerModel())
            arranger->InitPart(part, number, app);
    } else {
        // A part of a plain instrument receives as a song part on channel number + 1.
        part->m_Kind = PART_KIND_SONG;
        // The mask wraps the part number into the 16 MIDI channels: part 9 gets value 9 (channel
        // 10), part 16 gets 0 (channel 1) again. Both channel parameters get the same value, so
        // the part's channel does not depend on which of them is read.
        part->SetControllerValue(PART_PARAMETER_CHANNEL_SONG, -1, number & 0x0F, false);
        part->SetControllerValue(PART_PARAMETER_CHANNEL_STYLE_TONE, -1, number & 0x0F, false);
    }
}

void CInstrument::AssignRings()
{
    // Cleared first, so a type without rings does not keep those of an earlier type.
    m_InputRing = m_OutputRing = m_ThruRing = nullptr;
    int k;
    if (m_TypeId == INSTRUMENT_GM)
        k = 7;
    else if (IsController())
        k = 4 + (INSTRUMENT_CONTROLLER_1 - m_TypeId);
    else if (m_TypeId >= 0 && m_TypeId <= 3)
        k = m_TypeId;
    else
        return;  // no rings: the instrument sends nothing
    m_InputRing = &InputRings[k];
    // Input rings exist for all eight indices, thru rings are used for 0 to 6 and output rings for
    // 0 to 3. A controller therefore has input and thru but no output ring, and GM has input only.
    if (m_TypeId != INSTRUMENT_GM && k < 7)
        m_ThruRing = &ThruRings[k];
    if (!IsController() && m_TypeId != INSTRUMENT_GM && k < 4)
        m_OutputRing = &OutputRings[k];
}

CController* CInstrument::GetController(CInstrumentApplication* app)
{
    app = AppOrCurrent(app);
    // The controller is looked up by id in the application and not cast from this object; null for
    // other instruments or when there is no application.
    return IsController() && app ? app->FindController(m_TypeId) : nullptr;
}

DWORD CInstrument::GetColour(int kind, int subKind) const
{
    // Maps a page's sub-kind to a colour element: sub-kind 2 gives element 11, by default
    // 0x0DC8F7. A sub-kind outside 0 to 8 falls through to element 1, the grey 0x7F7F7F.
    static constexpr int kPageElements[9] = {4, 8, 11, 9, 7, 3, 5, 6, 10};
    if (IsPartViewKind(kind))
        return m_Colours[2];
    if (kind == VIEW_KIND_INSTRUMENT_PAGE && subKind >= 0 && subKind <= 8)
        return m_Colours[kPageElements[subKind]];
    return m_Colours[1];
}

void CInstrument::SetModified(CInstrumentApplication* app)
{
    // The flag is set even without an application; only the refresh of the windows is left out
    // then.
    m_Modified.store(1);
    if (app) {
        app->SetPartPaneDirty();
        app->RefreshLookUpTableDialog();
    }
}

void CInstrument::NotifyDataChanged(CInstrumentApplication* app)
{
    SetModified(app);
    if (CArrangerModel* arranger = ArrangerModel())
        arranger->MarkAllPartsModified();
    else if (m_TypeId == INSTRUMENT_SOUND_MODULE)
        SoundModuleMarkChanged();
}

CArrangerModel* CInstrument::ArrangerOfApp(CInstrumentApplication* app) const
{
    // Asks the application for the arranger instead of using this object, so the forwarders below
    // reach the registered arranger even from another object with the same id.
    CInstrument* arranger = app && IsArrangerId(m_TypeId) ? app->FindArranger(m_TypeId) : nullptr;
    return arranger ? arranger->GetArrangerModel() : nullptr;
}

int CInstrument::ForwardPageCommand(CInstrumentApplication* app, CMiruvoView* view)
{
    CArrangerModel* arranger = ArrangerOfApp(app);
    return arranger ? arranger->RefreshPartStrip(view) : 0;
}

int CInstrument::ForwardPageMouse(CInstrumentApplication* app, CMiruvoView* view, int x, int y, UINT flags, int control)
{
    CArrangerModel* arranger = ArrangerOfApp(app);
    return arranger ? arranger->DispatchPageCommand(view, x, y, flags, control, app) : 0;
}

int CInstrument::ForwardPageDraw(CInstrumentApplication* app, CMiruvoView* view)
{
    CArrangerModel* arranger = ArrangerOfApp(app);
    return arranger ? arranger->DrawPage(nullptr, view, app) : 0;
}

int CInstrument::ForwardPageHitTest(CInstrumentApplication* app, CMiruvoView* view, int x, int y, PANEL_RECT* redraw)
{
    // Set before the arranger is looked up, so the caller reads "nothing to repaint" also when no
    // arranger answers.
    if (redraw)
        *redraw = PANEL_RECT{-1, -1, -1, -1};
    CArrangerModel* arranger = ArrangerOfApp(app);
    return arranger ? arranger->MixerControlHitTest(view, x, y, redraw) : 0;
}

int CInstrument::ForwardPageLayout(CInstrumentApplication* app, CMiruvoView* view)
{
    CArrangerModel* arranger = ArrangerOfApp(app);
    return arranger ? arranger->GetPageLayout(view, app) : 0;
}

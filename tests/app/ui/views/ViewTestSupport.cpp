/*
 * Builds live instruments for the view tests and searches the row trees the views produce. SetUp
 * installs the fake application and the makers of real input and output threads. A test then
 * prepares an arranger or the sound module, which registers it, starts its threads, fills its part
 * tables with defaults and lists it. Prepared instruments go into m_Prepared, from which TearDown
 * stops their threads. The Prepare methods use fatal assertions, which return from the method and
 * not from the calling test.
 */
#include "tests/app/ui/views/ViewTestSupport.h"

#include "app/instruments/SoundModule.h"
#include "app/midi/AppMidi.h"
#include "app/shared/ThreadMessages.h"
#include "platform/thread/Thread.h"
#include "tests/app/instruments/ThreadHandshake.h"

void ViewTest::SetUp()
{
    LongMessageRingsReset();
    m_App.Install();
    m_App.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_NORMAL); };
    m_App.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_NORMAL); };
}

void ViewTest::TearDown()
{
    // The list holds bare pointers and the test body has already returned here, so a prepared
    // instrument must outlive that body, for example as a fixture member; a local of the body
    // would be gone.
    for (CInstrument* instrument : m_Prepared)
        instrument->StopMidiThreads(true, &m_App);
}

void ViewTest::PrepareArranger(CInstrumentQL& arranger, int id)
{
    arranger.m_TypeId = static_cast<std::int16_t>(id);
    m_App.m_Arrangers[id] = &arranger;
    m_App.m_Instruments[id] = &arranger;
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(id);
    ASSERT_NE(nullptr, record);
    record->m_Enabled = 1;
    arranger.StartMidiThreads(&m_App);
    ASSERT_NE(nullptr, arranger.GetInputThread());
    // Entered as soon as the input thread is known to exist, so that TearDown stops the threads
    // even if a later assertion returns early.
    m_Prepared.push_back(&arranger);
    arranger.BindPortThreads(&m_App);
    const bool starting = m_App.m_StartingUp;
    m_App.m_StartingUp = true;
    ASSERT_EQ(0, arranger.InitModel(id, &m_App));
    m_App.m_StartingUp = starting;
    // The input thread binds to the instrument (its table commands need it).
    ASSERT_TRUE(InitMidiThreads(arranger, id, false));
    for (int i = 0; i < arranger.m_PartCount; ++i) {
        CInstrumentPart* part = arranger.m_Parts[i];
        if (PART_LUT* lut = part->GetPartLut())
            PartLutInitDefaults(lut, 0, 0, part, false, true, &m_App);
        part->SetEnabled(true);
    }
    m_App.m_List.push_back(id);
}

void ViewTest::PrepareModule(CInstrument& module)
{
    m_App.m_Instruments[INSTRUMENT_SOUND_MODULE] = &module;
    const bool starting = m_App.m_StartingUp;
    m_App.m_StartingUp = true;
    ASSERT_EQ(0, SoundModuleInitInstrument(&m_App));
    module.AssignRings();
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_SOUND_MODULE);
    ASSERT_NE(nullptr, record);
    record->m_Enabled = 1;
    module.StartMidiThreads(&m_App);
    ASSERT_NE(nullptr, module.GetInputThread());
    m_Prepared.push_back(&module);
    ASSERT_TRUE(InitMidiThreads(module, INSTRUMENT_SOUND_MODULE, false));
    module.BindPortThreads(&m_App);
    for (int i = 0; i < module.m_PartCount; ++i) {
        CInstrumentPart* part = module.m_Parts[i];
        PART_LUT* lut = part->GetPartLut();
        ASSERT_NE(nullptr, lut);
        PartLutInitDefaults(lut, 0, i == 9 ? 1 : 0, part, false, true, &m_App);
        {
            CPartLutLock lock(lut);
            // Part i takes channel i, so part 9 sits on channel 9; it is also the part that got 1
            // instead of 0 in the defaults above.
            lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CHANNEL_SONG] = static_cast<BYTE>(i);
        }
        part->SetEnabled(true);
    }
    for (int channel = 0; channel < 16; ++channel)
        module.m_ChannelInUse[channel] = 1;
    // Comes after the parts have their channels and all sixteen channels are marked in use, so the
    // map is built from finished values.
    module.BuildChannelPartMap(-1);
    m_App.m_StartingUp = starting;
    m_App.m_List.push_back(INSTRUMENT_SOUND_MODULE);
}

PART_LUT* ViewTest::Lut(CInstrument& instrument, int part)
{
    PART_LUT* lut = nullptr;
    instrument.GetPartLut(&lut, part);
    return lut;
}

void ViewTest::MakeSubParts(CInstrument& instrument, int part, int count)
{
    instrument.m_Parts[part]->CreateSubParts(count, true);
}

namespace {
void Walk(const VIEW_NODES& nodes, const std::function<bool(const VIEW_NODE&)>& visit, const VIEW_NODE** found)
{
    for (const VIEW_NODE& node : nodes) {
        // A match deep in a child's subtree comes back through the recursion; this check then
        // keeps the later siblings from being visited.
        if (*found)
            return;
        if (visit(node)) {
            *found = &node;
            return;
        }
        Walk(node.Children, visit, found);
    }
}
}  // namespace

const VIEW_NODE* FindNode(const VIEW_NODES& nodes, const std::string& text)
{
    // The result points into the caller's tree, so it is valid only while those nodes live and
    // stay in place.
    const VIEW_NODE* found = nullptr;
    Walk(nodes, [&](const VIEW_NODE& node) { return text == node.Text.GetString(); }, &found);
    return found;
}

const VIEW_NODE* FindNodePrefix(const VIEW_NODES& nodes, const std::string& prefix)
{
    const VIEW_NODE* found = nullptr;
    // Searching backwards from position 0 can match only at the very start of the text; an empty
    // prefix therefore matches the first node visited.
    Walk(nodes, [&](const VIEW_NODE& node) { return std::string(node.Text.GetString()).rfind(prefix, 0) == 0; },
         &found);
    return found;
}

std::vector<std::string> Texts(const VIEW_NODES& nodes)
{
    std::vector<std::string> texts;
    // Reads the given level only, in order, and does not descend into Children.
    for (const VIEW_NODE& node : nodes)
        texts.push_back(node.Text.GetString());
    return texts;
}

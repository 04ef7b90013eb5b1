// A performance sent to the arranger from the Performance List Manager (Performances -> LOAD a
// *.ups, a performance, SEND, the notices answered): UP 1's Main and Misc pages of the started
// program show what the simulated QL-4m then holds in its memory, control by control.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CPerformanceList.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/ui/dialogs/CDialogPerformanceList.h"
#include "app/ui/dialogs/PerformanceDialogIds.h"
#include "app/ui/frame/FrameIds.h"
#include "app/ui/panel/PanelDrawing.h"
#include "platform/ui/CListBox.h"
#include "tests/app/main/ArrangerProgram.h"

namespace {

constexpr int kUp1 = 16;
// UP 1's bytes of a performance record.
constexpr int kRecordMonoPoly = 345;  // bit 5: UP 1 mono
constexpr int kRecordMonoUp1 = 1 << 5;
constexpr int kRecordCoarse = 615;
constexpr int kRecordFine = 616;  // two 7-bit bytes, 8192 none
constexpr int kRecordAftertouch = 644;
constexpr int kRecordToneMfx = 657;  // bit 0: UP 1 on its MFX
constexpr int kRecordOctave = 665;   // signed, 0 none
constexpr int kRecordEqualizer = 677;  // on, low frequency, low gain, ...
constexpr int kRecordToneReverbOn = 447;
constexpr int kRecordToneChorusOn = 491;
constexpr int kRecordMfx1Type = 535;
constexpr int kRecordMfx1On = 536;
constexpr int kRecordMfx1TypeAgain = 537;
constexpr int kRecordStyleNumber = 385;  // and 386
constexpr int kRecordStyleBank = 650;
constexpr int kInternalStyles = 0x20;

// UP 1's GS part block (50 14 xx) and own block (18 00 23 xx) offsets.
constexpr BYTE kGsMonoPoly = 0x13;
constexpr BYTE kGsCoarse = 0x16;
constexpr BYTE kGsFine = 0x17;  // two nibbles of the value less 128
constexpr BYTE kOwnOctave = 0x1B;
constexpr BYTE kOwnOutput = 0x29;  // 0: to its MFX
constexpr BYTE kOwnEqualizerOn = 0x44;
constexpr BYTE kOwnEqualizerLowFrequency = 0x45;
constexpr BYTE kOwnEqualizerLowGain = 0x46;
// The switches of the tone reverb and chorus (01 00 00 xx) and MFX 1's type (18 00 02 00).
constexpr BYTE kToneReverbOn = 0x37;
constexpr BYTE kToneChorusOn = 0x36;

// Controls of UP 1's pages (both carry the part strip).
constexpr int kEqualizerSwitch = 0;
constexpr int kLowFrequencyDisplay = 4;
constexpr int kMonoPolyDisplay = 9;
constexpr int kOctaveDisplay = 12;
constexpr int kMfxTypeDisplay = 14;
constexpr int kLowGainFader = 0;
constexpr int kCoarseKnob = 10;  // Main
constexpr int kFineKnob = 11;    // Main
constexpr int kMfxDisplay = 70;  // Main
constexpr int kReverbSwitch = 4;  // Misc
constexpr int kChorusSwitch = 5;  // Misc

// The text of an MFX display without an MFX.
constexpr const char* kNoMfx = "-----";

class HeldAfterPerformanceShownTest : public ArrangerProgramTest {
protected:
    CMiruvoApp& App() { return m_App->m_App; }

    // A list of one performance, written to the file: the current set-up with the bytes changed.
    std::string WritePerformance(const char* file, const std::vector<std::pair<int, int>>& bytes, bool zeros)
    {
        QL_PERFORMANCE record{};
        if (!zeros)
            EXPECT_EQ(0, QL().CapturePerformance(&record, &App()));
        // No style to select: an external one would ask for its choice by hand.
        record.Bytes[kRecordStyleBank] = kInternalStyles;
        record.Bytes[kRecordStyleNumber] = record.Bytes[kRecordStyleNumber + 1] = 0;
        for (const auto& [position, value] : bytes)
            record.Bytes[position] = static_cast<BYTE>(value);
        CPerformanceList list;
        QL().InitPerformanceRecordFormat(&list, &App());
        EXPECT_GE(list.InsertPerformance(file, &record, nullptr, nullptr, INSERT_AT_TAIL, 0, &App()), 0);
        const std::string path = m_Vexa.World().File(std::string(file) + ".ups");
        EXPECT_EQ(0, list.WriteFile(path.c_str(), &QL(), &App()));
        return path;
    }

    // Performances -> "Load Performance List ...", the list's performance chosen in the manager and
    // SEND, the notices on the tone parts' equalizers and MFX assignment answered with the buttons.
    void SendPerformance(const std::string& path, int equalizerAnswer, int outputAnswer)
    {
        if (App().IsPerformanceListManagerOpen())
            m_Vexa.Boxes().Push(IDYES);  // the manager's former list is dropped
        m_Vexa.World().FileDialogs().PushChoice(path);
        Command(ID_PERFORMANCE_LOAD);
        ASSERT_TRUE(App().IsPerformanceListManagerOpen());
        CDialogPerformanceList* manager = App().m_DlgPerformanceList.get();
        CListBox* rows = manager->GetDlgItemAs<CListBox>(IDC_PERFORMANCE_LIST);
        ASSERT_EQ(1, rows->GetCount());
        rows->SetSel(-1, FALSE);
        rows->SetSel(0, TRUE);
        Settle();
        const int before = m_Vexa.World().Modals().Shown();
        m_Vexa.World().Modals().PushClick(equalizerAnswer);
        m_Vexa.World().Modals().PushClick(outputAnswer);
        ASSERT_TRUE(ClickDlgItem(manager, IDC_MANAGER_SEND));
        Flush();
        ASSERT_EQ(0, m_Vexa.World().Modals().Pending());
        ASSERT_EQ(before + 2, m_Vexa.World().Modals().Shown()) << ::testing::PrintToString(m_Vexa.World().Modals().Titles());
    }

};

// What the arranger holds of UP 1 in its own block and in its GS block; -1 when nothing came.
int Own(const CQLArrangerPeer& arranger, BYTE offset)
{
    return arranger.PerformancePartByte(CInstrumentQL::MapTonePartToChannel(kUp1), offset);
}
int Gs(const CQLArrangerPeer& arranger, BYTE offset)
{
    return arranger.PartByte(0x50, kUp1, offset);
}
int HeldFine(const CQLArrangerPeer& arranger)
{
    const int high = Gs(arranger, kGsFine);
    const int low = Gs(arranger, kGsFine + 1);
    return high < 0 || low < 0 ? -1 : ((high << 4 | low) + 128) & 0xFF;
}

// What a row of the table reads: the control's value or text as shown, and the arranger's memory.
struct ROW {
    const char* what;
    int kind;  // the page
    std::function<std::string(CMiruvoView*, CInstrumentQL*)> shown;
    std::function<std::string(const CQLArrangerPeer&, CInstrumentQL*)> held;
};

std::string Number(int value)
{
    return std::to_string(value);
}

} // namespace

// A performance whose UP 1 differs from what the arranger had, then one of zeros throughout (as a
// list made elsewhere may hold): after each SEND answered "Send anyway", every row's control shows
// what the arranger holds, and a coarse tune outside what the part takes comes within it.
TEST_F(HeldAfterPerformanceShownTest, UpOnesPagesShowWhatTheSentPerformanceLeftInTheArranger)
{
    auto display = [](int index) {
        return [index](CMiruvoView* page, CInstrumentQL*) { return Number(page->GetDisplay(index)->GetValue()); };
    };
    auto knob = [](int index) {
        return [index](CMiruvoView* page, CInstrumentQL*) { return Number(page->GetKnob(index)->GetValue()); };
    };
    auto lamp = [](int index) {
        return [index](CMiruvoView* page, CInstrumentQL*) { return Number(page->GetSwitch(index)->IsOn()); };
    };
    auto own = [](BYTE offset) {
        return [offset](const CQLArrangerPeer& t, CInstrumentQL*) { return Number(Own(t, offset)); };
    };
    auto gs = [](BYTE offset) {
        return [offset](const CQLArrangerPeer& t, CInstrumentQL*) { return Number(Gs(t, offset)); };
    };
    auto effectSwitch = [](BYTE address) {
        return [address](const CQLArrangerPeer& t, CInstrumentQL*) {
            return Number(t.OwnByte(0x01, 0x00, 0x00, address));
        };
    };
    const ROW rows[] = {
        {"EQ on", VIEW_KIND_PART_MAIN, lamp(kEqualizerSwitch), own(kOwnEqualizerOn)},
        {"EQ on", VIEW_KIND_PART_MISC, lamp(kEqualizerSwitch), own(kOwnEqualizerOn)},
        {"EQ low frequency", VIEW_KIND_PART_MAIN, display(kLowFrequencyDisplay), own(kOwnEqualizerLowFrequency)},
        {"EQ low gain", VIEW_KIND_PART_MAIN,
         [](CMiruvoView* page, CInstrumentQL*) { return Number(page->GetVerticalFader(kLowGainFader)->GetValue()); },
         own(kOwnEqualizerLowGain)},
        {"OCTAVE", VIEW_KIND_PART_MAIN, display(kOctaveDisplay), own(kOwnOctave)},
        {"OCTAVE", VIEW_KIND_PART_MISC, display(kOctaveDisplay), own(kOwnOctave)},
        {"MONO/POLY", VIEW_KIND_PART_MAIN, display(kMonoPolyDisplay), gs(kGsMonoPoly)},
        {"COARSE", VIEW_KIND_PART_MAIN, knob(kCoarseKnob), gs(kGsCoarse)},
        {"FINE", VIEW_KIND_PART_MAIN, knob(kFineKnob),
         [](const CQLArrangerPeer& t, CInstrumentQL*) { return Number(HeldFine(t)); }},
        {"MFX", VIEW_KIND_PART_MAIN,
         [](CMiruvoView* page, CInstrumentQL* arranger) {
             return std::string(page->GetDisplay(kMfxDisplay)->GetText(arranger).GetString()) == kNoMfx ? "direct"
                                                                                                          : "MFX";
         },
         [](const CQLArrangerPeer& t, CInstrumentQL*) {
             const int output = Own(t, kOwnOutput);
             return output < 0 ? std::string("?") : output == 0 ? "MFX" : "direct";
         }},
        {"MFX type", VIEW_KIND_PART_MAIN,
         [](CMiruvoView* page, CInstrumentQL* arranger) {
             CPanelDisplay* type = page->GetDisplay(kMfxTypeDisplay);
             return type->IsVisible() ? std::string(type->GetText(arranger).GetString()) : std::string("none");
         },
         [](const CQLArrangerPeer& t, CInstrumentQL* arranger) {
             if (Own(t, kOwnOutput) != 0)
                 return std::string("none");
             const int type = t.OwnByte(0x18, 0x00, 0x02, 0x00);
             return type < 0 ? std::string("?") : std::string(arranger->GetMfxTypeName(type).GetString());
         }},
        {"REVERB on", VIEW_KIND_PART_MISC, lamp(kReverbSwitch), effectSwitch(kToneReverbOn)},
        {"CHORUS on", VIEW_KIND_PART_MISC, lamp(kChorusSwitch), effectSwitch(kToneChorusOn)},
    };

    constexpr int kCoarseLowest = 40;  // 24 semitones down
    struct PERFORMANCE {
        const char* name;
        std::vector<std::pair<int, int>> bytes;
        bool zeros;
    };
    const PERFORMANCE performances[] = {
        {"Chosen",
         {{kRecordEqualizer, 1}, {kRecordEqualizer + 1, 0}, {kRecordEqualizer + 2, 19}, {kRecordOctave, 2},
          {kRecordCoarse, 67}, {kRecordFine, 0x50}, {kRecordFine + 1, 0}, {kRecordAftertouch, 3},
          {kRecordMonoPoly, kRecordMonoUp1}, {kRecordToneMfx, 1}, {kRecordToneReverbOn, 1},
          {kRecordToneChorusOn, 0}, {kRecordMfx1Type, 5}, {kRecordMfx1On, 1}, {kRecordMfx1TypeAgain, 5}},
         false},
        {"Zeros", {}, true},
    };
    for (const PERFORMANCE& p : performances) {
        SCOPED_TRACE(p.name);
        SendPerformance(WritePerformance(p.name, p.bytes, p.zeros), IDC_BUTTON_LEFT, IDC_BUTTON_LEFT);
        for (int kind : {VIEW_KIND_PART_MAIN, VIEW_KIND_PART_MISC}) {
            CMiruvoView* page = OpenPage(kind, kUp1);
            ASSERT_NE(nullptr, page);
            RenderPanel(page);
            for (const ROW& row : rows) {
                if (row.kind != kind)
                    continue;
                SCOPED_TRACE(std::string(kind == VIEW_KIND_PART_MAIN ? "UP 1 Main, " : "UP 1 Misc, ") + row.what);
                const std::string held = row.held(m_QL, &QL());
                EXPECT_NE("-1", held) << "the arranger holds nothing of it";
                EXPECT_EQ(held, row.shown(page, &QL()));
            }
            if (kind == VIEW_KIND_PART_MAIN)
                EXPECT_GE(page->GetKnob(kCoarseKnob)->GetValue(), kCoarseLowest);
            GrabWindow(page, (std::string("up1-after-performance-") + p.name +
                              (kind == VIEW_KIND_PART_MAIN ? "-main" : "-misc")).c_str());
        }
    }
}

// The notice on the tone parts' equalizers answered "Do not send": the arranger keeps UP 1's
// equalizer as it held it, while the rest of the performance goes out.
TEST_F(HeldAfterPerformanceShownTest, DoNotSendLeavesTheToneEqualizersAsTheArrangerHeldThem)
{
    SendPerformance(WritePerformance("On", {{kRecordEqualizer, 1}, {kRecordOctave, 1}}, false), IDC_BUTTON_LEFT,
                    IDC_BUTTON_LEFT);
    ASSERT_EQ(1, Own(m_QL, kOwnEqualizerOn));
    ASSERT_EQ(65, Own(m_QL, kOwnOctave));
    SendPerformance(WritePerformance("Off", {{kRecordEqualizer, 0}, {kRecordOctave, 3}}, false), IDC_BUTTON_RIGHT,
                    IDC_BUTTON_LEFT);
    EXPECT_EQ(1, Own(m_QL, kOwnEqualizerOn));
    EXPECT_EQ(67, Own(m_QL, kOwnOctave));
}

// Every knob, fader, switch, selector display and menu display of the panel pages, worked one step
// as the user works it in the started program with the simulated instruments: the step reaches
// the instrument as one message, the release ends it (a move without the button then sends
// nothing), and no click on a selector display ends the program.
//
// With VEXA_CONTROL_TABLE naming a file, each test adds its rows to a table there (page, control,
// what it shows, what the step sent, whether nothing came after the release); a new or empty file
// gets the table's head first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fnmatch.h>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/SoundModule.h"
#include "suite/PartParameters.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/PanelControlSteps.h"
#include "tests/app/main/SoundModuleProgram.h"

namespace {

using Messages = std::vector<std::vector<BYTE>>;

// Rows are matched by page and control with shell patterns ('*' any text, [0-9] one of).
bool Matches(const char* pattern, const std::string& text)
{
    return fnmatch(pattern, text.c_str(), 0) == 0;
}

// Steps left open, with the reason; their rows are written and not judged.
struct OPEN {
    const char* page;
    const char* control;
    const char* reason;
};
const std::vector<OPEN> kLeftOpen = {
    // A plain controller of a song part without a data-set address sends nothing in controller
    // mode 0 (the part value send has no message for it).
    {"Song part A M*", "switch 2", "portamento switch: no message in controller mode 0"},
};

// A variation's program change goes out twice in a row, as the arranger's style control takes it.
struct TWICE {
    const char* page;
    const char* control;
};
const std::vector<TWICE> kTwiceInARow = {
    {"Styles", "switch 3[0-3]"},
    {"Mixer Tone Parts", "switch 7[2-5]"},
};

// A tone part's receive switch sends the switch by NRPN, then the receive channel, each followed
// by the arranger's part switches: that message comes twice.
const std::vector<TWICE> kPartSwitchesTwice = {
    {"Mixer Tone Parts", "switch 4[89]"},
    {"Mixer Tone Parts", "switch 5[01]"},
};

// Menus whose choice sends nothing: it sets a value of the program's own (the part a page
// shows, the channels it uses for style control and performances, the transpose and Harmovia
// modes, a part's controller mode, favourite rating and hold pedal, the MIDI set).
const std::vector<int> kMenusThatSendNothing = {2, 29, 30, 31, 33, 34, 35, 36, 37, 38, 39, 42};

// Other controls that send nothing, with the reason.
struct SILENT {
    const char* page;
    const char* control;
    const char* reason;
};
const std::vector<SILENT> kSilent = {
    {"Module*", "display * (menu 1)", "the module's parts receive on fixed channels"},
    {"Song part Main (sub-parts)", "display * (selector 10)", "a sub-part's cell shows that sub-part's page"},
};

std::string Hex(const std::vector<BYTE>& m)
{
    std::string text;
    for (BYTE b : m) {
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%02X ", b);
        text += hex;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

std::string HexList(const Messages& messages)
{
    std::string text;
    for (const std::vector<BYTE>& m : messages)
        text += (text.empty() ? "" : "; ") + Hex(m);
    return text.empty() ? "nothing" : text;
}

// What a control is bound to, in words.
std::string BindingText(const CPanelValue& value, const PARAMETER_MESSAGE_TYPE* message)
{
    std::string text;
    if (value.IsPartBound()) {
        const int entry = value.GetEntry();
        text = "part " + std::to_string(value.GetPart() + 1) + " entry " + std::to_string(entry);
        if (entry >= 0 && entry < PART_PARAMETER_COUNT && Controller4Parts[entry].Name[0])
            text += std::string(" (") + Controller4Parts[entry].Name + ")";
    } else if (value.IsEffectBound()) {
        char key[48];
        std::snprintf(key, sizeof(key), "effect block %02X member %d", value.GetEffectKey(), value.GetEffectMember());
        text = key;
    } else if (value.IsBound()) {
        text = "a value of the arranger";
    } else {
        text = "no value";
    }
    if (message && message->Kind != PARAMETER_KIND_NONE) {
        char kind[80];
        std::snprintf(kind, sizeof(kind), "; message kind %d (%d %d %d %d) id %d", message->Kind, message->Value1,
                      message->Value2, message->Value3, message->Value4, message->Id);
        text += kind;
    }
    return text;
}

struct ROW {
    std::string page;
    std::string control;
    std::string shows;
    std::string step;  // what the step did (a menu choice), or why it could not be made
    Messages sent;
    Messages after;
    bool made = false;
    int menu = 0;              // the menu code of a menu display
    bool ownMessage = false;   // the control has a message of its own (a kind)
    std::string verdict;
};

void WriteRows(const std::vector<ROW>& rows)
{
    const char* path = std::getenv("VEXA_CONTROL_TABLE");
    if (!path || !*path)
        return;
    bool empty = true;
    {
        std::ifstream in(path);
        empty = !in || in.peek() == std::ifstream::traits_type::eof();
    }
    std::ofstream out(path, std::ios::app);
    if (empty)
        out << "| page | control | shows (parameter, value before) | step | sent by the step | nothing after the "
               "release | verdict |\n|---|---|---|---|---|---|---|\n";
    for (const ROW& r : rows)
        out << "| " << r.page << " | " << r.control << " | " << r.shows << " | " << r.step << " | "
            << (r.made ? HexList(r.sent) : "-") << " | "
            << (r.made ? (r.after.empty() ? "yes" : "no: " + HexList(r.after)) : "-") << " | " << r.verdict
            << " |\n";
}

// A page of the table: how it is opened, and the instrument that gets its messages.
struct PAGE {
    std::string name;
    std::function<CMiruvoView*()> open;
    CInstrument* instrument;
    CInstrumentPeer* peer;
};

// Works every control of the pages and judges each row.
class ControlTable {
public:
    explicit ControlTable(std::function<void()> flush, std::function<void()> settle)
        : m_Flush(std::move(flush)), m_Settle(std::move(settle))
    {
    }

    void Run(const PAGE& page)
    {
        CMiruvoView* view = page.open();
        ASSERT_NE(nullptr, view) << page.name;
        const int knobs = view->GetKnobCount();
        const int horizontal = view->GetHorizontalFaderCount();
        const int vertical = view->GetVerticalFaderCount();
        const int switches = view->GetSwitchCount();
        const int displays = view->GetDisplayCount();
        for (int i = 0; i < knobs; ++i)
            One(page, PanelControl::Knob, i);
        for (int i = 0; i < horizontal; ++i)
            One(page, PanelControl::HorizontalFader, i);
        for (int i = 0; i < vertical; ++i)
            One(page, PanelControl::VerticalFader, i);
        for (int i = 0; i < switches; ++i)
            One(page, PanelControl::Switch, i);
        for (int i = 0; i < displays; ++i)
            One(page, PanelControl::Display, i);
    }

    const std::vector<ROW>& Rows() const { return m_Rows; }

private:
    void One(const PAGE& page, PanelControl kind, int index)
    {
        // The page as it opens: an earlier step may have shown another one in its window.
        CMiruvoView* view = page.open();
        ASSERT_NE(nullptr, view) << page.name;
        const QPointer<CMiruvoView> window(view);
        ROW row;
        row.page = page.name;
        PANEL_STEP step;
        switch (kind) {
        case PanelControl::Knob: {
            CPanelKnob* knob = view->GetKnob(index);
            if (!knob || !knob->IsVisible())
                return;
            row.control = "knob " + std::to_string(index);
            row.shows = BindingText(knob->GetBinding(), knob->GetMessage()) + "; " +
                        knob->GetText(page.instrument).GetString();
            row.ownMessage = knob->GetMessageKind() != PARAMETER_KIND_NONE;
            step = Step(page, [&] { return PanelKnobStep(view, knob); });
            break;
        }
        case PanelControl::HorizontalFader:
        case PanelControl::VerticalFader: {
            const bool h = kind == PanelControl::HorizontalFader;
            CPanelFader* fader = h ? static_cast<CPanelFader*>(view->GetHorizontalFader(index))
                                   : static_cast<CPanelFader*>(view->GetVerticalFader(index));
            if (!fader || !fader->IsVisible())
                return;
            row.control = std::string(h ? "horizontal" : "vertical") + " fader " + std::to_string(index);
            int value = -1;
            fader->GetBinding().Read(&value);
            row.shows = BindingText(fader->GetBinding(), fader->GetMessage()) + "; " + std::to_string(value);
            row.ownMessage = fader->GetMessageKind() != PARAMETER_KIND_NONE;
            step = Step(page, [&] {
                return h ? PanelFaderStep(view, view->GetHorizontalFader(index), true)
                         : PanelFaderStep(view, view->GetVerticalFader(index), false);
            });
            break;
        }
        case PanelControl::Switch: {
            CPanelSwitch* item = view->GetSwitch(index);
            if (!item || !item->IsVisible())
                return;
            row.control = "switch " + std::to_string(index);
            row.shows = BindingText(item->GetBinding(), item->GetMessage()) + "; " + (item->IsOn() ? "on" : "off");
            row.ownMessage = item->GetMessageKind() != PARAMETER_KIND_NONE;
            step = Step(page, [&] { return PanelSwitchStep(view, item); });
            break;
        }
        case PanelControl::Display: {
            CPanelDisplay* display = view->GetDisplay(index);
            if (!display || !display->IsVisible())
                return;
            const int type = display->GetDisplayType();
            const bool selector = type == PANEL_DISPLAY_SELECTOR_9 || type == PANEL_DISPLAY_SELECTOR_10 ||
                                  type == PANEL_DISPLAY_SELECTOR_11;
            const bool menu = display->GetMenuCode() > 0;
            if (!selector && !menu)
                return;
            if (selector && display->GetValue() < 0)
                return;  // an empty cell
            row.control = "display " + std::to_string(index) +
                          (selector ? " (selector " + std::to_string(type) + ")"
                                    : " (menu " + std::to_string(display->GetMenuCode()) + ")");
            row.shows = BindingText(display->GetBinding(), display->GetMessage()) + "; \"" +
                        display->GetText(page.instrument).GetString() + "\"";
            row.menu = menu ? display->GetMenuCode() : 0;
            // A selector's choice goes to the page; a menu's to the command of its code.
            row.ownMessage = true;
            step = Step(page, [&] {
                return selector ? PanelSelectorStep(view, display)
                                : PanelMenuStep(view, display, page.instrument, m_Settle);
            });
            break;
        }
        }
        row.step = step.Note;
        row.made = step.Made;
        row.sent = m_Sent;
        if (step.Made) {
            // The mouse goes on over the same window without a button: nothing more may come.
            page.peer->ClearTrace();
            for (int k = 1; window && k <= 6; ++k)
                PanelPlainMove(window, step.At.x - 10 * k, step.At.y + 10 * k);
            row.after = Arrived(page);
        }
        Judge(&row);
        m_Rows.push_back(row);
    }

    PANEL_STEP Step(const PAGE& page, const std::function<PANEL_STEP()>& act)
    {
        m_Flush();
        page.peer->ClearTrace();
        const PANEL_STEP step = act();
        m_Settle();
        m_Sent = Arrived(page);
        return step;
    }

    // What the peer received once a further flush brings nothing more (a few rounds at most).
    Messages Arrived(const PAGE& page)
    {
        m_Flush();
        Messages received = page.peer->Received();
        for (int round = 0; round < 5; ++round) {
            m_Flush();
            Messages again = page.peer->Received();
            if (again.size() == received.size())
                break;
            received = std::move(again);
        }
        return received;
    }

    // Nothing after the release; one step sends its message(s) once: something, and no message
    // twice. A menu that sets the program's own value sends nothing; a control without a
    // message of its own (a filter, a list or view choice of the page) sends what its page sends.
    void Judge(ROW* row)
    {
        for (const OPEN& o : kLeftOpen) {
            if (Matches(o.page, row->page) && Matches(o.control, row->control)) {
                row->verdict = std::string("left open: ") + o.reason;
                return;
            }
        }
        if (!row->made) {
            row->verdict = "left out: " + row->step;
            return;
        }
        const std::string what = row->page + ", " + row->control + " (" + row->shows + ") " + row->step;
        EXPECT_TRUE(row->after.empty()) << what << ": after the release " << HexList(row->after);
        bool once = true;
        if (std::any_of(kTwiceInARow.begin(), kTwiceInARow.end(), [&](const TWICE& t) {
                return Matches(t.page, row->page) && Matches(t.control, row->control);
            })) {
            once = row->sent.size() == 2 && row->sent[0] == row->sent[1];
            EXPECT_TRUE(once) << what << ": not one message twice in a row: " << HexList(row->sent);
        } else if (std::none_of(kPartSwitchesTwice.begin(), kPartSwitchesTwice.end(), [&](const TWICE& t) {
                       return Matches(t.page, row->page) && Matches(t.control, row->control);
                   })) {
            std::set<std::vector<BYTE>> distinct(row->sent.begin(), row->sent.end());
            once = distinct.size() == row->sent.size();
            EXPECT_TRUE(once) << what << ": a message twice: " << HexList(row->sent);
        }
        bool ok = row->after.empty() && once;
        std::string silent;
        if (row->menu != 0 && std::find(kMenusThatSendNothing.begin(), kMenusThatSendNothing.end(), row->menu) !=
                                  kMenusThatSendNothing.end())
            silent = "sets the program's own value";
        for (const SILENT& q : kSilent)
            if (Matches(q.page, row->page) && Matches(q.control, row->control))
                silent = q.reason;
        if (!silent.empty()) {
            EXPECT_TRUE(row->sent.empty()) << what << ": " << HexList(row->sent);
            ok = ok && row->sent.empty();
            row->verdict = ok ? "ok: sends nothing (" + silent + ")" : "FAILS";
        } else if (!row->ownMessage) {
            row->verdict = ok ? "ok: no message of its own (its page acts)" : "FAILS";
        } else {
            EXPECT_FALSE(row->sent.empty()) << what << ": nothing sent";
            ok = ok && !row->sent.empty();
            row->verdict = ok ? "ok" : "FAILS";
        }
    }

    std::function<void()> m_Flush;
    std::function<void()> m_Settle;
    Messages m_Sent;
    std::vector<ROW> m_Rows;
};

// ---- Play Styles: the arranger alone -------------------------------------------------------------------

class StylesControlTableTest : public ArrangerProgramTest {};

constexpr int kUp1 = 16;

} // namespace

TEST_F(StylesControlTableTest, EveryControlOfTheArrangersPagesSendsOneMessageAStepAndNothingAfterTheRelease)
{
    const int style = FirstStylePart();
    ASSERT_LT(style, QL().m_PartCount);
    auto page = [this](const char* name, int kind, int part) {
        return PAGE{name, [this, kind, part] { return OpenPage(kind, part); }, &QL(), &m_QL};
    };
    ControlTable table([this] { Flush(); }, [this] { Settle(); });
    for (const PAGE& p : {page("Effects", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_EFFECTS),
                          page("Mixer Style Parts", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLE_MIXER),
                          page("Mixer Tone Parts", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_MIXER),
                          page("UP 1 Main", VIEW_KIND_PART_MAIN, kUp1), page("UP 1 Misc", VIEW_KIND_PART_MISC, kUp1),
                          page("Style part Main", VIEW_KIND_PART_MAIN, style),
                          page("Style part Misc", VIEW_KIND_PART_MISC, style),
                          page("Styles", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES),
                          page("Setup", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SETUP)}) {
        SCOPED_TRACE(p.name);
        table.Run(p);
    }
    WriteRows(table.Rows());
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// ---- Editor Songs: a GM song on the arranger, the module beside it ---------------------------------------

namespace {

class SongsControlTableTest : public BothInstrumentsProgramTest {};

} // namespace

TEST_F(SongsControlTableTest, EveryControlOfTheSongPagesAndTheModulesSendsOneMessageAStepAndNothingAfterTheRelease)
{
    LoadGmFileFor(WriteEightTrackGmSong(m_Vexa), "QL");
    const int part = Player().GetSong()->m_Tracks[0].m_PartIndex;
    CPanelWindows* panels = m_App->GetCommands()->GetPanels();
    auto page = [&](const char* name, int id, int kind, int p, int subPart) {
        CInstrument* instrument = id == INSTRUMENT_SOUND_MODULE ? &Module() : static_cast<CInstrument*>(&QL());
        CInstrumentPeer* peer = id == INSTRUMENT_SOUND_MODULE ? static_cast<CInstrumentPeer*>(&m_Cantara) : &m_QL;
        return PAGE{name, [this, panels, id, kind, p, subPart] {
                        CMiruvoView* view = OpenPanelPage(panels, id, kind, p, subPart);
                        Settle();
                        return view;
                    },
                    instrument, peer};
    };
    ControlTable table([this] { FlushBoth(); }, [this] { Settle(); });
    for (const PAGE& p : {page("Song part Main (sub-parts)", INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, part, -1),
                          page("Song part A Main", INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, part, 0),
                          page("Song part A Misc", INSTRUMENT_QL_4M, VIEW_KIND_PART_MISC, part, 0),
                          page("Song mixer", INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SONG_MIXER, -1),
                          page("Module Mixer (Editor Songs)", INSTRUMENT_SOUND_MODULE, VIEW_KIND_INSTRUMENT_PAGE,
                               SOUND_MODULE_PAGE_MIXER, -1),
                          page("Module Part 01 (Editor Songs)", INSTRUMENT_SOUND_MODULE, VIEW_KIND_PART_MAIN, 0, -1)}) {
        SCOPED_TRACE(p.name);
        table.Run(p);
    }
    WriteRows(table.Rows());
    EXPECT_EQ(0u, m_QL.WrongChecksums());
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
}

// ---- The Sound Module mode: the module alone --------------------------------------------------------------

namespace {

class ModuleControlTableTest : public SoundModuleProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SOUND_MODULE; }
};

} // namespace

TEST_F(ModuleControlTableTest, EveryControlOfTheModulesPagesSendsOneMessageAStepAndNothingAfterTheRelease)
{
    auto page = [this](const char* name, int kind, int p) {
        return PAGE{name, [this, kind, p] {
                        CMiruvoView* view = OpenPanelPage(Panels(), INSTRUMENT_SOUND_MODULE, kind, p);
                        Settle();
                        return view;
                    },
                    &Module(), &m_Cantara};
    };
    auto flush = [this] {
        Settle();
        ASSERT_TRUE(OutputSent(Module().GetOutputThread()));
        Settle();
    };
    ControlTable table(flush, [this] { Settle(); });
    for (const PAGE& p : {page("Module Mixer (Sound Module)", VIEW_KIND_INSTRUMENT_PAGE, SOUND_MODULE_PAGE_MIXER),
                          page("Module Part 01 (Sound Module)", VIEW_KIND_PART_MAIN, 0)}) {
        SCOPED_TRACE(p.name);
        table.Run(p);
    }
    WriteRows(table.Rows());
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
}

// CArrangerPages: the mixing desk of subpages 0, 1, 2 and 5: seventeen strips at a pitch of 65.1
// units, each showing a part (or the master, or the style volume) with its channel, MFX
// assignment and switch, chorus, reverb and pan knobs, volume fader and receive switch; the detail
// line of the selected strip; and the selection of a strip by a press.
#include "app/ui/panel/arranger/CArrangerPages.h"

#include <cmath>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/ParameterValueText.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/PanelDrawing.h"
#include "platform/gdi/CDC.h"

namespace {

// These two entries share one number range with the parts but stand for the master and the style
// volume. Their values come from RecordOf instead of the part table.
constexpr int kMaster = 28;
constexpr int kStyleVolume = 29;
// Strips count from 0 to 16. Entry also uses this as the bound for reading a part list, so each
// list must hold at least this many entries.
constexpr int kStrips = 17;
constexpr double kPitch = 65.1;
// The part of a strip's pitch where a press selects. The remaining 8 or so units are a gap that
// leaves the selection alone.
constexpr int kStripWidth = 57;
// Handed back by ArrangerMixerControlMouse as the area to redraw after a new selection.
constexpr RECT kDetailLine{93, 32, 745, 58};

// The part list a mixer subpage shows (QL_PART_LIST) and the slot of its selection.
int ListOf(int subpage)
{
    switch (subpage) {
    case ARRANGER_PAGE_MIXER:
        return QL_LIST_TONE;
    case ARRANGER_PAGE_STYLE_MIXER:
        return QL_LIST_STYLE;
    case ARRANGER_PAGE_SONG_MIXER:
        return QL_LIST_TONE_CHANNEL;
    case ARRANGER_PAGE_SONG_PARTS:
        return QL_LIST_SONG;
    default:
        // -1 marks a subpage without strips. IsMixer and Entry test for it, so it is not used as
        // an index into m_PartLists.
        return -1;
    }
}

bool IsMixer(int subpage)
{
    return ListOf(subpage) >= 0;
}

int StripX(int strip, int entry)
{
    // The master and the style volume sit 28 units further right than a part would in the same
    // strip. A part in strip 2 starts at 40 + 130 = 170, the style volume in strip 16 at 68 + 1041
    // = 1109. Any other entry, -1 included, gets the part base.
    const int base = entry == kMaster || entry == kStyleVolume ? 68 : 40;
    return base + static_cast<int>(kPitch * strip);
}

int Entry(CInstrumentQL* arranger, int subpage, int strip)
{
    const int list = ListOf(subpage);
    // The bounds are tested before the list is read. Callers treat each negative result, whether
    // from here or from the list itself, as a strip with nothing in it.
    if (list < 0 || strip < 0 || strip >= kStrips)
        return -1;
    // Holds the arranger's data lock until the return, so the list entry is read under it.
    auto data = arranger->LockData();
    return arranger->m_PartLists[list][strip];
}

// 1 while the style volume has a strip: the arranger plays styles.
bool HasStyleVolume(CInstrumentQL* arranger)
{
    // Not the opposite of SongAddressing: with a mode byte other than 0 or 1, both answer false.
    return arranger->m_ModeBytes[0].load() == 1;
}

// 1 while the parts' song entries of the tables count (the song modes).
bool SongAddressing(CInstrumentQL* arranger)
{
    return arranger->m_ModeBytes[0].load() == 0;
}

SUBPART_LUT* RecordOf(CInstrumentQL* arranger, int entry)
{
    if (entry == kMaster)
        return &arranger->m_WideRecords[1];
    if (entry == kStyleVolume)
        return &arranger->m_WideRecords[2];
    // Parts have no such record, so the result may be used unchecked only for the master and the
    // style volume. The pointer leads into the arranger itself, not to a copy.
    return nullptr;
}

bool IsPart(CInstrumentQL* arranger, int entry)
{
    // The order matters: the range is tested before the array, and the array before its slot,
    // which may be empty. Code that goes on to use m_Parts[entry] relies on this test.
    return entry >= 0 && entry < arranger->m_PartCount && arranger->m_Parts && arranger->m_Parts[entry];
}

// Whether the strip of an entry is drawn on the subpage.
bool IsDrawn(CInstrumentQL* arranger, int subpage, int entry)
{
    if (entry == kMaster)
        return true;
    if (entry == kStyleVolume)
        return HasStyleVolume(arranger);
    if (!IsPart(arranger, entry))
        return false;
    const int role = arranger->m_Parts[entry]->m_Kind;
    // The tone mixer draws tone parts only; the other mixer subpages draw song and style parts.
    return subpage == ARRANGER_PAGE_MIXER ? role == PART_KIND_TONE : role == PART_KIND_SONG || role == PART_KIND_STYLE;
}

void DetailFont(CPanelKnob* knob)
{
    knob->SetFont(100, 150, 255, 245, 245, 0, 22);
}

// A table value of the texts: dashes without a value (no part), unset when nothing has set it.
CString ValueText(int value)
{
    CString text;
    // The sign is tested first, so -1 gives dashes. Ordinary values are padded to three digits: 5
    // becomes "005".
    if (value < 0)
        text = "-----";
    else if (value == LUT_UNSET)
        text = PANEL_UNSET_TEXT;
    else
        text.Format("%03d", value);
    return text;
}

} // namespace

// ---- Layout --------------------------------------------------------------------------------------------

void CArrangerPages::ArrangerMixerStripsLayout(CInstrumentQL* arranger, CMiruvoView* view, int part)
{
    // Sets up the controls without drawing. A negative part lays out the whole page; otherwise
    // only the strip holding that entry is renewed. Controls are found by entry but placed by
    // strip, so a part keeps its own controls wherever the list puts it. Entry g uses displays g
    // and g + 32, switches g and g + 32, knobs g, g + 32 and g + 64, and fader g.
    if (!arranger || !view || view->GetViewKind() != VIEW_KIND_INSTRUMENT_PAGE || !IsMixer(view->GetPart()))
        return;
    const int subpage = view->GetPart();
    view->SetPageHitTest(1);
    // The detail line's display belongs to no single strip, so only a full layout sets it up. Its
    // index 64 lies above the strips' displays, which use g and g + 32.
    if (part < 0) {
        if (CPanelDisplay* display = view->GetDisplay(64)) {
            display->SetDisplayType(35);
            display->SetRange(1, 16);
            display->SetArea(135, 32, 203, 57);
            display->SetSecondRect(239, 32, 716, 57);
            display->SetMenuCode(PANEL_MENU_CODE_PART);
            display->SetVisible(1);
        }
    }
    for (int f = 0; f < kStrips; ++f) {
        const int g = Entry(arranger, subpage, f);
        // Skips empty strips and, when a single entry is asked for, all the others.
        if (g < 0 || (part >= 0 && g != part))
            continue;
        const int x = StripX(f, g);
        const bool master = g == kMaster;
        const bool style = g == kStyleVolume;
        if (style && !HasStyleVolume(arranger))
            continue;
        const bool isPart = IsPart(arranger, g);
        // Once past this test, an entry that is not a part can only be the master or the style
        // volume. The fader code below relies on that when it uses the result of RecordOf without
        // a null test.
        if (!master && !style && (!isPart || arranger->m_Parts[g]->m_Kind == PART_KIND_OTHER)) {
            if (isPart) {
                if (CPanelDisplay* channel = view->GetDisplay(g))
                    channel->SetMessageId(0);
            }
            continue;
        }
        int block = 0;
        int address = 0;
        // If the address lookup fails, both numbers go back to 0, so the messages below do not
        // carry half a result. The master and the style volume keep the initial 0.
        if (isPart && !arranger->GetPartAddress(g, nullptr, &block, &address))
            block = address = 0;
        // The fader, the MFX display, the equalizer switch and the knobs bind through this table,
        // while the channel and the receive switch use PANEL_SUBPART_DEFAULT.
        const int table = TableOf(-1);

        // Channel.
        if (CPanelDisplay* channel = view->GetDisplay(g)) {
            // The master has no channel: its display gets message 0 and is not made visible here.
            if (master) {
                channel->SetMessageId(0);
            } else {
                channel->SetDisplayType(2);
                channel->SetRange(1, 16);
                channel->SetArea(x + 4, 129, x + 49, 153);
                channel->SetTextPosition(x + 16, 130);
                channel->SetValueTextMode(1, 1);
                channel->SetFont(100, 150, 255, 245, 245, 0, 22);
                if (style) {
                    // The style has one channel of its own, held as a plain integer in the
                    // arranger's control data, so no part is bound.
                    channel->BindArrangerInt(arranger, &arranger->m_Control.m_StyleChannel);
                    channel->SetMenuCode(PANEL_MENU_CODE_STYLE_CHANNEL);
                    channel->SetMessageId(0);
                } else {
                    // The channel the part receives on, as its own kind addresses it; the
                    // sub-parts do not have one of their own.
                    channel->BindPart(arranger, g, PANEL_SUBPART_DEFAULT,
                                      CInstrumentPart::RxChannelEntry(arranger->m_Parts[g]->m_Kind));
                    channel->SetMenuCode(PANEL_MENU_CODE_CHANNEL);
                    channel->SetMessage(402, block, address, 2, -1, 569);
                }
                channel->SetVisible(1);
            }
        }
        // Volume.
        if (CPanelFaderVertical* fader = view->GetVerticalFader(g)) {
            fader->SetRange(0, 127);
            fader->SetDefault(Controller4Parts[7].Default & 0xFF);
            fader->SetCapSize(30, 50);
            fader->SetDisplayType(1);
            fader->SetValueTextMode(0, 1);
            // The value is written into the detail line at the top, not beside the fader.
            // ArrangerMixerDetailDraw therefore leaves out its own volume text while the fader is
            // highlighted.
            fader->SetTextRect(448, 32, 488, 57, 450, 34);
            fader->SetFont(100, 150, 255, 245, 245, 0, 22);
            if (isPart) {
                fader->BindPart(arranger, g, table, 7);
                fader->SetMessage(402, block, address, 25, -1, 7);
            } else {
                // Without a part, the fader is bound straight to the value byte and its defined
                // flag in the record. Index 7 is the volume here just as entry 7 is for a part.
                SUBPART_LUT* record = RecordOf(arranger, g);
                fader->BindArrangerByte(arranger, &record->DefinedValues[7], &record->DefinedFlags[7]);
                if (master)
                    fader->SetMessage(401, 64, 0, 4, -1, 569);
                else
                    fader->SetMessage(505, -1, -1, -1, -1, 7);
            }
            fader->SetTrack(520, 740, x + 36);
            fader->SetVisible(1);
        }
        // The master and the style volume are finished with channel and volume; everything below
        // needs a part.
        if (!isPart)
            continue;

        const int c = CInstrumentQL::MapTonePartToChannel(g) + 32;
        // MFX assignment; while the part's output port is not 0 no MFX shows.
        if (CPanelDisplay* mfx = view->GetDisplay(g + 32)) {
            mfx->SetDisplayType(5);
            mfx->SetRange(0, 127);
            mfx->SetMenuCode(PANEL_MENU_CODE_MFX_ASSIGNMENT);
            mfx->SetArea(x + 4, 174, x + 49, 198);
            mfx->SetTextPosition(x + 9, 175);
            mfx->SetValueTextMode(1, 1);
            mfx->SetFont(100, 150, 255, 245, 245, 0, 22);
            mfx->BindPart(arranger, g, table, PART_PARAMETER_EFFECT_MODULE);
            mfx->BindOverridePart(arranger, g, table, PART_PARAMETER_OUTPUT_PORT);
            mfx->SetFixedValue(Controller4Parts[PART_PARAMETER_OUTPUT_PORT].Default & 0xFF);
            mfx->SetMessageId(0);
            mfx->SetVisible(1);
        }
        // The part's equalizer on and off, addressed as the part strip's switch.
        if (CPanelSwitch* item = view->GetSwitch(g)) {
            item->SetDrawMode(0, 1);
            item->SetGeometry(x + 6, 220, x + 47, 245, x + 6, 219, -1, 42);
            item->BindPart7Bit(arranger, g, table, PART_PARAMETER_EQ_ENABLED);
            item->SetMessage(PARAMETER_KIND_PART_EQUALIZER_SWITCH, 24, 0, c, 68, 569);
            // Works on the message the switch holds, so it follows the SetMessage that fills it.
            ParameterMessageSetWord(item->GetMessage(), 1);
            item->SetVisible(1);
        }
        // One row per knob: its control index, height in the strip, table entry, offset in the
        // message, display type, and the place of its value in the detail line.
        struct KNOB {
            int Index;
            int Y;
            int Entry;
            int Offset;
            int DisplayType;
            RECT Text;
            int TextX;
        };
        // Chorus, reverb and pan from top to bottom, with the MIDI controller numbers 93, 91 and
        // 10 as table entries. Part 3 gets knobs 3, 35 and 67. The index steps of 32 must match
        // the ranges knobIn tests in ArrangerMixerDetailDraw.
        const KNOB knobs[3] = {{g, 297, 93, 33, 1, {705, 32, 750, 57}, 708},
                               {g + 32, 366, 91, 34, 1, {607, 32, 663, 57}, 620},
                               {g + 64, 435, 10, 28, 14, {528, 32, 578, 57}, 530}};
        for (const KNOB& k : knobs) {
            CPanelKnob* knob = view->GetKnob(k.Index);
            if (!knob)
                continue;
            knob->SetPosition(x + 26, k.Y, 22);
            knob->SetRange(0, 127);
            knob->SetDefault(Controller4Parts[k.Entry].Default & 0xFF);
            knob->SetDisplayType(k.DisplayType);
            knob->BindPart(arranger, g, table, k.Entry);
            knob->SetMessage(402, block, address, k.Offset, -1, k.Entry);
            knob->SetValueTextMode(0, 1);
            knob->SetTextRect(k.Text.left, k.Text.top, k.Text.right, k.Text.bottom, k.TextX, 34);
            DetailFont(knob);
            knob->SetVisible(1);
        }
        // Receive: both states show their image, lit while the part receives.
        if (CPanelSwitch* receive = view->GetSwitch(g + 32)) {
            // Picks which receive entry the switch shows. On the style mixer the operating mode
            // decides; on the other subpages the part's kind does, with song parts using the song
            // entry and the rest the style and tone entry.
            int entry = PART_PARAMETER_RX_SONG;
            if (subpage == ARRANGER_PAGE_STYLE_MIXER)
                entry = SongAddressing(arranger) ? PART_PARAMETER_RX_SONG : PART_PARAMETER_RX_STYLE_TONE;
            else if (arranger->m_Parts[g]->m_Kind != PART_KIND_SONG)
                entry = PART_PARAMETER_RX_STYLE_TONE;
            receive->SetDrawMode(0, 1);
            receive->SetGeometry(x + 6, 483, x + 47, 507, x + 6, 482, -1, 42);
            // Replaces the first rectangle after SetGeometry: it now runs from the top of the
            // channel display at 129 down to 507, instead of covering just the button from 483 to
            // 507.
            receive->m_Rects[0] = RECT{x + 6, 129, x + 47, 507};
            receive->BindPart7Bit(arranger, g, PANEL_SUBPART_DEFAULT, entry);
            // On the tone and style mixers the switch sends 127 or 0 and names the part by its
            // number g. On the song subpages it sends a channel to the part's address instead: the
            // part's own channel for on, 16 for off.
            if (subpage == ARRANGER_PAGE_MIXER) {
                receive->SetMessage(418, 0, 0, 0, g, 355);
                receive->SetValues(127, 0);
            } else if (subpage == ARRANGER_PAGE_STYLE_MIXER) {
                receive->SetMessage(421, 0, 0, 0, g, 355);
                receive->SetValues(127, 0);
            } else {
                receive->SetMessage(402, block, address, 2, -1, 569);
                // The on value is the channel as it stands at layout time.
                // ArrangerMixerControlMouse sets it again on a press, so that a channel changed
                // since then is used.
                receive->SetValues(arranger->m_Parts[g]->GetRxChannel(), 16);
            }
            receive->SetVisible(1);
        }
        // A renewed single strip asks for its own column to be repainted; a full layout requests
        // no repaint here.
        if (part >= 0)
            view->InvalidatePanelRect(StripX(f, -1), 50, StripX(f, -1) + 60, 750);
    }

    // The style parts' receive switches in the last strip's column, lit or unlit as the strips'.
    if (part < 0 && subpage == ARRANGER_PAGE_MIXER) {
        // Part numbers in order from top to bottom. Row k uses switch 89 + k, which keeps these
        // eight clear of the strips' switches at g and g + 32.
        static constexpr int kStyleParts[8] = {9, 1, 0, 2, 4, 6, 7, 8};
        const bool flag = HasStyleVolume(arranger);
        const int x = StripX(16, kStyleVolume);
        for (int k = 0; k < 8; ++k) {
            CPanelSwitch* item = view->GetSwitch(89 + k);
            if (!item)
                continue;
            // Hidden explicitly, because an earlier layout may have made the switch visible while
            // styles were playing.
            if (!flag || !IsPart(arranger, kStyleParts[k])) {
                item->SetVisible(0);
                continue;
            }
            // Rows are 44 units apart and 24 high: the first starts at 172, the eighth at 172 +
            // 308 = 480.
            const int y = 172 + 44 * k;
            item->SetDrawMode(0, 1);
            item->SetGeometry(x + 6, y, x + 48, y + 24, x + 6, y, -1, 42);
            item->BindPart7Bit(arranger, kStyleParts[k], PANEL_SUBPART_DEFAULT, PART_PARAMETER_RX_STYLE_TONE);
            item->SetValues(127, 0);
            item->SetMessage(421, 0, 0, 0, kStyleParts[k], 355);
            item->SetVisible(1);
        }
    }
}

// ---- Drawing -------------------------------------------------------------------------------------------

void CArrangerPages::ArrangerMixerDetailDraw(CInstrumentQL* arranger, CDC* dc, CMiruvoView* view)
{
    // Called from ArrangerMixerStripsDraw, which has already tested the arranger, the view and the
    // device context; this method uses them unchecked.
    const int subpage = view->GetPart();
    // The selection is an entry number, not a strip position, so it can be compared with kMaster
    // and kStyleVolume directly. Outside 0 to 32 nothing is drawn.
    const int selected = arranger->GetStyleListPosition(subpage);
    if (selected < 0 || selected > 32)
        return;
    const int mode = OperationModeOf(view);
    const bool master = selected == kMaster;
    const bool style = selected == kStyleVolume;
    const bool isPart = IsPart(arranger, selected);
    CString name;
    CString sound;
    // Values start at -1, which ValueText shows as dashes. The master and the style volume fill in
    // the volume alone, so their pan, reverb and chorus stay dashes.
    int volume = -1;
    int pan = -1;
    int reverb = -1;
    int chorus = -1;
    if (master || style) {
        name = master ? "M" : "STY";
        sound = master ? "Master" : "Style";
        SUBPART_LUT* record = RecordOf(arranger, selected);
        // The record is read under the data lock, which is released at the end of this branch.
        auto data = arranger->LockData();
        volume = record->DefinedValues[7];
    } else if (isPart) {
        // In the modes above the style editor, parts outside the tone mixer go by number, counted
        // from 1: entry 4 shows "05". Otherwise the arranger supplies a name, and the mode's flag
        // chooses its short or long form.
        if (mode > OPERATION_MODE_STYLE_EDITOR && subpage != 0) {
            name.Format("%02d", selected + 1);
        } else {
            CString longName;
            CString shortName;
            arranger->FormatPartName(mode, &longName, &shortName, false, selected + 1, -1);
            const bool mapped =
                ModeFlag(mode, MODE_FLAG_MAP_CONTROLLERS);
            name = mapped ? shortName : longName;
        }
        const int sub = arranger->GetActiveSubPart(selected);
        if (const SOUND_TYPE* found = arranger->FindPartSound(selected, sub)) {
            sound = found->Name;
        } else {
            // The sound the part plays, by its bytes (none: each unset).
            const int key = arranger->GetSubPartSound(selected, sub).Key;
            sound.Format("%s - %s - %s", ValueText(key & 0xFF).GetString(), ValueText(key >> 8 & 0xFF).GetString(),
                         ValueText(key >> 16 & 0xFF).GetString());
        }
        volume = PartValue(arranger, selected, -1, 7, -1);
        pan = PartValue(arranger, selected, -1, 10, -1);
        reverb = PartValue(arranger, selected, -1, 91, -1);
        chorus = PartValue(arranger, selected, -1, 93, -1);
    } else {
        // A selected entry that is neither a part nor one of the two volumes leaves the whole line
        // empty.
        return;
    }
    const int nameCentre = mode == OPERATION_MODE_SOUND_MODULE ? 145 : 155;
    // Centres the name by counting 4 units per character: five characters around 155 start at 135.
    Text(dc, view, name, nameCentre - 4 * name.GetLength(), 34, 22, 700, ARRANGER_TEXT);
    Text(dc, view, sound, 272, 34, 22, 700, ARRANGER_TEXT);

    // A highlighted control of a column shows its own value there.
    const CPanelFaderVertical* fader = view->GetTrackedVerticalFader();
    const CPanelKnob* knob = view->GetTrackedKnob();
    const bool volumeShown = fader && fader->IsHighlighted();
    // Tells whether the highlighted knob belongs to the group of 32 that begins at first: 0 for
    // chorus, 32 for reverb, 64 for pan. Knob 35 is thus the reverb of part 3, and the reverb text
    // below is left out to avoid printing over the knob's own.
    auto knobIn = [knob](int first) {
        return knob && knob->IsHighlighted() && knob->GetIndex() >= first && knob->GetIndex() < first + 32;
    };
    if (!volumeShown)
        Text(dc, view, ValueText(volume), 450, 34, 22, 700, ARRANGER_TEXT);
    if (!knobIn(64)) {
        CString text = ValueText(pan);
        // Only a real value goes through the formatter, with the same display type 14 as the pan
        // knob. Dashes and the unset text stay as ValueText made them.
        if (pan >= 0 && pan != LUT_UNSET)
            FormatParameterValue(arranger, 14, pan, 0, &text);
        Text(dc, view, text, 530, 34, 22, 700, ARRANGER_TEXT);
    }
    if (!knobIn(32))
        Text(dc, view, ValueText(reverb), 620, 34, 22, 700, ARRANGER_TEXT);
    if (!knobIn(0))
        Text(dc, view, ValueText(chorus), 708, 34, 22, 700, ARRANGER_TEXT);
}

void CArrangerPages::ArrangerMixerStripsDraw(CInstrumentQL* arranger, CMiruvoView* view)
{
    // A null view gives a null device context, so the test below covers both before the view is
    // used.
    CDC* dc = view ? view->GetPaintDC() : nullptr;
    if (!arranger || !dc || view->GetViewKind() != VIEW_KIND_INSTRUMENT_PAGE || !IsMixer(view->GetPart()))
        return;
    const int subpage = view->GetPart();
    ArrangerMixerDetailDraw(arranger, dc, view);
    const double z = view->GetZoom();
    for (int f = 0; f < kStrips; ++f) {
        const int g = Entry(arranger, subpage, f);
        // Entry numbers drive the drawing as they do the layout, and StripX gives both the same x,
        // so the texts line up with the controls.
        if (g < 0 || !IsDrawn(arranger, subpage, g))
            continue;
        const int x = StripX(f, g);
        const bool isPart = IsPart(arranger, g);
        // Only this subpage has a heading above each strip.
        if (subpage == ARRANGER_PAGE_SONG_PARTS) {
            CString label;
            if (g == kMaster)
                label = "MAIN";
            else if (g == kStyleVolume)
                label = " ";
            else
                label.Format("%02d", g + 1);
            const int length = label.GetLength();
            CFont* font = length > 4 ? Font(22, 700, z, 7) : Font(22, 700, z);
            // Centred at 6 units per character: "05" starts at x + 19, "MAIN" at x + 7.
            PanelDrawText(dc, font, RGB(0, 0, 0), x - 6 * length + 31, 88, z, label);
        }
        CString name;
        const SOUND_TYPE* sound = nullptr;
        if (isPart) {
            CInstrumentPart* partObject = arranger->m_Parts[g];
            const int sub = arranger->GetActiveSubPart(g);
            sound = partObject->GetSoundName(sub, nullptr);
            if (sound) {
                // A found sound gives the name. Otherwise the key's bytes are spelled out, but
                // only if the key is not negative and its lowest byte is at most 127: 0x000105
                // becomes "PC 005 - (Bank 001 - 000)". Failing both, the name stays empty.
                name = sound->Name;
            } else if (const int key = arranger->GetSubPartSound(g, sub).Key; key >= 0 && (key & 0xFF) <= 127) {
                name.Format("PC %03d - (Bank %s - %s)", key & 0xFF, ValueText(key >> 8 & 0xFF).GetString(),
                            ValueText(key >> 16 & 0xFF).GetString());
            }
        } else {
            name = g == kMaster ? "Master Volume" : "Style Volume";
        }
        CFont* vertical = Font(16, 400, z, 0, 900);
        PanelDrawText(dc, vertical, ARRANGER_TEXT, x + 1, 740, z, name);
        // The category shares the name's line along the strip, starting at 610 instead of 740. It
        // needs a sound, so the master and the style volume have none.
        if (sound) {
            CString category;
            SoundGetCategoryName(sound, &category);
            PanelDrawText(dc, vertical, ARRANGER_TEXT, x + 1, 610, z, category);
        }
    }
}

// ---- Selection -------------------------------------------------------------------------------------------

int CArrangerPages::ArrangerMixerControlMouse(CInstrumentQL* arranger, CMiruvoView* view, int x, int y,
                                              PANEL_RECT* redraw)
{
    // Cleared before any test, so a caller gets a usable rectangle only when the selection really
    // changed.
    if (redraw)
        *redraw = PANEL_RECT{-1, -1, -1, -1};
    if (!arranger || !view || view->GetViewKind() != VIEW_KIND_INSTRUMENT_PAGE || !IsMixer(view->GetPart()))
        return -1;
    // Only presses within the height of the strips count, both limits included. A rejected press
    // returns -1 and leaves the selection as it was.
    if (y < 87 || y > 747)
        return -1;
    // The strips are taken to start at 37, 3 units left of where StripX places the first one.
    int offsetX = x - 37;
    // Undoes the 28 units by which the last strip is shifted. A press at x = 1110 gives 1110 - 37
    // - 28 = 1045, which is strip 16 with offset 4.
    if (x > 1106)
        offsetX -= 28;
    // Left of the first strip there is none.
    if (offsetX < 0)
        return -1;
    const int subpage = view->GetPart();
    // Reverses StripX: x = 200 gives 163, and 163 / 65.1 is strip 2, with 163 - 130 = 33 units
    // left as the offset inside it.
    const int strip = static_cast<int>(offsetX / kPitch);
    const int offset = offsetX - static_cast<int>(strip * kPitch);
    // From strip 16 on, the entry is fixed by the subpage and not read from the list, so Entry is
    // asked only for strips 0 to 15.
    int entry;
    if (strip >= 16)
        entry = subpage == ARRANGER_PAGE_SONG_PARTS ? kMaster : kStyleVolume;
    else
        entry = Entry(arranger, subpage, strip);

    // A press in the gap between strips changes no selection, yet the strip's entry is still
    // returned below.
    if (offset < kStripWidth && entry >= 0) {
        const int before = arranger->GetStyleListPosition(subpage);
        int after = before;
        // Entries beyond the parts are handled by subpage: the tone mixer keeps the old selection,
        // the style mixer clears it to -1, and the song mixer accepts the master and clears the
        // rest. The style volume can be selected on the tone and style mixers.
        switch (subpage) {
        case ARRANGER_PAGE_MIXER:
        case ARRANGER_PAGE_STYLE_MIXER:
            if (entry == kStyleVolume)
                after = kStyleVolume;
            else if (entry < arranger->m_PartCount)
                after = entry;
            else if (subpage == ARRANGER_PAGE_STYLE_MIXER)
                after = -1;
            break;
        case ARRANGER_PAGE_SONG_PARTS:
            after = entry == kMaster ? kMaster : entry;
            break;
        case ARRANGER_PAGE_SONG_MIXER:
            if (entry == kMaster)
                after = kMaster;
            else if (entry >= arranger->m_PartCount)
                after = -1;
            else
                after = entry;
            break;
        default:
            break;
        }
        // Pressing the strip already selected writes nothing and asks for no redraw.
        if (after != before) {
            arranger->SetStyleListPosition(subpage, after);
            if (redraw)
                *redraw = PANEL_RECT{kDetailLine.left, kDetailLine.top, kDetailLine.right, kDetailLine.bottom};
        }
    }
    // Renews the on value of a song subpage's receive switch from the part's present channel.
    // Switches with message 355 were given 127 and 0 by the layout and must keep them.
    if (entry >= 0 && entry < 16 && IsPart(arranger, entry)) {
        if (CPanelSwitch* receive = view->GetSwitch(entry + 32); receive && receive->GetMessageId() != 355)
            receive->SetValues(arranger->m_Parts[entry]->GetRxChannel(), 16);
    }
    // The result is the entry under the press, not the strip number, even if the selection did not
    // change. -1 means there is none.
    return entry <= 32 ? entry : -1;
}

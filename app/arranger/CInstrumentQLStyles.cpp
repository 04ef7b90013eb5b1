// CInstrumentQL: the selection of a style of the arranger's lists, and performance-based styles:
// a performance of a list that refers to an external style, and a style file captured as a
// performance.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CArrangerApplication.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/ThreadMessages.h"
#include "app/shared/TimeSignatures.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/CWinThread.h"

namespace {

// Makes a style of the lists the current one, and links styles with performances in both
// directions: a performance record whose texts name a style file becomes a style entry, and a
// style becomes a new performance in a list. A selection goes through the control first, then the
// lookup tables are cleaned, the filters adjusted and the pages redrawn. The data lock is released
// between these steps, so a style pointer from one step must be fetched again in the next.
constexpr int kPerformanceRows = 999;
// SelectPerformance sends the same number, 122, as controller 0 when it selects a performance by
// MIDI.
constexpr int kStyleBankPerformance = 122;

} // namespace

void CInstrumentQL::SelectStyle(int index, int kind, bool takeTempo, bool refresh, bool send,
                                CInstrumentApplication* app)
{
    app = AppOrCurrent(app);
    STYLE_TYPE* style;
    {
        auto data = LockData();
        style = GetStyle(index, kind);
        m_LayoutValues[0] = m_LayoutValues[1] = IsArrangerId(m_TypeId) ? 9 : 15;
    }
    m_Control.SelectStyle(style, this, send, app);
    int tempo = -1;
    {
        auto data = LockData();
        // The selection may have loaded a list: take the style again.
        style = GetStyle(index, kind);
        // The control takes the tempo only on request and only above 0; the local copy is kept
        // either way, for the tempo filter below.
        if (style && takeTempo && style->Tempo > 0)
            m_Control.m_Tempo = style->Tempo;
        if (style)
            tempo = style->Tempo;
    }
    const int mode = app ? app->GetOperationMode() : -1;
    // In the styles thru mode the tables are cleaned even if no style was found; in other modes a
    // style is needed.
    if (mode == OPERATION_MODE_STYLES_THRU || style) {
        // The processing thread does not wait for the input thread, which may be waiting for it
        // (a performance selection): it only asks for the tables to be cleaned.
        CWinThread* process = GetProcessThread();
        if (process && CWinThread::Current() == process)
            PostToInput(TM_IN_LUT_SET, 1u << 12 | 1u << 8, LUT_COMMAND_RESET_TABLES);
        else
            CleanLookUpTables(app, true, true);
    }
    {
        auto data = LockData();
        CArrangerControl& c = m_Control;
        style = GetStyle(index, kind);
        if (c.m_SelectedIndex >= 0 && style) {
            // The filter widened so that the selected style stays visible.
            const int category = style->Category;
            // Mode 2 switches the style's category on beside the others, while mode 1 overwrites
            // the first selected category.
            if (c.m_CategoryFilterMode == 2 && c.m_CategoryFlags && category >= 0 && category < c.m_CategoryFlagCount)
                c.m_CategoryFlags[category] = 1;
            else if (c.m_CategoryFilterMode == 1 && c.m_SelectedCategories && c.m_SelectedCategoryCount > 0)
                c.m_SelectedCategories[0] = category;
            if (c.m_TempoFilterOn && tempo > 0) {
                // With a range of 100 to 120 and a style at 132, the maximum moves to 132 and the
                // minimum stays at 100.
                c.m_TempoMinimum = std::min(c.m_TempoMinimum, tempo);
                c.m_TempoMaximum = std::max(c.m_TempoMaximum, tempo);
            }
            if (c.m_TimeSignatureFilterOn) {
                const int signature = TimeSignatureToIndex(style->Numerator, style->Denominator);
                if (signature >= 0)
                    c.m_TimeSignatureFlags[signature] = 1;
            }
            // Applied last and under the same lock, so that the filter works with the limits just
            // changed.
            c.ApplyStyleFilter(this);
        }
    }
    if (refresh && app) {
        app->SetPartPaneDirty();
        ArrangerApplication(app).SetTrackAndTablePanesDirty();
        for (int page : {ARRANGER_PAGE_SONG_PARTS, ARRANGER_PAGE_STYLES, ARRANGER_PAGE_STYLE_MIXER,
                         ARRANGER_PAGE_SONG_MIXER, ARRANGER_PAGE_MIXER}) {
            PANEL_PAGE_TYPE document;
            PanelPageInit(&document);
            document.ViewKind = VIEW_KIND_INSTRUMENT_PAGE;
            document.Page = page;
            document.InstrumentId = m_TypeId;
            ArrangerApplication(app).RedrawOrReopenDocument(document);
        }
    }
}

std::int16_t CInstrumentQL::AddPerformanceStyle(int number, CPerformanceLists* lists, STYLE_TYPE** out)
{
    return AddPerformanceStyle(number, lists ? &lists->List() : nullptr, out);
}

// Results: -5 for a negative number, -6 from 999 up, -99 without a list or such a performance, 999
// if the record lacks its 'P' byte, -1 if there is no entry to fill, and 0 on success. Only then
// is out set.
std::int16_t CInstrumentQL::AddPerformanceStyle(int number, CPerformanceList* list, STYLE_TYPE** out,
                                                CInstrumentApplication* app)
{
    if (number < 0)
        return -5;
    if (number >= kPerformanceRows)
        return -6;
    QL_PERFORMANCE record{};
    STYLE_TYPE* fetched = nullptr;
    CString styleText, songText;
    if (!list || number >= list->GetCount())
        return -99;
    list->GetPerformanceData(number, record.Bytes, &fetched, this, &styleText, &songText);
    if (record.Bytes[650] != 'P')
        return 999;

    // Held until the return, so that the entry and its index stay valid while the fields are
    // filled in.
    auto data = LockData();
    STYLE_TYPE* style = nullptr;
    const int count = m_StyleCounts[STYLE_KIND_PERFORMANCE] + 1;
    // If the array cannot grow, the entry handed back by GetPerformanceData is filled instead; the
    // error comes only when that is null too.
    if (GrowStyleArray(count, STYLE_KIND_PERFORMANCE, app) == 0)
        style = m_Styles[STYLE_KIND_PERFORMANCE][count - 1];
    else
        style = fetched;
    if (!style) {
        CString text("Memory Problems!\nCannot add further styles!");
        if (app)
            app->ShowMessageBox(text, MB_OK | MB_ICONERROR);
        else
            AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return -1;
    }
    // Field 2: "%2d %2d %2d" of numerator, denominator and category.
    int numerator = 4, denominator = 4, category = STYLE_CATEGORY_USER;
    {
        int values[3] = {numerator, denominator, category};
        const char* text = songText.GetString();
        for (int i = 0; i < 3 && text[0]; ++i) {
            int value = 0;
            bool digits = false;
            // Each field takes two characters and ignores those that are no digits. " 4  4 12"
            // gives 4, 4 and 12: " 4" is read, the blanks are skipped, "4 " is read, then "12". A
            // field without digits, or a text that ends early, keeps the defaults.
            for (int k = 0; k < 2 && text[0]; ++k, ++text) {
                if (text[0] >= '0' && text[0] <= '9') {
                    value = value * 10 + (text[0] - '0');
                    digits = true;
                }
            }
            if (digits)
                values[i] = value;
            while (text[0] == ' ')
                ++text;
        }
        numerator = values[0];
        denominator = values[1];
        category = values[2];
    }
    // Field 1: folder and file of the style, ".stl" at its end removed.
    CString file = styleText;
    if (file.GetLength() >= 4 && file.Right(4).CompareNoCase(".stl") == 0)
        file = file.Left(file.GetLength() - 4);
    // Either kind of slash may separate the folder. "/A/B.stl" has become "/A/B" here, so the last
    // slash is at 2, the name is "B" and the folder is "/A".
    int slash = std::max(file.ReverseFind('/'), file.ReverseFind('\\'));
    CString name = slash >= 0 ? file.Mid(slash + 1) : file;
    name.TrimRight(' ');
    StyleSetName(style, name);
    // A folder of two or more characters also decides the category, replacing the one from field
    // 2. With a shorter one or none, no path is set and field 2 counts.
    if (slash > 1) {
        CString folder = file.Left(slash);
        StyleSetPath(style, folder);
        category = FindStyleCategoryInText(folder);
    }
    style->Numerator = numerator;
    style->Denominator = denominator;
    style->Category = category;
    style->Tempo = record.Bytes[PERFORMANCE_TEMPO];
    const int index = m_StyleCounts[STYLE_KIND_PERFORMANCE] - 1;
    StyleSetCategory(style, index, index);
    StyleSetSource(style, STYLE_KIND_PERFORMANCE);
    // The number is split into bank and program because a program ends at 127: performance 300
    // becomes bank LSB 2 and program 44, as 2 * 128 + 44 = 300.
    StyleSetBank(style, kStyleBankPerformance, number / 128);
    StyleSetProgram(style, number % 128);
    if (out)
        *out = style;
    return 0;
}

// Returns 0 once the performance is inserted at the end of the list, else 1. The folder scan
// relies on this to take the style out again when no performance could be made.
int CInstrumentQL::AddStylePerformance(CPerformanceList* list, const STYLE_TYPE* style, CInstrumentApplication* app)
{
    if (!list || !style)
        return 1;
    QL_PERFORMANCE record{};
    MakeStylePerformance(list, &record, style, app);
    return list->InsertPerformance(style->Name, &record, nullptr, nullptr, INSERT_AT_TAIL, 0, app) < 0 ? 1 : 0;
}

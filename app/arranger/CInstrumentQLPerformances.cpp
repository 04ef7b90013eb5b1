// CInstrumentQL: performance records and lists: record format and file header, opening and saving
// *.ups files, capturing the model as a record, style performances and injected part values.
#include "app/arranger/CInstrumentQL.h"

#include <cstring>

#include "app/arranger/CArrangerApplication.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/FolderKinds.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

constexpr const char* kProgramName = "VEXA";
constexpr const char* kUpsFilter = "Performnce Lists of QL series (*.ups)|*.ups|";

// Without an application object the message goes through the global message box, so callers may
// pass a null app.
int Box(CInstrumentApplication* app, const char* text, UINT style = MB_OK | MB_ICONERROR)
{
    return app ? app->ShowMessageBox(text, style) : ShowMessageBox(text, style);
}

// The folder part of a path ("" when it has none) and the name after it.
CString FolderOf(const CString& path)
{
    // A slash at position 0 gives no folder: "/a.ups" yields an empty one, while "lists/a.ups"
    // yields "lists". Just the forward slash counts as a separator.
    int slash = path.ReverseFind('/');
    return slash > 0 ? path.Left(slash) : CString();
}

CString NameOf(const CString& path)
{
    int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

} // namespace

// Sets the header length, record length and name fields that reading and writing a list depend on.
// A null list means the arranger's own. For an instrument that is no arranger the user gets a
// message and the list keeps its format.
void CInstrumentQL::InitPerformanceRecordFormat(CPerformanceList* list, CInstrumentApplication* app)
{
    if (!list)
        list = &m_PerformanceLists.List();
    if (!IsArrangerId(m_TypeId)) {
        Box(app, "The file format of the performance lists of the currently selected instrument is not supported! ");
        return;
    }
    list->SetFormat(QL_HEADER_LENGTH, m_TypeId == INSTRUMENT_QL_6 ? QL_RECORD_LENGTH_LONG : QL_RECORD_LENGTH_SHORT, app);
    const int lengths[PERFORMANCE_FIELDS] = {PERFORMANCE_FIELD_LENGTH, PERFORMANCE_FIELD_LENGTH,
                                             PERFORMANCE_FIELD_LENGTH};
    list->SetNameFields(lengths, PERFORMANCE_FIELD_OFFSETS);
}

// The list writes as many bytes as its own header length, so the buffer must be at least that
// long. Without a buffer or list nothing is written.
int CInstrumentQL::BuildPerformanceListHeader(BYTE* header, const CPerformanceList* list)
{
    if (header && list && IsArrangerId(m_TypeId))
        list->BuildHeader(header, list->GetHeaderLength());
    return 0;
}

// Reads one or more chosen files into a list. It returns false when all of them were read, and
// true when nothing was opened, a read failed or the follow-up request for the own list ended the
// load.
bool CInstrumentQL::OpenPerformanceListFile(bool append, CInstrumentApplication* app, CPerformanceLists* lists,
                                            bool applicationList, int noticeC, int noticeD)
{
    if (!IsArrangerQL() || !app)
        return true;
    CArrangerApplication& arrangerApp = ArrangerApplication(app);
    // An explicit list wins over the application's, and that one over the arranger's own. The
    // result also decides whether the user is asked to load the list into the instrument.
    CPerformanceLists* target =
        lists ? lists : applicationList ? arrangerApp.GetApplicationPerformanceLists() : &m_PerformanceLists;
    if (!target)
        return true;
    const bool ownList = target == &m_PerformanceLists;
    CWorkspaceSettings* settings = app->GetWorkspaceSettings();
    CString folder = settings ? settings->m_FolderPerformanceLists : CString();
    CString proposed = target->List().GetPath();
    if (proposed.IsEmpty())
        proposed.Format("%s/New.%s", folder.GetString(), "ups");
    std::vector<CString> paths;
    if (!app->ChooseOpenFiles("Open Performance List", kUpsFilter, FolderOf(proposed), NameOf(proposed), true, &paths) ||
        paths.empty())
        return true;
    // Clearing waits until files are chosen, so cancelling the dialog leaves the old list in
    // place.
    if (!append)
        target->Clear();
    bool appending = append;
    for (const CString& path : paths) {
        CPerformanceList& list = target->List();
        // The path comes from the first file of a fresh load; files appended later do not rename
        // the list.
        if (!appending)
            list.SetPath(path);
        const int before = list.GetCount();
        if (list.ReadFile(path, appending, false, this, applicationList, app) != 0) {
            // An appending read keeps what was there; a fresh one leaves nothing half read.
            if (appending) {
                // Records are removed from the end down to the old count. If a list of 10 grew to
                // 13 before the error, 12, 11 and 10 go. Files read earlier in the same run stay.
                while (list.GetCount() > before)
                    list.Delete(list.GetCount() - 1);
            } else {
                target->Clear();
            }
            Box(app, "Error while reading file!");
            return true;
        }
        arrangerApp.RememberFolder(path, FOLDER_KIND_PERFORMANCE_LIST);
        // The own list mirrors what the instrument holds, so the user is asked to load the file
        // there by hand. If the notice returns 1 and the request for the performances returns 0,
        // the list is emptied and the remaining files are not read.
        if (ownList) {
            CString text;
            text.Format("%s loaded successfully the performance list\n\"%s\"\n\n", kProgramName, path.GetString());
            text += "Unfortunately performance lists cannot be loaded\nwith MIDI messages into the QL.";
            text += "\nTherefore please load the selected performance list\n\"";
            text += NameOf(path);
            text += "\"\nmanually into the QL with the buttons on the front\npanel of the QL.";
            text += "\n\nAfter the list has been loaded successfully into the\nQL, you can confirm it with a click on "
                    "the OK button\nin this dialog.";
            Box(app, text, MB_OK | MB_ICONINFORMATION);
            if (app->ShowNotice((noticeC == 1 ? 1 : 0) | 4, 0xFFFF, m_TypeId) == 1 &&
                arrangerApp.RequestPerformances(1, m_TypeId, 0, noticeC, noticeD) == 0) {
                target->Clear();
                return true;
            }
        }
        // From the second file on records are added, even when the load began with a cleared list;
        // otherwise each file would replace the one before.
        appending = true;
    }
    return false;
}

void CInstrumentQL::SavePerformanceListFile(bool ask, CInstrumentApplication* app, CPerformanceList* list)
{
    if (!app)
        return;
    if (!list)
        list = &m_PerformanceLists.List();
    // The path is the written list's own: a list saved for the manager or exported leaves the
    // arranger's list path alone.
    CString path = list->GetPath();
    // A list without a path needs the dialog even when the caller did not ask for it. Cancelling
    // leaves both the path and the file untouched.
    if (ask || path.IsEmpty()) {
        CWorkspaceSettings* settings = app->GetWorkspaceSettings();
        CString proposed = path;
        if (proposed.IsEmpty())
            proposed.Format("%s/New.%s", settings ? settings->m_FolderPerformanceLists.GetString() : "", "ups");
        CString chosen;
        if (!app->ChooseSaveFile("Save Performance List", kUpsFilter, "*.ups", FolderOf(proposed), NameOf(proposed),
                                 &chosen))
            return;
        path = chosen;
        list->SetPath(path);
        ArrangerApplication(app).RememberFolder(path, FOLDER_KIND_PERFORMANCE_LIST);
    }
    if (list->WriteFile(path, this, app) != 0)
        Box(app, "Error while saving data in file!");
    else if (list == &m_PerformanceLists.List())
        // The arranger's lists hold nothing unsaved now: the names are the arranger's own.
        m_PerformanceLists.ClearBothModified();
}

// Fills the record one position at a time from the model. Each byte is cleared before it is
// described, as DescribeByte also receives the record being built. The first failure returns 1 and
// leaves the positions before it already overwritten.
int CInstrumentQL::CapturePerformance(QL_PERFORMANCE* record, CInstrumentApplication* app)
{
    if (!record)
        return 1;
    for (int position = 0; position < QL_PERFORMANCE_SIZE; ++position) {
        record->Bytes[position] = 0;
        BYTE value = 0;
        if (CPerformanceList::DescribeByte(this, record, position, BYTE_MAP_CAPTURE, &value, nullptr, app) != 0)
            return 1;
        record->Bytes[position] = value;
    }
    return 0;
}

// Captures the current state as a performance, then replaces the style number, tempo and two text
// fields with those of the given style.
void CInstrumentQL::MakeStylePerformance(CPerformanceList* list, QL_PERFORMANCE* record, const STYLE_TYPE* style,
                                         CInstrumentApplication* app)
{
    if (!list || !record || !style)
        return;
    int kind;
    {
        // The selected kind is switched to external just for the capture, which reads the model,
        // and is put back afterwards whether or not the capture succeeded.
        auto data = LockData();
        kind = m_Control.m_SelectedKind;
        m_Control.m_SelectedKind = STYLE_KIND_EXTERNAL;
    }
    CapturePerformance(record, app);
    {
        auto data = LockData();
        m_Control.m_SelectedKind = kind;
    }
    record->Bytes[PERFORMANCE_STYLE_MSB] = 255;
    // Sets the upper six bits and keeps the lower two as captured, so 0x01 becomes 0xFD.
    record->Bytes[PERFORMANCE_STYLE_LSB] |= 0xFC;
    record->Bytes[650] = 'P';
    record->Bytes[PERFORMANCE_TEMPO] = static_cast<BYTE>(style->Tempo);
    CString file(style->Path);
    if (!file.IsEmpty())
        file += "/";
    // A path of "A\B" and a name of "Beat" end up as "A/B/Beat.stl"; with an empty path the name
    // stands alone, without a leading slash.
    file += style->Name;
    file.AppendFormat(".%s", "stl");
    file.Replace('\\', '/');
    list->SetFieldText(record, file, PERFORMANCE_FIELD_STYLE);
    CString signature;
    // The numbers are padded to two places, so 4, 4 and 12 give " 4  4 12". This text goes into
    // the song field of the record.
    signature.Format("%2d %2d %2d", style->Numerator, style->Denominator, style->Category);
    list->SetFieldText(record, signature, PERFORMANCE_FIELD_SONG);
}

// Sets a controller value of a part as if it had been received, and returns the value unchanged in
// all cases. A part without a lookup table or a controller outside the table is ignored.
int CInstrumentQL::InjectShortMessage(CInstrumentPart* part, int controller, int value, int partIndex, int subPart)
{
    PART_LUT* lut = part ? part->GetPartLut() : nullptr;
    if (!lut || controller < 0 || controller >= LUT_ENTRIES)
        return value;
    bool viaInput;
    {
        CPartLutLock lock(lut);
        viaInput = lut->SubPartCount > 0;
    }
    if (viaInput) {
        // A part with sub-parts hands the change to the input side by message. The sub-part goes
        // in the upper and the part index in the lower 16 bits, where -1 becomes 0xFFFF. The other
        // argument holds the value above bit 16: value 100 for controller 7 is 0x640007.
        PostToInput(TM_IN_INJECT_SHORT, static_cast<WPARAM>(subPart & 0xFFFF) << 16 | (partIndex & 0xFFFF),
                    static_cast<LPARAM>((value << 16) & 0xFFFFFF) | controller);
        return value;
    }
    const BYTE byte = static_cast<BYTE>(value);
    // Without sub-parts the default one is written directly, under a new lock, since the first was
    // released before the branch.
    CPartLutLock lock(lut);
    SubPartLutSetValue(&lut->DefaultSubPart, controller, &byte, &byte, nullptr);
    return value;
}

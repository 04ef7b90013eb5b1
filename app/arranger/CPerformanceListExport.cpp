// CPerformanceList: what works with the instrument: clearing its performance-based styles, the
// data of a performance with its style, the capture of the current set-up, the import of one
// performance, the text export and the export of one performance as a list of its own.
#include "app/arranger/CPerformanceList.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CPerformanceLists.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/TaskState.h"
#include "platform/base/Files.h"
#include "platform/base/MessageBox.h"

namespace {

// Label and pattern in the form the save dialog is given them, each closed by '|'.
constexpr const char* kUpsFilter = "Performnce Lists of QL series (*.ups)|*.ups|";

} // namespace

// With a null instrument only the records are freed; the performance-based styles belong to the
// instrument and then stay as they are.
void CPerformanceList::Clear(CInstrumentQL* instrument)
{
    FreeRecords();
    if (instrument && instrument->GetStyleCount(STYLE_KIND_PERFORMANCE) > 0)
        instrument->ResizeStyleArray(0, STYLE_KIND_PERFORMANCE);
}

// Every output is optional. Asking for the style with an instrument is more than a lookup: for an
// external style it also writes tempo, name and path into the instrument's current-style record.
// The result is 1 without a record, otherwise the status of reading the style field.
int CPerformanceList::GetPerformanceData(int i, BYTE* destination, STYLE_TYPE** style, CInstrumentQL* instrument,
                                         CString* styleText, CString* songText)
{
    // The outputs are emptied before the record is looked up, so a bad index leaves no stale style
    // or text with the caller. The destination buffer is not touched in that case.
    if (style)
        *style = nullptr;
    if (styleText)
        styleText->Empty();
    if (songText)
        songText->Empty();
    QL_PERFORMANCE* record = GetRecord(i);
    if (!record)
        return 1;
    if (destination) {
        // The caller's buffer must hold QL_PERFORMANCE_SIZE bytes whatever the record length is:
        // the part behind a shorter record is filled with zeros.
        const int length = std::clamp(m_RecordLength, 0, QL_PERFORMANCE_SIZE);
        std::memcpy(destination, record->Bytes, static_cast<size_t>(length));
        std::memset(destination + length, 0, static_cast<size_t>(QL_PERFORMANCE_SIZE - length));
    }
    // 255 in the style MSB marks a style that comes from a file and so has no number to look up.
    const bool external = record->Bytes[PERFORMANCE_STYLE_MSB] == 255;
    STYLE_TYPE* found = nullptr;
    if (instrument && style) {
        if (external) {
            found = instrument->GetStyle(-1, STYLE_KIND_INTERNAL);
            if (found)
                StyleSetTempo(found, record->Bytes[PERFORMANCE_TEMPO]);
        } else {
            // MSB and LSB form one number, the MSB in the high byte: 1 and 4 give 1 * 256 + 4 =
            // 260. A negative index means no such style, and the caller gets null.
            int index = instrument->FindStyleIndex(record->Bytes[PERFORMANCE_STYLE_MSB] << 8 |
                                                   record->Bytes[PERFORMANCE_STYLE_LSB]);
            found = index >= 0 ? instrument->GetStyle(index, STYLE_KIND_INTERNAL) : nullptr;
        }
        *style = found;
    }
    CString fileText;
    // Read even when the caller wants no style text, because an external style gets its name and
    // folder from it below.
    const int result = GetFieldText(i, &fileText, PERFORMANCE_FIELD_STYLE);
    if (styleText)
        *styleText = fileText;
    if (instrument && style && external && found) {
        // The current-style record names the style file: its name without the folder, the folder.
        CString path(fileText);
        path.Replace('\\', '/');
        // "D:\Styles\Waltz.STL" has become "D:/Styles/Waltz.STL" here; the last slash is at 9,
        // which gives the name "Waltz.STL" and the folder "D:/Styles". Without a slash the whole
        // text is the name and the folder is empty.
        int slash = path.ReverseFind('/');
        StyleSetName(found, slash >= 0 ? path.Mid(slash + 1).GetString() : path.GetString());
        StyleSetPath(found, slash >= 0 ? path.Left(slash).GetString() : "");
    }
    // The status of the song field is not passed on; the result speaks for the style field alone.
    if (songText)
        GetFieldText(i, songText, PERFORMANCE_FIELD_SONG);
    return result;
}

// Returns 0 when the performance was added, 255 without an instrument or when the user cancels, 3
// when the capture fails and 5 when the insertion fails. Besides the list it changes the m_Patch
// bytes of the instrument's parts.
int CPerformanceList::AddFromCurrentConfiguration(int index, CInstrumentQL* instrument, bool ask,
                                                  CInstrumentApplication* app)
{
    if (!instrument)
        return 255;
    CString name;
    if (index < 0)
        name = "New Performance";
    else
        name.Format("Performance %d - Current Configuration", index + 1);
    int mode = INSERT_AT_TAIL;
    int position = index < 0 ? m_Count : index;
    // A negative index asks even when ask is false. The list and the parts are still unchanged at
    // this point, so cancelling has nothing to undo.
    if (ask || index < 0) {
        PERFORMANCE_NAME_REQUEST request;
        request.name = name;
        request.mode = INSERT_AT_TAIL;
        request.position = position;
        request.count = m_Count;
        request.nameEditable = true;
        if (!ArrangerApplication(app).AskPerformanceName(&request))
            return 255;
        name = request.name;
        mode = request.mode;
        position = request.position;
    }
    CString styleText;
    {
        // The block bounds the life of data: the selected style and the part patches are handled
        // under it, and it is gone before CapturePerformance runs.
        auto data = instrument->LockData();
        if (STYLE_TYPE* style = instrument->m_Control.GetSelectedStyle(instrument)) {
            // An internal style is written as its name alone, such as "Waltz.STL", any other with
            // its folder, such as "D:/Styles/Waltz.STL". GetPerformanceData takes the second form
            // apart again at the last slash. Without a selected style the text stays empty.
            if (style->Kind == STYLE_KIND_INTERNAL) {
                styleText = style->Name;
            } else {
                styleText = style->Path;
                styleText += "/";
                styleText += style->Name;
            }
            styleText += ".STL";
        }
        // Each part's performance patch: the sound it plays (style parts with bit 7 of the bank
        // MSB), or unset.
        for (int p = 0; p < instrument->m_PartCount; ++p) {
            CInstrumentPart* part = instrument->m_Parts[p];
            if (!part)
                continue;
            if (const SOUND_TYPE* sound = instrument->FindPartSound(p, -1)) {
                part->m_Patch[0] = sound->Patch.BankMSB;
                part->m_Patch[1] = sound->Patch.BankLSB;
                part->m_Patch[2] = sound->Patch.Program;
                // For a style part a bank MSB of 0x3A is stored as 0xBA.
                if (CInstrumentQL::IsStylePart(p))
                    part->m_Patch[0] |= 0x80;
            } else {
                std::memset(part->m_Patch, 0xFF, sizeof(part->m_Patch));
            }
        }
    }
    // Starts as zeros, so a byte that the capture leaves alone has a defined value in the list.
    QL_PERFORMANCE record{};
    if (instrument->CapturePerformance(&record, app) != 0)
        return 3;
    if (InsertPerformance(name, &record, styleText, m_SongName, mode, position, app) < 0)
        return 5;
    // Reached only after the insertion has succeeded; the earlier returns leave the flag as it
    // was.
    m_Modified.store(1);
    return 0;
}

// The chosen file is read into a temporary container, so of its records only the first can reach
// this list. Returns 0 on success, -8 without an instrument, -2 when there is nothing to import
// and -9 when the insertion fails.
int CPerformanceList::ImportPerformance(CInstrumentApplication* app, CInstrumentQL* instrument)
{
    if (!instrument)
        return -8;
    auto temporary = std::make_unique<CPerformanceLists>();
    // The format has to be set before a file is read: ReadFile refuses a file whose records are
    // longer than the record length of the list that receives them.
    instrument->InitPerformanceRecordFormat(&temporary->List(), app);
    const bool cancelled = instrument->OpenPerformanceListFile(true, app, temporary.get(), true, 0, 0);
    int result = 0;
    CPerformanceList& source = temporary->List();
    if (cancelled && source.GetCount() == 0) {
        // Nothing chosen, or the file could not be read (its message was shown).
        result = -2;
    } else if (source.GetCount() == 0) {
        MessageBox(app, "Performance list does not caontain any performance!\nCannot import data!");
        result = -2;
    } else {
        if (source.GetCount() > 1)
            MessageBox(app, "Performance list contains\nmore than one performance!\nOnly first performance\nwill be "
                            "imported.!",
                       MB_OK | MB_ICONINFORMATION);
        CString name, style, song;
        source.GetFieldText(0, &name, PERFORMANCE_FIELD_NAME);
        source.GetFieldText(0, &style, PERFORMANCE_FIELD_STYLE);
        source.GetFieldText(0, &song, PERFORMANCE_FIELD_SONG);
        // Tail mode with position m_Count puts the performance behind the existing ones, whose
        // indices therefore stay the same.
        if (InsertPerformance(name, source.GetRecord(0), style, song, INSERT_AT_TAIL, m_Count, app) < 0)
            result = -9;
    }
    // After a cancelled or failed opening no second message follows.
    if (result != 0 && !cancelled)
        MessageBox(app, "Error during import.\nNo data imported!");
    m_Modified.store(1);
    return result;
}

// Only determines the target path; the writing is left to ExportText. The caller's path is changed
// only when the result is true.
bool CPerformanceList::ExportCsv(CString* path, CInstrumentApplication* app)
{
    if (!path || !app)
        return false;
    // Cuts the four characters of an extension such as ".ups": "/lists/gig.ups" becomes
    // "/lists/gig", which is then split into the folder "/lists" and the name "gig". A path of
    // four characters or fewer is kept whole.
    CString proposed = m_Path.GetLength() > 4 ? m_Path.Left(m_Path.GetLength() - 4) : m_Path;
    int slash = proposed.ReverseFind('/');
    CString folder = slash > 0 ? proposed.Left(slash) : CString();
    CString name = slash >= 0 ? proposed.Mid(slash + 1) : proposed;
    CString chosen;
    if (!app->ChooseSaveFile("Export Performances", "CSV File (*.csv)|*.csv|", "csv", folder, name, &chosen) ||
        chosen.IsEmpty())
        return false;
    // The ending is added, not exchanged: "list.txt" becomes "list.txt.csv".
    if (chosen.GetLength() < 4 || chosen.Right(4) != ".csv")
        chosen += ".csv";
    *path = chosen;
    return true;
}

namespace {

// The bytes of a record whose meaning is open, as separator and value pairs.
void WriteUnknownData(FILE* file, const QL_PERFORMANCE& record, int length, char s)
{
    const BYTE* b = record.Bytes;
    std::fprintf(file, "\n\nUNKNOWN DATA\n%cUnknown Values [QL 4 and QL 6]:%c%c", s, s, s);
    // One output row: the positions of its bytes in the record and an optional remark printed
    // after the values.
    struct Line {
        std::initializer_list<int> bytes;
        const char* remark;
    };
    // The size 13 is repeated in the loop below, so a row added here needs both numbers changed.
    static const Line kLines[13] = {
        {{282, 283, 284}, nullptr},
        {{285, 286, 287, 288, 289}, nullptr},  // written with its own spacing below
        {{389, 390, 391, 392, 393}, " ? Key Velo Min? "},
        {{394, 395, 396, 397, 398}, " Key Velo Max ? "},
        {{444, 445}, nullptr},
        {{637, 639}, nullptr},
        {{643, 646}, " Arranger? Aftertouch (LW2, UP3)? "},
        {{654, 655}, " Harmovia?"},
        {{656}, nullptr},
        {{659, 660, 661, 662}, nullptr},
        {{669, 672}, nullptr},
        {{673, 674}, nullptr},
        {{676}, nullptr},
    };
    for (int l = 0; l < 13; ++l) {
        std::fprintf(file, "\n%c %c%c%c", s, s, s, s);
        // Row 1 is recognised by its index and printed from fixed positions. Changing its entry in
        // the table has no effect on the output, and moving it breaks the match with this test.
        if (l == 1) {
            std::fprintf(file, "%c %d  %c %d  %c %d %c %d  %c %d %c Tone Parts (UP1... MBS) ? ", s, b[285], s, b[286], s,
                         b[287], s, b[288], s, b[289], s);
            continue;
        }
        for (int position : kLines[l].bytes)
            std::fprintf(file, "%c %d", s, b[position]);
        if (kLines[l].remark)
            std::fprintf(file, "%c%s", s, kLines[l].remark);
    }
    // These bytes are printed in sequence, and each position tested below ends a row: 1227 to 1229
    // share the first one and 1230 starts the next.
    for (int position = 1227; position <= 1251; ++position) {
        std::fprintf(file, "%c %d", s, b[position]);
        if (position == 1229 || position == 1241 || position == 1242 || position == 1248 || position == 1251)
            std::fprintf(file, "\n%c %c%c%c", s, s, s, s);
    }
    // A short record ends here; the positions dumped below exist only in the longer format.
    if (length <= QL_RECORD_LENGTH_SHORT)
        return;
    std::fprintf(file, "\n\n%cUnknown Values [only QL 6]:%c%c%c", s, s, s, s);
    // The dump stops where only zeros follow (up to byte 1791).
    int end = 1792;
    // Leaves end one behind the last byte that is not zero: if that is byte 1400, end is 1401 and
    // 1400 is the last value printed. If all are zero, end meets the start position and the loop
    // below prints nothing.
    while (end > QL_RECORD_LENGTH_SHORT && b[end - 1] == 0)
        --end;
    static constexpr int kSeparator[] = {1326, 1330, 1338, 1342, 1350, 1354, 1362, 1366, 1374, 1378,
                                         1386, 1390, 1398, 1402, 1410, 1414, 1422, 1426, 1434, 1438,
                                         1494, 1496, 1498, 1502, 1504, 1506, 1510, 1516, 1520, 1528};
    // Each position here is also in kNewLine, so two line feeds are written after it and a blank
    // line sets the groups apart.
    static constexpr int kBreak[] = {1322, 1370, 1445, 1480, 1492, 1512};
    static constexpr int kNewLine[] = {1254, 1322, 1334, 1346, 1358, 1370, 1382, 1394, 1406, 1418, 1430, 1442,
                                       1445, 1457, 1469, 1480, 1484, 1488, 1492, 1500, 1508, 1512, 1524, 1536};
    auto in = [](const int* table, size_t count, int position) { return std::find(table, table + count, position) != table + count; };
    for (int position = QL_RECORD_LENGTH_SHORT; position <= 1797 && position < end; ++position) {
        if (position >= 1255 && position <= 1320)
            continue;
        std::fprintf(file, "%c %d", s, b[position]);
        if (in(kSeparator, std::size(kSeparator), position))
            std::fprintf(file, "%c", s);
        if (in(kBreak, std::size(kBreak), position))
            std::fprintf(file, "\n");
        if (in(kNewLine, std::size(kNewLine), position))
            std::fprintf(file, "\n%c %c%c%c", s, s, s, s);
    }
}

} // namespace

// Each performance is loaded into the instrument, and SendConfiguration then writes the report of
// that set-up into the file. The live set-up therefore changes during the export, which is why it
// is saved first and loaded back at the end. Returns 23 when the application is not ready, 3
// without a backup, 2 when a performance cannot be read or loaded, and 1 when no file was chosen
// or opened or the output failed.
int CPerformanceList::ExportText(CInstrumentQL* instrument, bool single, int selected, bool reportFlag,
                                 CInstrumentApplication* app)
{
    if (!instrument || !app || app->GetTaskState() != TASK_READY)
        return 23;
    CString path;
    if (!ExportCsv(&path, app))
        return 1;
    AtomicFile file;
    if (!file.Open(path)) {
        CString text;
        text.Format("Cannot open \"%s\" to write data!", path.GetString());
        MessageBox(app, text);
        return 1;
    }
    app->SetTaskState(TASK_EXPORTING);
    // The set-up before the export; it is loaded back however the export ends.
    auto backup = std::make_unique<CPerformanceList>();
    instrument->InitPerformanceRecordFormat(backup.get(), app);
    // Index 0 with ask false opens no dialog and names the entry by itself. As the backup list is
    // empty, the set-up becomes its record 0, the one loaded at the end.
    const bool haveBackup = backup->AddFromCurrentConfiguration(0, instrument, false, app) == 0;
    int result = 0;
    if (!haveBackup) {
        MessageBox(app, "Cannot start because current settings cannot be stored in a backup");
        result = 3;
    } else {
        const char s = app->GetReportSeparator();
        app->ShowProgressDialog(true);
        // A single export runs from selected to selected. For an empty list last is -1, so the
        // loop is not entered and the result stays 0.
        const int first = single ? selected : 0;
        const int last = single ? selected : m_Count - 1;
        for (int i = first; i <= last && result == 0; ++i) {
            CString name;
            if (GetFieldText(i, &name, PERFORMANCE_FIELD_NAME) != 0) {
                result = 2;
                break;
            }
            std::fprintf(file.Stream(), "\n\n\n PERFORMANCE %d: %c%c%c %s", i + 1, s, s, s, name.GetString());
            // Loading has to come before SendConfiguration, which reports what the instrument
            // holds. The two signal success differently: 0 here, true there.
            if (instrument->LoadPerformance(this, i, false, app) != 0) {
                result = 2;
                break;
            }
            if (!instrument->SendConfiguration(QL_SEND_ALL, -1, -1, 0, app, 1, file.Stream(), !reportFlag)) {
                result = 1;
                break;
            }
            WriteUnknownData(file.Stream(), m_Records[i], m_RecordLength, s);
            // Progress counts from 1 relative to the first exported entry: a single export of
            // index 7 shows 1 of 1, index 4 of a full list of 20 shows 5 of 20.
            app->UpdateProgressDialog(i - first + 1, last - first + 1);
        }
        app->ShowProgressDialog(false);
    }
    if (result == 0) {
        // The file is committed only when every performance went through; any earlier failure
        // abandons it.
        if (!file.Commit())
            result = 1;
    } else {
        file.Abandon();
    }
    // A failed restore is reported to the user but does not change the result, since the file is
    // already finished by then.
    if (haveBackup && instrument->LoadPerformance(backup.get(), 0, false, app) != 0)
        MessageBox(app, "Problems in restoring the settings!");
    // Set last, because the check at the start refuses another export until the state is ready
    // again, and by then the old set-up has been loaded back.
    app->SetTaskState(TASK_READY);
    return result;
}

// Copies the record into a temporary list and lets WriteFile save that, so the path and the
// modified flag of this list stay untouched. Returns 1 when the arguments are unusable or no
// acceptable file was chosen, 2 when building or writing the list fails.
int CPerformanceList::ExportPerformance(int index, CInstrumentQL* instrument, CInstrumentApplication* app)
{
    if (!app || index < 0 || index >= m_Count)
        return 1;
    auto single = std::make_unique<CPerformanceList>();
    if (instrument)
        instrument->InitPerformanceRecordFormat(single.get(), app);
    else
        single->SetFormat(m_HeaderLength, m_RecordLength, app);
    // Without a record length WriteFile would produce a header with no data behind it, so the
    // export stops before the user is asked for a file.
    if (single->GetRecordLength() <= 0 || single->AppendRecord(&m_Records[index]) != 0) {
        MessageBox(app, "Error during export.\nNo valid file generated!");
        return 2;
    }
    CString name;
    GetFieldText(index, &name, PERFORMANCE_FIELD_NAME);
    // A slash in the name would be read as a folder separator: "Intro/Solo" is proposed as
    // "Intro_Solo.ups".
    name.Replace('/', '_');
    int slash = m_Path.ReverseFind('/');
    CString folder = slash > 0 ? m_Path.Left(slash) : CString();
    CString chosen;
    if (!app->ChooseSaveFile("Export Performance", kUpsFilter, "*.ups", folder, name + ".ups", &chosen) ||
        chosen.IsEmpty())
        return 1;
    // Never over the list the performance comes from (also through another name of that file).
    char* source = m_Path.IsEmpty() ? nullptr : realpath(m_Path, nullptr);
    char* target = realpath(chosen, nullptr);
    // realpath gives null for a file that does not exist yet, so a new target can only match by
    // its text. Two existing paths are compared after links and relative parts are resolved.
    const bool same = chosen == m_Path || (source && target && std::strcmp(source, target) == 0);
    // realpath allocated both strings itself because its second argument was null; free accepts
    // the null results too.
    std::free(source);
    std::free(target);
    if (same) {
        MessageBox(app, "A performance cannot be exported into the performance list it comes from.\nPlease choose "
                        "another file!");
        return 1;
    }
    return single->WriteFile(chosen, instrument, app) == 0 ? 0 : 2;
}

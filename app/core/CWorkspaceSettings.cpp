/*
 * Loads and saves the workspace settings through the profile and answers questions about the
 * instrument records. A load reads entries through SectionReader, which checks kind and range and
 * falls back to the values of a freshly constructed object; a save passes values through
 * SettingsWriter, into one profile batch or into the log. Instruments are addressed by id, which
 * RecordIndex turns into a position in m_Instruments. The load result tells whether the
 * configuration is complete, not whether each value was readable. Notice words and controller
 * names belong to the application object: a save requires it, a load skips them without it.
 */
#include "app/core/CWorkspaceSettings.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include "app/core/CMiruvoApp.h"
#include "app/core/OperationMode.h"
#include "platform/profile/Profile.h"
#include "suite/Miruvo.h"

namespace {

constexpr int NoInstrument = -120;
const char SettingsSection[] = "Settings";

// The instrument sections in the order they are loaded and saved.
struct StoredRecord {
    int Id;
    const char* Section;
    // Decides which entries a record has: a controller stores two target ids and a name, an
    // instrument stores the name of its output device. A controller without an output device name
    // is therefore not reported as needing configuration.
    bool Controller;
};
// Each id listed here must have a case in RecordIndex, because load and save dereference the
// looked-up record without testing it. The section text is part of the stored format; changing it
// would orphan the values users already have.
const StoredRecord StoredRecords[] = {
    {0, "Zorvan Cantara-2", false}, {1, "Zorvan QL-4m", false}, {3, "Zorvan QL-6", false},
    {2, "Zorvan QL-3", false},      {-101, "Controller 1", true}, {-102, "Controller 2", true},
    {-103, "Controller 3", true},
};

// Position of an id's record in m_Instruments; -1 for an id without one.
int RecordIndex(int id)
{
    // Ids and positions differ: id 1 sits at position 2 and id 2 at position 1. Position 4 has no
    // id here, so it cannot be reached through GetInstrumentSettings and is neither loaded nor
    // saved; GetSingleEnabledInstrument reads it directly.
    switch (id) {
    case 0: return 0;
    case 2: return 1;
    case 1: return 2;
    case 3: return 3;
    case -101: return 5;
    case -102: return 6;
    case -103: return 7;
    default: return -1;
    }
}
// Must equal RecordIndex(1), since the constructor uses it to find the record that starts enabled.
constexpr int RecordIndexQL4m = 2;

const CWorkspaceSettings& Defaults()
{
    // Built on first use and never changed, so the fallbacks of a load are exactly what the
    // constructor sets. The constructor must not call Defaults itself, or the initialization would
    // enter itself.
    static const CWorkspaceSettings defaults;
    return defaults;
}

// Builds the entry names shared by load and save, "Limitation Info 0" upwards, for the
// application's words as well as for each record's.
CString NoticeEntry(int index)
{
    CString name;
    name.Format("%s %d", "Limitation Info", index);
    return name;
}

CString Decimal(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

CString RectText(const WINDOW_RECT& r)
{
    // Same order and separator as ParseRect expects. A rectangle with a width or height below 1
    // can be written this way, but the next load refuses it and uses the default.
    CString text;
    text.Format("%d %d %d %d", r.x, r.y, r.width, r.height);
    return text;
}

// Blanks around a number are allowed; anything else makes it no number.
bool ParseNumber(std::string_view text, int* number)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    // Cuts blanks at both ends: in " 12 " the first digit is at 1 and the last at 2, so two
    // characters remain. Blanks inside the number stay and are left to ProfileParseInt to judge.
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    return ProfileParseInt(text, number);
}

// "x y width height": a position that fits 16 bits and a size of 1 to 32767.
bool ParseRect(std::string_view text, WINDOW_RECT* rect)
{
    int numbers[4] = {};
    int count = 0;
    while (!text.empty()) {
        size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        text.remove_prefix(start);
        // The last number has no blank after it; find then returns npos and min turns that into
        // the rest of the text.
        size_t end = std::min(text.find(' '), text.size());
        // The count is tested first, so a fifth number ends the parse before it could be written
        // past the array.
        if (count == 4 || !ProfileParseInt(text.substr(0, end), &numbers[count]))
            return false;
        ++count;
        text.remove_prefix(end);
    }
    auto position = [](int v) { return v >= -32768 && v <= 32767; };
    auto size = [](int v) { return v >= 1 && v <= 32767; };
    // "10 20 800 600" passes, "10 20 0 600" fails on the width, and "10 20 800" fails on the
    // count. The caller's rectangle is written only after all checks.
    if (count != 4 || !position(numbers[0]) || !position(numbers[1]) || !size(numbers[2]) || !size(numbers[3]))
        return false;
    *rect = WINDOW_RECT{numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

// The values of one section. Each read returns true when a value is stored (absent and empty
// count as not stored). A stored value that does not fit (the wrong kind, not a whole number, out
// of its range) gives the field's default and a log line.
class SectionReader {
public:
    explicit SectionReader(CString section) : m_Section(std::move(section)) {}

    bool Text(const char* entry, CString* text, const CString& fallback) const
    {
        return Checked(entry, text, fallback, [](const CString& value, CString* out) {
            *out = value;
            return true;
        });
    }

    bool Int(const char* entry, int* value, int lo, int hi, int fallback) const
    {
        // The number is parsed before its range is compared, since out holds nothing useful when
        // parsing fails. Both limits are included.
        return Checked(entry, value, fallback, [lo, hi](const CString& text, int* out) {
            return ParseNumber(text.View(), out) && *out >= lo && *out <= hi;
        });
    }

    bool Int(const char* entry, int* value, int fallback) const { return Int(entry, value, INT_MIN, INT_MAX, fallback); }

    // A number that must be one of a few.
    bool OneOf(const char* entry, int* value, std::initializer_list<int> allowed, int fallback) const
    {
        // The lambda copies only the list object, not its numbers. They live until the caller's
        // full expression ends, which is enough because Checked runs the lambda at once; it must
        // not be kept for later.
        return Checked(entry, value, fallback, [allowed](const CString& text, int* out) {
            return ParseNumber(text.View(), out) && std::find(allowed.begin(), allowed.end(), *out) != allowed.end();
        });
    }

    // A number for a field narrower than int: it must fit the field.
    template <class T>
    bool Small(const char* entry, T* field, T fallback) const
    {
        int number = 0;
        // The limits of the field's type serve as the range, so the cast below cannot lose
        // anything: for a BYTE field a stored 300 gives the fallback instead of wrapping to 44.
        if (!Int(entry, &number, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), fallback))
            return false;
        *field = static_cast<T>(number);
        return true;
    }

    bool Rect(const char* entry, WINDOW_RECT* rect, const WINDOW_RECT& fallback) const
    {
        return Checked(entry, rect, fallback, [](const CString& text, WINDOW_RECT* out) { return ParseRect(text.View(), out); });
    }

private:
    template <class T, class Parse>
    bool Checked(const char* entry, T* field, const T& fallback, Parse parse) const
    {
        // Three outcomes: nothing stored returns false and leaves the field as it was; a good
        // value is stored in the field; a bad one is logged and replaced by the fallback. The last
        // two both return true, so callers may use the field after true but cannot tell a good
        // value from a replaced one.
        ProfileType type = GetProfileValueType(m_Section, entry);
        if (type == ProfileType::None)
            return false;
        CString text;
        if (type == ProfileType::String || type == ProfileType::Int) {
            text = GetProfileString(m_Section, entry, "");
            if (text.IsEmpty())
                return false;
            // Parsing goes into a separate value because a parser may write its output before it
            // refuses it, as the range check of Int does.
            T value{};
            if (parse(text, &value)) {
                *field = value;
                return true;
            }
        } else {
            text = type == ProfileType::Binary ? "(binary)" : "(unreadable)";
        }
        CString line;
        line.Format("  Registry: value \"%s\" of section \"%s\" is not valid: %s; the default is used\n", entry,
                    m_Section.GetString(), text.GetString());
        LogFileWrite(line);
        *field = fallback;
        return true;
    }

    CString m_Section;
};

// Writes values to the profile in one batch, or as log lines.
class SettingsWriter {
public:
    explicit SettingsWriter(bool toLog) : m_ToLog(toLog)
    {
        // The batch is opened only for a real save; when the values go to the log, the profile is
        // not touched.
        if (!toLog)
            m_Batch.emplace();
    }

    void Text(const CString& section, const char* entry, const CString& value)
    {
        if (m_ToLog) {
            CString line;
            line.Format(" ; Registry; %s ; %s ; %s\n", section.GetString(), entry, value.GetString());
            LogFileWrite(line);
        } else if (!WriteProfileString(section, entry, value)) {
            m_Failed = true;
        }
    }
    void Int(const CString& section, const char* entry, int value) { Text(section, entry, Decimal(value)); }

    bool Finish()
    {
        // The batch is committed even when a single write failed, so the other values are still
        // handed over; the result is false all the same. In log mode there is no batch and no
        // write that can fail, so the result is true.
        bool ok = !m_Batch || m_Batch->Commit();
        return ok && !m_Failed;
    }

private:
    bool m_ToLog;
    bool m_Failed = false;
    std::optional<CProfileBatch> m_Batch;
};

} // namespace

CWorkspaceSettings::CWorkspaceSettings()
{
    // Everything starts disabled except the QL-4m, so a new workspace has exactly one active
    // arranger, id 1.
    for (INSTRUMENT_SETTINGS& record : m_Instruments)
        record.m_Enabled = 0;
    INSTRUMENT_SETTINGS& ql4m = m_Instruments[RecordIndexQL4m];
    ql4m.m_Enabled = 1;
    ql4m.m_AnswerExternalStylesQL = 1;
    ql4m.m_AnswerExternalStylesMiruvo = 1;
}

// Written by hand because an atomic cannot be copied. The fields of WORKSPACE_VALUES are copied by
// the base; a field added to this class itself would have to be added here, in the assignment and
// in the comparison.
CWorkspaceSettings::CWorkspaceSettings(const CWorkspaceSettings& other) : WORKSPACE_VALUES(other)
{
    m_OperationMode.store(other.m_OperationMode.load());
}

CWorkspaceSettings& CWorkspaceSettings::operator=(const CWorkspaceSettings& other)
{
    WORKSPACE_VALUES::operator=(other);
    m_OperationMode.store(other.m_OperationMode.load());
    return *this;
}

bool CWorkspaceSettings::operator==(const CWorkspaceSettings& other) const
{
    return WORKSPACE_VALUES::operator==(other) && m_OperationMode.load() == other.m_OperationMode.load();
}

INSTRUMENT_SETTINGS* CWorkspaceSettings::GetInstrumentSettings(int id)
{
    int index = RecordIndex(id);
    // The pointer leads into this object's own array, so it is valid only as long as the object;
    // null means an id without a record.
    return index < 0 ? nullptr : &m_Instruments[index];
}

const INSTRUMENT_SETTINGS* CWorkspaceSettings::GetInstrumentSettings(int id) const
{
    int index = RecordIndex(id);
    return index < 0 ? nullptr : &m_Instruments[index];
}

bool CWorkspaceSettings::IsInstrumentEnabled(int id) const
{
    const INSTRUMENT_SETTINGS* record = GetInstrumentSettings(id);
    return record && record->m_Enabled != 0;
}

void CWorkspaceSettings::SetInstrumentFlag(int id, BYTE value, CMiruvoApp* app)
{
    INSTRUMENT_SETTINGS* record = GetInstrumentSettings(id);
    if (!record)
        return;
    record->m_Enabled = value;
    // The active arranger depends on which QL models are enabled, so it is chosen again after the
    // change. Without an application the flag changes alone.
    if (app)
        app->SelectActiveArranger();
}

int CWorkspaceSettings::GetSingleEnabledInstrument(int* id) const
{
    // Must follow the positions in m_Instruments, the reverse of RecordIndex. With only position 2
    // enabled the result is 1 and the id 1; with positions 1 and 2 enabled it is 2 and the id is
    // NoInstrument. Controllers are not counted.
    static const int ids[] = {0, 2, 1, 3, -14};  // records 0 to 4
    int count = 0;
    int single = NoInstrument;
    for (int i = 0; i < 5; ++i) {
        if (m_Instruments[i].m_Enabled) {
            ++count;
            single = ids[i];
        }
    }
    if (id)
        *id = count == 1 ? single : NoInstrument;
    return count;
}

int CWorkspaceSettings::GetActiveQLModel() const
{
    // The order is the priority: with ids 2 and 3 both enabled, 2 is returned.
    for (int id : {1, 2, 3})
        if (IsInstrumentEnabled(id))
            return id;
    return NoInstrument;
}

void CWorkspaceSettings::SelectQLModel(int id)
{
    // Switches the three QL models off first, so at most one is on afterwards; an id outside 1 to
    // 3 leaves all of them off. Other records keep their state. Unlike SetInstrumentFlag this does
    // not choose the active arranger again, so a caller that needs it must call
    // SelectActiveArranger.
    for (int ql : {1, 2, 3})
        GetInstrumentSettings(ql)->m_Enabled = 0;
    if (id >= 1 && id <= 3)
        GetInstrumentSettings(id)->m_Enabled = 1;
}

void CWorkspaceSettings::ComputeDisplayScale()
{
    switch (m_ScreenSize) {
    case 0: m_DisplayScale = 1.0; break;
    case 1: m_DisplayScale = 0.85; break;
    case 2: m_DisplayScale = 0.65; break;
    case 3: m_DisplayScale = 0.5; break;
    // The factor is a percentage: 85 gives a scale of 0.85.
    case 4: m_DisplayScale = m_ScreenSizeFactor / 100.0; break;
    case 5: m_DisplayScale = 2.0; break;
    case 6: m_DisplayScale = 1.5; break;
    default:
        // An unknown size is also corrected in the field, so that size and scale agree afterwards.
        m_ScreenSize = 0;
        m_DisplayScale = 1.0;
        break;
    }
}

bool CWorkspaceSettings::LoadFromRegistry()
{
    // Entries that are absent mostly leave the field as it is, so loading into an object already
    // in use keeps its earlier values there; the defaults come in only for stored values that do
    // not fit.
    const CWorkspaceSettings& def = Defaults();
    CMiruvoApp* app = g_pMiruvoApp;
    bool complete = true;
    int n = 0;
    SectionReader in(SettingsSection);

    // "Version" is not read: it only told whether an older key of another platform's registry was
    // to be removed, which has no counterpart in the profile file.
    in.Int("Screen Size", &m_ScreenSize, 0, 6, def.m_ScreenSize);
    // The global settings dialog takes factors of 0.5 to 2.0.
    in.Int("Screen Size Factor", &m_ScreenSizeFactor, 50, 200, def.m_ScreenSizeFactor);
    // Must follow both reads above, because size 4 takes its scale from the factor.
    ComputeDisplayScale();
    in.Int("Part Window Width", &m_PartWindowWidth, 1, 32767, def.m_PartWindowWidth);
    in.OneOf("Toolbar Icon Size", &m_ToolbarIconSize, {16, 24, 32}, def.m_ToolbarIconSize);
    // The setting is stored as the number base, 16 or 10, so the fallback is given in that form
    // too. A base other than 16 means decimal.
    if (in.Int("Logfile Hex Values", &n, def.m_LogfileHex ? 16 : 10))
        m_LogfileHex = n == 16;
    if (in.Int("Show Messages 6E", &n, def.m_ShowMessages6E))
        m_ShowMessages6E = n == 1;
    in.Int("Write Access Installation Directory", &m_WriteAccessInstallDir, def.m_WriteAccessInstallDir);
    // Only an absent entry makes the configuration incomplete. An unreadable rectangle is replaced
    // by the default and counts as present.
    if (!in.Rect("Window Pos and Size", &m_WindowRect, def.m_WindowRect))
        complete = false;
    if (!in.Int("Part Window Mode", &m_PartWindowMode, def.m_PartWindowMode))
        complete = false;
    in.Small("Toolbars", &m_Toolbars, def.m_Toolbars);
    in.Small("Toolbars Display", &m_ToolbarsDisplay, def.m_ToolbarsDisplay);
    in.Rect("Monitor MIDI", &m_MonitorRect, def.m_MonitorRect);
    CString text;
    if (in.Text("Monitor MIDI Docking", &text, CString(def.m_MonitorDocking)))
        m_MonitorDocking = text[0];
    in.Small("Performance List Format", &m_PerformanceListFormat, def.m_PerformanceListFormat);
    in.Int("Mode of output window", &m_OutputWindowMode, def.m_OutputWindowMode);
    in.Int("INFO DISPLAY POSITION X", &m_InfoDisplayX, def.m_InfoDisplayX);
    in.Int("INFO DISPLAY POSITION Y", &m_InfoDisplayY, def.m_InfoDisplayY);
    if (!in.Int("Song Mode", &m_SongMode, def.m_SongMode))
        complete = false;
    // Read through n because the mode is an atomic and the reader needs a plain int to write to.
    // The range keeps an unknown mode out of the settings.
    if (in.Int("Operation Mode", &n, 0, OperationModeCount - 1, def.m_OperationMode.load()))
        m_OperationMode.store(n);
    if (in.Int("Display Feedback Messages", &n, def.m_DisplayFeedbackMessages))
        m_DisplayFeedbackMessages = n == 1;
    in.Int("News Mode", &m_NewsMode, def.m_NewsMode);
    in.Int("News Update Last", &m_NewsUpdateLast, def.m_NewsUpdateLast);

    // Folders: the older name of the system data directory counts only while it is still empty.
    if (m_SystemDataDirectory.IsEmpty() && in.Text("Directory System", &text, CString()))
        m_SystemDataDirectory = text;
    // Read after the older entry, so this one wins when both exist. Its fallback is the present
    // value, which keeps the older entry's directory if this one cannot be read.
    if (in.Text("Directory System Data", &text, m_SystemDataDirectory))
        m_SystemDataDirectory = text;
    const std::pair<const char*, CString*> folders[] = {
        {"Directory Song Configurations", &m_FolderConfigurations},
        {"Directory Song MIRUVO", &m_FolderSongsMiruvo},
        {"Directory Song SMF", &m_FolderSongsSMF},
        {"Directory Style Zorvan STL", &m_FolderStylesZorvan},
        {"Directory Style Yamaha STY", &m_FolderStylesYamaha},
        {"Directory Performance Lists", &m_FolderPerformanceLists},
        {"Directory MIDI Messages", &m_FolderMidiMessages},
        {"Directory CSV Export", &m_FolderCsvExport},
        {"Directory User Instruments", &m_FolderUserInstruments},
    };
    // Unlike other entries, an absent folder is cleared rather than kept. The test is needed
    // because a read that returns false leaves text holding the previous folder.
    for (const auto& [entry, folder] : folders)
        *folder = in.Text(entry, &text, CString()) ? text : CString();

    const std::tuple<const char*, BYTE*, BYTE> switches[] = {
        {"Table View Show Channel MIDI", &m_TableViewShowChannel, def.m_TableViewShowChannel},
        {"Table View Show Controllers", &m_TableViewShowControllers, def.m_TableViewShowControllers},
        {"Table View Show Original", &m_TableViewShowOriginal, def.m_TableViewShowOriginal},
        {"Track View Show Channel MIDI", &m_TrackViewShowChannel, def.m_TrackViewShowChannel},
        {"Track View Show Nr Events MIDI", &m_TrackViewShowNrEvents, def.m_TrackViewShowNrEvents},
        {"Track View Show Instruments Assigned", &m_TrackViewShowInstruments, def.m_TrackViewShowInstruments},
    };
    // Here a number other than 0 means on, while flags such as "Show Messages 6E" accept only 1: a
    // stored 2 switches a column on but that flag off.
    for (const auto& [entry, field, fallback] : switches)
        if (in.Int(entry, &n, fallback))
            *field = n != 0;

    if (app)
        for (int i = 0; i < NoticeCount; ++i)
            in.Int(NoticeEntry(i), &app->m_NoticeBits[i], 0);

    for (const StoredRecord& stored : StoredRecords) {
        INSTRUMENT_SETTINGS& r = *GetInstrumentSettings(stored.Id);
        const INSTRUMENT_SETTINGS& d = *def.GetInstrumentSettings(stored.Id);
        SectionReader rec(CString(SettingsSection) + "\\" + stored.Section);
        // Only the text "1" enables. Without the entry the flag keeps its value and the record is
        // marked as needing configuration.
        if (rec.Text("ENABLED", &text, d.m_Enabled ? "1" : "0"))
            r.m_Enabled = text == "1";
        else
            r.m_ConfigurationNeed = 1;
        if (rec.Int("SHOW_MODE", &n, d.m_ShowMode))
            r.m_ShowMode = n == 1;
        if (rec.Int("MIDI THRU", &n, d.m_MidiThru))
            r.m_MidiThru = n == 1;
        rec.Int("MIDI PROCESS THREAD PRIORITY", &r.m_ProcessThreadPriority, d.m_ProcessThreadPriority);
        rec.Int("MIDI IN THREAD PRIORITY", &r.m_InThreadPriority, d.m_InThreadPriority);
        rec.Int("MIDI OUT THREAD PRIORITY", &r.m_OutThreadPriority, d.m_OutThreadPriority);
        // An absent number becomes 1 even if the record held another one; a stored but unreadable
        // number gives the default instead.
        if (!rec.Int("MIDI DEVICE OUT NR", &r.m_DeviceOutNumber, d.m_DeviceOutNumber))
            r.m_DeviceOutNumber = 1;
        // A name that cannot be read counts as absent.
        if (rec.Text("MIDI DEVICE OUT NAME", &text, CString()) && !text.IsEmpty())
            r.m_MidiOutDeviceName = text;
        else if (!stored.Controller && r.m_Enabled)
            r.m_ConfigurationNeed = 4;
        rec.Small("MIDI INSTRUMENT OUT 1 ID", &r.m_ControllerTarget1, d.m_ControllerTarget1);
        rec.Small("MIDI INSTRUMENT OUT 2 ID", &r.m_ControllerTarget2, d.m_ControllerTarget2);
        if (rec.Text("MIDI DEVICE IN NAME", &text, CString()) && !text.IsEmpty())
            r.m_MidiInDeviceName = text;
        else if (r.m_Enabled)
            r.m_ConfigurationNeed = 8;
        // The name belongs to the application object, so it is read only when there is one; an
        // empty or unreadable name leaves the current one.
        if (stored.Controller && app && rec.Text("NAME_CONTROLLER", &text, CString()) && !text.IsEmpty())
            app->SetControllerName(stored.Id, text);
        if (rec.Text("Directory Styles", &text, CString()) && !text.IsEmpty())
            r.m_StylesRootFolder = text;
        rec.Int("Messagebox External Styles QL", &r.m_AnswerExternalStylesQL, d.m_AnswerExternalStylesQL);
        rec.Int("Messagebox External Styles MIRUVO", &r.m_AnswerExternalStylesMiruvo, d.m_AnswerExternalStylesMiruvo);
        rec.Int("Messagebox External Styles Reminder", &r.m_ReminderExternalStyles, d.m_ReminderExternalStyles);
        for (int i = 0; i < NoticeCount; ++i)
            rec.Int(NoticeEntry(i), &r.m_NoticeBits[i], 0);
        // One record with an open need is enough to make the whole load incomplete, including a
        // need that was already set before the load.
        if (r.m_ConfigurationNeed != 0)
            complete = false;
    }
    return complete;
}

bool CWorkspaceSettings::SaveToRegistry(bool toLog)
{
    CMiruvoApp* app = g_pMiruvoApp;
    // Tested before the writer is made, so without an application nothing is written, not even
    // part of the settings.
    if (!app)
        return false;
    SettingsWriter out(toLog);
    const CString settings(SettingsSection);

    out.Int(settings, "Version", 2);
    out.Int(settings, "Screen Size", m_ScreenSize);
    out.Int(settings, "Screen Size Factor", m_ScreenSizeFactor);
    // The scale is not stored; it is derived again here so that it matches the size and factor
    // being saved.
    ComputeDisplayScale();
    out.Int(settings, "Part Window Width", m_PartWindowWidth);
    out.Int(settings, "Toolbar Icon Size", m_ToolbarIconSize);
    out.Int(settings, "Show Messages 6E", m_ShowMessages6E ? 1 : 0);
    // Written in the form the load expects: 16 for hexadecimal, 10 for decimal.
    out.Int(settings, "Logfile Hex Values", m_LogfileHex ? 16 : 10);
    out.Text(settings, "Window Pos and Size", RectText(m_WindowRect));
    out.Int(settings, "Part Window Mode", m_PartWindowMode);
    out.Int(settings, "Toolbars", m_Toolbars);
    out.Int(settings, "Toolbars Display", m_ToolbarsDisplay);
    out.Text(settings, "Monitor MIDI", RectText(m_MonitorRect));
    CString docking;
    // One character as text, which the load takes back with text[0].
    docking.Format("%c", m_MonitorDocking);
    out.Text(settings, "Monitor MIDI Docking", docking);
    out.Int(settings, "Write Access Installation Directory", m_WriteAccessInstallDir);
    out.Int(settings, "Song Mode", m_SongMode);
    out.Int(settings, "Operation Mode", m_OperationMode.load());
    out.Int(settings, "Display Feedback Messages", m_DisplayFeedbackMessages ? 1 : 0);
    out.Int(settings, "Performance List Format", m_PerformanceListFormat);
    out.Int(settings, "Mode of output window", m_OutputWindowMode);
    out.Int(settings, "INFO DISPLAY POSITION X", m_InfoDisplayX);
    out.Int(settings, "INFO DISPLAY POSITION Y", m_InfoDisplayY);
    out.Int(settings, "News Mode", m_NewsMode);
    out.Int(settings, "News Update Last", m_NewsUpdateLast);
    out.Text(settings, "Directory System Data", m_SystemDataDirectory);
    out.Text(settings, "Directory Song Configurations", m_FolderConfigurations);
    out.Text(settings, "Directory Song MIRUVO", m_FolderSongsMiruvo);
    out.Text(settings, "Directory Song SMF", m_FolderSongsSMF);
    out.Text(settings, "Directory Style Zorvan STL", m_FolderStylesZorvan);
    out.Text(settings, "Directory Style Yamaha STY", m_FolderStylesYamaha);
    out.Text(settings, "Directory Performance Lists", m_FolderPerformanceLists);
    out.Text(settings, "Directory MIDI Messages", m_FolderMidiMessages);
    out.Text(settings, "Directory CSV Export", m_FolderCsvExport);
    out.Text(settings, "Directory User Instruments", m_FolderUserInstruments);
    out.Int(settings, "Table View Show Channel MIDI", m_TableViewShowChannel ? 1 : 0);
    out.Int(settings, "Table View Show Controllers", m_TableViewShowControllers ? 1 : 0);
    out.Int(settings, "Table View Show Original", m_TableViewShowOriginal ? 1 : 0);
    out.Int(settings, "Track View Show Channel MIDI", m_TrackViewShowChannel ? 1 : 0);
    out.Int(settings, "Track View Show Nr Events MIDI", m_TrackViewShowNrEvents ? 1 : 0);
    out.Int(settings, "Track View Show Instruments Assigned", m_TrackViewShowInstruments ? 1 : 0);
    for (int i = 0; i < NoticeCount; ++i)
        out.Int(settings, NoticeEntry(i), app->m_NoticeBits[i]);

    for (const StoredRecord& stored : StoredRecords) {
        const INSTRUMENT_SETTINGS& r = *GetInstrumentSettings(stored.Id);
        const CString section = settings + "\\" + stored.Section;
        out.Text(section, "ENABLED", r.m_Enabled ? "1" : "0");
        // The same workspace mode goes into each section. The load does not read it back; it takes
        // the mode from "Operation Mode" alone.
        out.Int(section, "MODE", m_OperationMode.load());
        // Written as it is, so the field should hold 0 or 1: the load treats a number other than 1
        // as off. The same holds for SHOW_MODE.
        out.Int(section, "MIDI THRU", r.m_MidiThru);
        out.Int(section, "SHOW_MODE", r.m_ShowMode);
        out.Int(section, "MIDI OUT THREAD PRIORITY", r.m_OutThreadPriority);
        out.Int(section, "MIDI IN THREAD PRIORITY", r.m_InThreadPriority);
        out.Int(section, "MIDI PROCESS THREAD PRIORITY", r.m_ProcessThreadPriority);
        out.Int(section, "MIDI DEVICE OUT NR", r.m_DeviceOutNumber);
        // Must match what the load requires: an enabled instrument whose output name is missing
        // from the profile would be marked as needing configuration at the next start.
        if (stored.Controller) {
            out.Int(section, "MIDI INSTRUMENT OUT 1 ID", r.m_ControllerTarget1);
            out.Int(section, "MIDI INSTRUMENT OUT 2 ID", r.m_ControllerTarget2);
        } else {
            out.Text(section, "MIDI DEVICE OUT NAME", r.m_MidiOutDeviceName);
        }
        out.Text(section, "MIDI DEVICE IN NAME", r.m_MidiInDeviceName);
        if (stored.Controller)
            out.Text(section, "NAME_CONTROLLER", app->GetControllerName(stored.Id));
        out.Text(section, "Directory Styles", r.m_StylesRootFolder);
        out.Int(section, "Messagebox External Styles QL", r.m_AnswerExternalStylesQL);
        out.Int(section, "Messagebox External Styles MIRUVO", r.m_AnswerExternalStylesMiruvo);
        out.Int(section, "Messagebox External Styles Reminder", r.m_ReminderExternalStyles);
        for (int i = 0; i < NoticeCount; ++i)
            out.Int(section, NoticeEntry(i), r.m_NoticeBits[i]);
    }

    // Comes after the last write because it commits the batch; a value written later would not be
    // part of it.
    bool ok = out.Finish();
    if (!ok) {
        CString line;
        line.Format("  Registry: the settings could not be written to \"%s\"\n", GetProfileFilePath().GetString());
        LogFileWrite(line);
    }
    return ok;
}

void SelectRegistryProfile()
{
    // Selects the profile that the reads and writes above work on, so it has to run before the
    // first load or save; otherwise those would address a different place.
    SetRegistryKey("Ostrix");
    SetProfileName(NameOfTool);
}

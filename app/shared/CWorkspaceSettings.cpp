#include "app/shared/CWorkspaceSettings.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/shared/InstrumentIds.h"
#include "app/shared/OperationMode.h"
#include "platform/profile/Profile.h"
#include "suite/Miruvo.h"

namespace {

const char SettingsSection[] = "Settings";

// The instrument sections in the order they are loaded and saved.
struct StoredRecord {
    int Id;
    const char* Section;
    bool Controller;
};
const StoredRecord StoredRecords[] = {
    {0, "Zorvan Cantara-2", false}, {1, "Zorvan QL-4m", false}, {3, "Zorvan QL-6", false},
    {2, "Zorvan QL-3", false},      {-101, "Controller 1", true}, {-102, "Controller 2", true},
    {-103, "Controller 3", true},
};

// Position of an id's record in m_Instruments; -1 for an id without one.
int RecordIndex(int id)
{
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
constexpr int RecordIndexQL4m = 2;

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
        size_t end = std::min(text.find(' '), text.size());
        if (count == 4 || !ProfileParseInt(text.substr(0, end), &numbers[count]))
            return false;
        ++count;
        text.remove_prefix(end);
    }
    auto position = [](int v) { return v >= -32768 && v <= 32767; };
    auto size = [](int v) { return v >= 1 && v <= 32767; };
    if (count != 4 || !position(numbers[0]) || !position(numbers[1]) || !size(numbers[2]) || !size(numbers[3]))
        return false;
    *rect = WINDOW_RECT{numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

// ---- The stored settings: one table for loading and saving ----------------------------------
//
// Each row names a profile value, the field it stores, how the field is written as text and what
// loading and saving do with it. Loading reads the rows in table order, saving writes them in
// table order: the order of the values in the profile and in the log. A row's default is the
// field's value in a new record.

using W = WORKSPACE_VALUES;
using R = INSTRUMENT_SETTINGS;

// Fields that are no plain member of the settings or of an instrument record.
struct FixedNumber {  // written as this number, never read
    int Value;
};
struct OperationModeField {};  // CWorkspaceSettings::m_OperationMode
struct AppNoticeWords {};      // APP_STORED_VALUES::m_NoticeBits
struct AppControllerName {};   // APP_STORED_VALUES::m_ControllerNames of the record's controller

using Field = std::variant<FixedNumber, OperationModeField, AppNoticeWords, AppControllerName, int W::*, BYTE W::*,
                           signed char W::*, std::int16_t W::*, char W::*, WINDOW_RECT W::*, CString W::*, int R::*,
                           BYTE R::*, std::int16_t R::*, CString R::*, int (R::*)[NoticeCount]>;

enum class Form : std::uint8_t {
    Number,  // decimal, from Lo to Hi, fitting the field's type (and one of Choices when given)
    Switch,  // a byte written as the number On or Off; read as on when the number is On
    Rect,    // "x y width height": a position that fits 16 bits and a size of 1 to 32767
    Char,    // one character; read: the first of the text
    Text,    // as it stands
};

enum RowFlag : unsigned {
    NoLoad = 1u << 0,             // written, never read back
    NoSave = 1u << 1,             // read, never written (an older name)
    Required = 1u << 2,           // absent: the settings are incomplete
    DefaultWhenAbsent = 1u << 3,  // absent: the field gets its default (else it keeps its value)
    OnlyWhileEmpty = 1u << 4,     // read only while the text field is empty
    OnWhenNotZero = 1u << 5,      // Switch: on for every number but 0
    SwitchAsText = 1u << 6,       // Switch: on when the text is On's decimal text, exactly
    Numbered = 1u << 7,           // one value per notice: the key, a blank and 0 to NoticeCount - 1
    SaveInstruments = 1u << 8,    // saved for the four instruments only
    SaveControllers = 1u << 9,    // saved for the controllers only
    ControllersOnly = 1u << 10,   // loaded and saved for the controllers only
    NeedWhileEnabled = 1u << 11,  // Need applies only while the record is enabled
    NeedInstruments = 1u << 12,   // Need applies only to the four instruments
};

struct SettingRow {
    const char* Key;
    Field Where;
    Form How = Form::Number;
    unsigned Flags = 0;
    int Lo = INT_MIN;
    int Hi = INT_MAX;
    std::span<const int> Choices = {};
    int On = 1;
    int Off = 0;
    int Need = 0;  // configuration need of the record when the value is absent (0: none)
};

constexpr SettingRow Number(const char* key, Field where, unsigned flags = 0)
{
    return {key, where, Form::Number, flags};
}
constexpr SettingRow Range(const char* key, Field where, int lo, int hi)
{
    return {key, where, Form::Number, 0, lo, hi};
}
constexpr SettingRow OneOf(const char* key, Field where, std::span<const int> choices)
{
    return {key, where, Form::Number, 0, INT_MIN, INT_MAX, choices};
}
constexpr SettingRow Switch(const char* key, Field where, int on, int off, unsigned flags = 0, int need = 0)
{
    return {key, where, Form::Switch, flags, INT_MIN, INT_MAX, {}, on, off, need};
}
constexpr SettingRow Rect(const char* key, Field where, unsigned flags = 0)
{
    return {key, where, Form::Rect, flags};
}
constexpr SettingRow Char(const char* key, Field where)
{
    return {key, where, Form::Char};
}
constexpr SettingRow Text(const char* key, Field where, unsigned flags = 0, int need = 0)
{
    return {key, where, Form::Text, flags, INT_MIN, INT_MAX, {}, 1, 0, need};
}

constexpr int IconSizes[] = {16, 24, 32};

// Section "Settings".
const SettingRow WorkspaceRows[] = {
    Number("Version", FixedNumber{2}, NoLoad),
    Range("Screen Size", &W::m_ScreenSize, 0, 6),
    Range("Screen Size Factor", &W::m_ScreenSizeFactor, 50, 200),  // the dialog's 0.5 to 2.0
    Range("Part Window Width", &W::m_PartWindowWidth, 1, 32767),
    OneOf("Toolbar Icon Size", &W::m_ToolbarIconSize, IconSizes),
    Switch("Show Messages 6E", &W::m_ShowMessages6E, 1, 0),
    Switch("Logfile Hex Values", &W::m_LogfileHex, 16, 10),
    Rect("Window Pos and Size", &W::m_WindowRect, Required),
    Number("Part Window Mode", &W::m_PartWindowMode, Required),
    Number("Toolbars", &W::m_Toolbars),
    Number("Toolbars Display", &W::m_ToolbarsDisplay),
    Rect("Monitor MIDI", &W::m_MonitorRect),
    Char("Monitor MIDI Docking", &W::m_MonitorDocking),
    Number("Write Access Installation Directory", &W::m_WriteAccessInstallDir),
    Number("Song Mode", &W::m_SongMode, Required),
    Range("Operation Mode", OperationModeField{}, 0, OperationModeCount - 1),
    Switch("Display Feedback Messages", &W::m_DisplayFeedbackMessages, 1, 0),
    Number("Performance List Format", &W::m_PerformanceListFormat),
    Number("Mode of output window", &W::m_OutputWindowMode),
    Number("INFO DISPLAY POSITION X", &W::m_InfoDisplayX),
    Number("INFO DISPLAY POSITION Y", &W::m_InfoDisplayY),
    Number("News Mode", &W::m_NewsMode),
    Number("News Update Last", &W::m_NewsUpdateLast),
    // The older name of the system data directory counts only while no other name has set it.
    Text("Directory System", &W::m_SystemDataDirectory, NoSave | OnlyWhileEmpty),
    Text("Directory System Data", &W::m_SystemDataDirectory),
    Text("Directory Song Configurations", &W::m_FolderConfigurations, DefaultWhenAbsent),
    Text("Directory Song MIRUVO", &W::m_FolderSongsMiruvo, DefaultWhenAbsent),
    Text("Directory Song SMF", &W::m_FolderSongsSMF, DefaultWhenAbsent),
    Text("Directory Style Zorvan STL", &W::m_FolderStylesZorvan, DefaultWhenAbsent),
    Text("Directory Style Yamaha STY", &W::m_FolderStylesYamaha, DefaultWhenAbsent),
    Text("Directory Performance Lists", &W::m_FolderPerformanceLists, DefaultWhenAbsent),
    Text("Directory MIDI Messages", &W::m_FolderMidiMessages, DefaultWhenAbsent),
    Text("Directory CSV Export", &W::m_FolderCsvExport, DefaultWhenAbsent),
    Text("Directory User Instruments", &W::m_FolderUserInstruments, DefaultWhenAbsent),
    Switch("Table View Show Channel MIDI", &W::m_TableViewShowChannel, 1, 0, OnWhenNotZero),
    Switch("Table View Show Controllers", &W::m_TableViewShowControllers, 1, 0, OnWhenNotZero),
    Switch("Table View Show Original", &W::m_TableViewShowOriginal, 1, 0, OnWhenNotZero),
    Switch("Track View Show Channel MIDI", &W::m_TrackViewShowChannel, 1, 0, OnWhenNotZero),
    Switch("Track View Show Nr Events MIDI", &W::m_TrackViewShowNrEvents, 1, 0, OnWhenNotZero),
    Switch("Track View Show Instruments Assigned", &W::m_TrackViewShowInstruments, 1, 0, OnWhenNotZero),
    Number("Limitation Info", AppNoticeWords{}, Numbered),
};

// Section "Settings\<record>", for each record of StoredRecords. A record's configuration need is
// the Need of the last absent row that has one.
const SettingRow RecordRows[] = {
    Switch("ENABLED", &R::m_Enabled, 1, 0, SwitchAsText, 1),
    Number("MODE", OperationModeField{}, NoLoad),  // the global mode; nothing reads it back
    Switch("MIDI THRU", &R::m_MidiThru, 1, 0),
    Switch("SHOW_MODE", &R::m_ShowMode, 1, 0),
    Number("MIDI OUT THREAD PRIORITY", &R::m_OutThreadPriority),
    Number("MIDI IN THREAD PRIORITY", &R::m_InThreadPriority),
    Number("MIDI PROCESS THREAD PRIORITY", &R::m_ProcessThreadPriority),
    Number("MIDI DEVICE OUT NR", &R::m_DeviceOutNumber, DefaultWhenAbsent),
    Number("MIDI INSTRUMENT OUT 1 ID", &R::m_ControllerTarget1, SaveControllers),
    Number("MIDI INSTRUMENT OUT 2 ID", &R::m_ControllerTarget2, SaveControllers),
    Text("MIDI DEVICE OUT NAME", &R::m_MidiOutDeviceName, SaveInstruments | NeedWhileEnabled | NeedInstruments, 4),
    Text("MIDI DEVICE IN NAME", &R::m_MidiInDeviceName, NeedWhileEnabled, 8),
    Text("NAME_CONTROLLER", AppControllerName{}, ControllersOnly),
    Text("Directory Styles", &R::m_StylesRootFolder),
    Number("Messagebox External Styles QL", &R::m_AnswerExternalStylesQL),
    Number("Messagebox External Styles MIRUVO", &R::m_AnswerExternalStylesMiruvo),
    Number("Messagebox External Styles Reminder", &R::m_ReminderExternalStyles),
    Number("Limitation Info", &R::m_NoticeBits, Numbered),
};

// What the rows of one section reach.
struct RowTarget {
    CWorkspaceSettings* Settings;
    INSTRUMENT_SETTINGS* Record;  // null in section "Settings"
    APP_STORED_VALUES* App;       // null: rows of the application are skipped
    int Controller;               // 0 to 2 for the controllers, -1 for the instruments
};

bool Applies(const SettingRow& row, const RowTarget& t, bool saving)
{
    bool controller = t.Controller >= 0;
    if ((row.Flags & ControllersOnly) && !controller)
        return false;
    if (saving && (((row.Flags & SaveInstruments) && controller) || ((row.Flags & SaveControllers) && !controller)))
        return false;
    if (std::holds_alternative<AppNoticeWords>(row.Where) || std::holds_alternative<AppControllerName>(row.Where))
        return t.App != nullptr;
    return true;
}

template <class M>
struct MemberClass;
template <class T, class C>
struct MemberClass<T C::*> {
    using Type = C;
};

// Calls use(field) with a reference to the row's field in the target (index: the notice number).
template <class Use>
void WithField(const SettingRow& row, const RowTarget& t, int index, Use&& use)
{
    std::visit(
        [&](auto where) {
            using M = decltype(where);
            if constexpr (std::is_same_v<M, FixedNumber>) {
                int value = where.Value;
                use(value);
            } else if constexpr (std::is_same_v<M, OperationModeField>) {
                use(t.Settings->m_OperationMode);
            } else if constexpr (std::is_same_v<M, AppNoticeWords>) {
                use(t.App->m_NoticeBits[index]);
            } else if constexpr (std::is_same_v<M, AppControllerName>) {
                use(t.App->m_ControllerNames[t.Controller]);
            } else if constexpr (std::is_same_v<M, int (R::*)[NoticeCount]>) {
                use((t.Record->*where)[index]);
            } else if constexpr (std::is_same_v<typename MemberClass<M>::Type, W>) {
                use(static_cast<W&>(*t.Settings).*where);
            } else {
                use(t.Record->*where);
            }
        },
        row.Where);
}

// The field as the profile holds it.
template <class T>
CString FormatField(const SettingRow& row, const T& field)
{
    if constexpr (std::is_same_v<T, CString>) {
        return field;
    } else if constexpr (std::is_same_v<T, WINDOW_RECT>) {
        return RectText(field);
    } else if constexpr (std::is_same_v<T, char>) {
        CString text;
        text.Format("%c", field);
        return text;
    } else if constexpr (std::is_same_v<T, std::atomic<int>>) {
        return Decimal(field.load());
    } else {
        if (row.How == Form::Switch)
            return Decimal(field ? row.On : row.Off);
        return Decimal(field);
    }
}

// Stores the text in the field; false (the field as it was) when it does not fit the row.
template <class T>
bool ParseField(const SettingRow& row, const CString& text, T& field)
{
    if constexpr (std::is_same_v<T, CString>) {
        field = text;
        return true;
    } else if constexpr (std::is_same_v<T, WINDOW_RECT>) {
        return ParseRect(text.View(), &field);
    } else if constexpr (std::is_same_v<T, char>) {
        field = text[0];
        return true;
    } else {
        if (row.How == Form::Switch && (row.Flags & SwitchAsText)) {
            field = text == Decimal(row.On) ? 1 : 0;
            return true;
        }
        int n = 0;
        if (!ParseNumber(text.View(), &n))
            return false;
        if (row.How == Form::Switch) {
            field = ((row.Flags & OnWhenNotZero) ? n != 0 : n == row.On) ? 1 : 0;
            return true;
        }
        if (n < row.Lo || n > row.Hi ||
            (!row.Choices.empty() && std::find(row.Choices.begin(), row.Choices.end(), n) == row.Choices.end()))
            return false;
        if constexpr (std::is_same_v<T, std::atomic<int>>) {
            field.store(n);
        } else {
            if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
                return false;
            field = static_cast<T>(n);
        }
        return true;
    }
}

CString RowKey(const SettingRow& row, int index)
{
    return (row.Flags & Numbered) ? NoticeEntry(index) : CString(row.Key);
}

int RowCount(const SettingRow& row)
{
    return (row.Flags & Numbered) ? NoticeCount : 1;
}

// The field gets its value in the default record, through its text form.
void SetDefault(const SettingRow& row, const RowTarget& t, const RowTarget& defaults, int index)
{
    CString text;
    WithField(row, defaults, index, [&](auto& field) { text = FormatField(row, field); });
    WithField(row, t, index, [&](auto& field) { ParseField(row, text, field); });
}

// Reads one value into its field. True when a value is stored (absent and empty count as not
// stored). A stored value that does not fit (the wrong kind, not a whole number, out of its range)
// gives the field's default and a log line; a text that cannot be read counts as absent.
bool LoadValue(const SettingRow& row, const CString& section, const CString& key, const RowTarget& t,
               const RowTarget& defaults, int index)
{
    ProfileType type = GetProfileValueType(section, key);
    if (type == ProfileType::None)
        return false;
    CString text;
    bool fits = false;
    if (type == ProfileType::String || type == ProfileType::Int) {
        text = GetProfileString(section, key, "");
        if (text.IsEmpty())
            return false;
        WithField(row, t, index, [&](auto& field) { fits = ParseField(row, text, field); });
        if (fits)
            return true;
    } else {
        text = type == ProfileType::Binary ? "(binary)" : "(unreadable)";
    }
    CString line;
    line.Format("  Registry: value \"%s\" of section \"%s\" is not valid: %s; the default is used\n", key.GetString(),
                section.GetString(), text.GetString());
    LogFileWrite(line);
    if (row.How == Form::Text)
        return false;
    SetDefault(row, t, defaults, index);
    return true;
}

// Reads the rows of one section; false when a Required value is absent.
bool LoadRows(std::span<const SettingRow> rows, const CString& section, const RowTarget& t, const RowTarget& defaults)
{
    bool complete = true;
    for (const SettingRow& row : rows) {
        if ((row.Flags & NoLoad) || !Applies(row, t, false))
            continue;
        for (int i = 0; i < RowCount(row); ++i) {
            if (row.Flags & OnlyWhileEmpty) {
                bool empty = true;
                WithField(row, t, i, [&](auto& field) {
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, CString>)
                        empty = field.IsEmpty();
                });
                if (!empty)
                    continue;
            }
            if (LoadValue(row, section, RowKey(row, i), t, defaults, i))
                continue;
            if (row.Flags & DefaultWhenAbsent)
                SetDefault(row, t, defaults, i);
            if (row.Flags & Required)
                complete = false;
            if (row.Need != 0 && t.Record && (!(row.Flags & NeedInstruments) || t.Controller < 0) &&
                (!(row.Flags & NeedWhileEnabled) || t.Record->m_Enabled))
                t.Record->m_ConfigurationNeed = row.Need;
        }
    }
    return complete;
}

// Writes values to the profile in one batch, or as log lines.
class SettingsWriter {
public:
    explicit SettingsWriter(bool toLog) : m_ToLog(toLog)
    {
        if (!toLog)
            m_Batch.emplace();
    }

    void Text(const CString& section, const CString& entry, const CString& value)
    {
        if (m_ToLog) {
            CString line;
            line.Format(" ; Registry; %s ; %s ; %s\n", section.GetString(), entry.GetString(), value.GetString());
            LogFileWrite(line);
        } else if (!WriteProfileString(section, entry, value)) {
            m_Failed = true;
        }
    }

    bool Finish()
    {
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
    for (INSTRUMENT_SETTINGS& record : m_Instruments)
        record.m_Enabled = 0;
    INSTRUMENT_SETTINGS& ql4m = m_Instruments[RecordIndexQL4m];
    ql4m.m_Enabled = 1;
    ql4m.m_AnswerExternalStylesQL = 1;
    ql4m.m_AnswerExternalStylesMiruvo = 1;
}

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

void CWorkspaceSettings::SetInstrumentFlag(int id, BYTE value, std::atomic<int>* activeArrangerId)
{
    INSTRUMENT_SETTINGS* record = GetInstrumentSettings(id);
    if (!record)
        return;
    record->m_Enabled = value;
    if (activeArrangerId)
        activeArrangerId->store(GetActiveQLModel());
}

int CWorkspaceSettings::GetSingleEnabledInstrument(int* id) const
{
    static const int ids[] = {0, 2, 1, 3, -14};  // records 0 to 4
    int count = 0;
    int single = INSTRUMENT_NONE;
    for (int i = 0; i < 5; ++i) {
        if (m_Instruments[i].m_Enabled) {
            ++count;
            single = ids[i];
        }
    }
    if (id)
        *id = count == 1 ? single : INSTRUMENT_NONE;
    return count;
}

int CWorkspaceSettings::GetActiveQLModel() const
{
    for (int id : {1, 2, 3})
        if (IsInstrumentEnabled(id))
            return id;
    return INSTRUMENT_NONE;
}

void CWorkspaceSettings::SelectQLModel(int id)
{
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
    case 4: m_DisplayScale = m_ScreenSizeFactor / 100.0; break;
    case 5: m_DisplayScale = 2.0; break;
    case 6: m_DisplayScale = 1.5; break;
    default:
        m_ScreenSize = 0;
        m_DisplayScale = 1.0;
        break;
    }
}

bool CWorkspaceSettings::LoadFromRegistry(APP_STORED_VALUES* app)
{
    CProfileReading reading;
    CWorkspaceSettings def;
    APP_STORED_VALUES defApp;
    // "Version" is not read: it only told whether an older key of another platform's registry was
    // to be removed, which has no counterpart in the profile file.
    bool complete = LoadRows(WorkspaceRows, SettingsSection, RowTarget{this, nullptr, app, -1},
                             RowTarget{&def, nullptr, &defApp, -1});
    ComputeDisplayScale();
    for (const StoredRecord& stored : StoredRecords) {
        INSTRUMENT_SETTINGS& r = *GetInstrumentSettings(stored.Id);
        int controller = stored.Controller ? -101 - stored.Id : -1;
        LoadRows(RecordRows, CString(SettingsSection) + "\\" + stored.Section, RowTarget{this, &r, app, controller},
                 RowTarget{&def, def.GetInstrumentSettings(stored.Id), &defApp, controller});
        if (r.m_ConfigurationNeed != 0)
            complete = false;
    }
    return complete;
}

bool CWorkspaceSettings::SaveToRegistry(bool toLog, const APP_STORED_VALUES* app)
{
    if (!app)
        return false;
    APP_STORED_VALUES values = *app;
    SettingsWriter out(toLog);
    auto save = [&](std::span<const SettingRow> rows, const CString& section, const RowTarget& t) {
        for (const SettingRow& row : rows) {
            if ((row.Flags & NoSave) || !Applies(row, t, true))
                continue;
            for (int i = 0; i < RowCount(row); ++i) {
                CString text;
                WithField(row, t, i, [&](auto& field) { text = FormatField(row, field); });
                out.Text(section, RowKey(row, i), text);
            }
        }
    };
    save(WorkspaceRows, SettingsSection, RowTarget{this, nullptr, &values, -1});
    ComputeDisplayScale();
    for (const StoredRecord& stored : StoredRecords) {
        int controller = stored.Controller ? -101 - stored.Id : -1;
        save(RecordRows, CString(SettingsSection) + "\\" + stored.Section,
             RowTarget{this, GetInstrumentSettings(stored.Id), &values, controller});
    }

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
    SetRegistryKey("Ostrix");
    SetProfileName(NameOfTool);
}

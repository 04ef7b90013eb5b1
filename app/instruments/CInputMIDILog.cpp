// CInputMIDI: the IN traffic log, the look-up recording file and the dump of the part tables
// ("Look Up Table.csv").
#include "app/instruments/CInputMIDI.h"

#include <algorithm>
#include <cstdio>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/TrafficLog.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "suite/PartParameters.h"

namespace {
// The header and the log lines are built with this one separator, so the column titles stay in
// step with the values below them.
constexpr char kSep = TRAFFIC_LOG_SEPARATOR;
}

// Returns a copy taken under m_LogPathLock, the lock under which OpenInputLog and CloseLogs change
// the path, so a caller on another thread does not read a string in the middle of a change. The
// copy is empty once CloseLogs has run.
CString CInputMIDI::GetInputLogPath() const
{
    std::lock_guard<std::mutex> lock(m_LogPathLock);
    return m_InputLogPath;
}

// A positive n opens the look-up recording file, with n as two digits in its name (3 gives
// "Look-Up-Table 03.csv"); zero or less opens the IN traffic log. A file that is already open is
// kept and the request ends there. The recording needs a bound instrument, the traffic log does
// not.
void CInputMIDI::OpenInputLog(int n, bool ask)
{
    CInstrument* instrument = m_pBound;
    if (n > 0) {
        if (!instrument || m_LookUpRecording.IsOpen() || !m_pApp)
            return;
        CString path;
        path.Format("%s%s Look-Up-Table %02d.csv", m_pApp->GetLogFolder().GetString(), instrument->GetModelName().GetString(),
                    n);
        if (!m_LookUpRecording.Open(path))
            LogWrite(LogCategory::Files, "Cannot open the look-up recording file \"%s\"", path.GetString());
        return;
    }
    if (m_InputLog.IsOpen())
        return;
    CString name;
    if (!instrument || instrument->m_TypeId == INSTRUMENT_GM || instrument->m_TypeId == INSTRUMENT_GM2)
        name.Format(" System IN.%s", "csv");
    else
        name.Format(" %s IN.%s", instrument->GetModelName().GetString(), "csv");
    CString path;
    FILE* file = TrafficLogCreate(m_pApp, name, ask, &path);
    // The path is published only after the log has taken the stream, so GetInputLogPath does not
    // name a file that could not be attached.
    if (!file || !m_InputLog.Attach(file))
        return;
    {
        std::lock_guard<std::mutex> lock(m_LogPathLock);
        m_InputLogPath = path;
    }
    CString header;
    header.Format("m : s : ms %c %c %c Channel %c Type%c Value%c Status %c Data1%c Data2%c\n", kSep, kSep, kSep, kSep,
                  kSep, kSep, kSep, kSep, kSep);
    // The header goes out without a time stamp because its first column names the time fields
    // itself.
    WriteLogLine(header, false);
}

void CInputMIDI::CloseLogs()
{
    // A failed commit is only logged; the traffic log is closed and its path emptied in either
    // case.
    if (m_LookUpRecording.IsOpen() && !m_LookUpRecording.Commit())
        LogWrite(LogCategory::Files, "The look-up recording file could not be written");
    m_InputLog.Close();
    std::lock_guard<std::mutex> lock(m_LogPathLock);
    m_InputLogPath.Empty();
}

// The line break comes first, so each entry begins a new line and the last one stays unterminated.
// With a stamp of 2 minutes, 5 seconds and 40 milliseconds the time field reads " 2:05:040". A
// null text writes the prefix alone.
void CInputMIDI::WriteLogLine(const char* text, bool stamp)
{
    if (!m_InputLog.IsOpen())
        return;
    CString line;
    if (stamp) {
        int minutes, seconds, milliseconds;
        TrafficLogElapsed(m_pApp, &minutes, &seconds, &milliseconds);
        line.Format("\n %c% 02d:%02d:%03d %c ", kSep, minutes, seconds, milliseconds, kSep);
    } else {
        line.Format("\n %c ", kSep);
    }
    line += text ? text : "";
    m_InputLog.WriteText(line);
}

void CInputMIDI::RecordMessage(const BYTE* bytes, int length, WPARAM source)
{
    // On the message path: the writer formats the line.
    (void)source;
    if (!m_InputLog.IsOpen() || !bytes || length <= 0)
        return;
    CWorkspaceSettings* settings = m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
    // Status data replies are logged only when the settings ask for them; without a settings
    // object they are left out.
    if (IsStatusDataReply(bytes, length) && !(settings && settings->m_ShowMessages6E))
        return;
    // The time is taken here and handed over with the bytes, so the stamp does not depend on when
    // the line is formatted.
    m_InputLog.WriteMessage(TrafficLogMessage::Received, bytes, length, TrafficLogTime(m_pApp),
                            settings && settings->m_LogfileHex);
}

void CInputMIDI::OnLogFile(WPARAM wParam, LPARAM lParam)
{
    switch (wParam) {
    case 1:
        // The -1 selects the traffic log in OpenInputLog, and only an lParam of exactly 1 asks the
        // user.
        OpenInputLog(-1, lParam == 1);
        break;
    case 2:
        CloseLogs();
        break;
    case 3:
        if (!m_InputLog.IsOpen())
            break;
        // From 30 upwards an empty stamped line comes first; the low 15 bits then name a marker if
        // they are below 30. So 5 writes marker 5, 40 just the empty line, and 0x8005 the empty
        // line followed by marker 5.
        if (lParam >= 30)
            WriteLogLine("", true);
        if ((lParam & 0x7FFF) < 30 && m_pApp)
            WriteLogLine(m_pApp->GetLogMarkerText(static_cast<int>(lParam & 0x7FFF)), true);
        break;
    default:
        break;
    }
}

void CInputMIDI::OnLogFileOpen(WPARAM, LPARAM lParam)
{
    // Zero and negative numbers are dropped, since OpenInputLog would take them for the traffic
    // log.
    if (lParam > 0)
        OpenInputLog(static_cast<int>(lParam), false);
}

void CInputMIDI::WriteLutCsv(int part, bool append)
{
    CInstrument* instrument = m_pBound;
    if (!instrument || !m_pApp)
        return;
    CString path = m_pApp->GetOutputFolder() + "Look Up Table.csv";
    CString text;
    int tables = m_PartLutCount.load();
    // A negative part means all tables. With 16 tables, -1 gives 0 to 15, while part 20 gives
    // first 20 and last 15: the loop does not run and the text stays empty.
    int first = part < 0 ? 0 : part;
    int last = part < 0 ? tables - 1 : std::min(part, tables - 1);
    for (int p = first; p <= last; ++p) {
        int channel = PartRxChannel(p);
        text.AppendFormat("\n\n============================================================\n %s %s: Look-Up-Table for Part %02d "
                          "MIDI Channel %d\n=====================================================\n",
                          instrument->m_MakerName.GetString(), instrument->GetModelName().GetString(), p + 1, channel + 1);
        const PART_LUT* lut = &m_PartLuts[p];
        // Held while one part is formatted, so its rows belong together; between two parts the
        // tables may change.
        CPartLutLock lock(lut);
        for (int j = 0; j < lut->SubPartCount; ++j) {
            const SUBPART_LUT& sub = lut->SubParts[j];
            text.AppendFormat("\n %02d: Patch Received MIDI:  PC: %03d,    CC00 = %03d,    CC00 = %03d", j,
                              sub.ReceivedValues[PART_PARAMETER_PROGRAM], sub.ReceivedValues[PART_PARAMETER_BANK_MSB],
                              sub.ReceivedValues[PART_PARAMETER_BANK_LSB]);
            text.AppendFormat("\n %02d: Patch Selected GUI :  PC: %03d,    CC00 = %03d,    CC00 = %03d\n", j,
                              sub.DefinedValues[PART_PARAMETER_PROGRAM], sub.DefinedValues[PART_PARAMETER_BANK_MSB],
                              sub.DefinedValues[PART_PARAMETER_BANK_LSB]);
            for (int row = 0; row <= 2; ++row)
                if (sub.ReceivedValues[row] != LUT_UNSET)
                    text.AppendFormat(" %02d: Controller:     %03d     MIDI = %03d ==> GUI = %03d\n", j, row,
                                      sub.ReceivedValues[row], sub.DefinedValues[row]);
        }
    }
    // Appending ends without the question to the user, which is meant for a dump of its own.
    if (append) {
        // The song dump's threads share the file: each adds its tables whole.
        if (!AppendWholeText(path, text.Str()))
            LogWrite(LogCategory::Files, "Cannot write \"%s\"", path.GetString());
        return;
    }
    AtomicFile file;
    if (!file.Open(path) || std::fwrite(text.GetString(), 1, text.Str().size(), file.Stream()) != text.Str().size() ||
        !file.Commit()) {
        LogWrite(LogCategory::Files, "Cannot write \"%s\"", path.GetString());
        return;
    }
    CString question;
    question.Format("Log data saved in file\n\"%s\".\n\nDo you want to open the file with \"Notepad\"?", path.GetString());
    if (m_pApp->ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
        m_pApp->ShellOpenFile(path);
}

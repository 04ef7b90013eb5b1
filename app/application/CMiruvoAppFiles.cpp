// CMiruvoApp: MIRUVO.cfg, the system data directory and its files (Controller.mvd, Favorites.mvd,
// UserInstruments.mvd, SubTable.mvd), saved configurations and the external styles.
#include "app/application/CMiruvoApp.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "app/application/AppWindows.h"
#include "app/instruments/KeyAssignment.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/FolderKinds.h"
#include "app/shared/TaskState.h"
#include "app/shared/TextFile.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"

namespace {

constexpr const char* kControllerFile = "Controller.mvd";
constexpr const char* kFavoritesFile = "Favorites.mvd";
constexpr const char* kUserInstrumentsFile = "UserInstruments.mvd";
constexpr const char* kSubstitutionFile = "SubTable.mvd";
constexpr const char* kTestFile = "test_._b_";
// A sound with this rank has no record after a full WriteFavorites, so its absence from the file
// means the same as the rank itself.
constexpr int kNoRank = 2;
// The least a UserInstruments.mvd record takes: id and flag bytes, the name's length, 129 list
// counts and the trailing count.
constexpr long long kMinUserInstrumentBytes = 4 + 1 + 4 + 129 * 4 + 4;

// Little-endian fields.
bool ReadInt32(FILE* file, std::int32_t* value)
{
    unsigned char b[4];
    if (std::fread(b, 1, 4, file) != 4)
        return false;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                       static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

// The shifts work on the unsigned form, so a negative value keeps its bit pattern: -1 becomes four
// bytes of 0xFF, which ReadInt32 turns back into -1.
bool WriteInt32(FILE* file, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    return std::fwrite(b, 1, 4, file) == 4;
}

// Measures by seeking to the end and back, so the read position is unchanged on success. Gives -1
// when the stream cannot seek; callers take a negative result as unknown and then skip their
// plausibility test.
long long BytesLeft(FILE* file)
{
    off_t position = ftello(file);
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    off_t end = ftello(file);
    if (fseeko(file, position, SEEK_SET) != 0 || end < position)
        return -1;
    return static_cast<long long>(end - position);
}

// A text: its length (bounded by what the file holds) and its bytes.
bool ReadText(FILE* file, CString* text)
{
    std::int32_t length = 0;
    if (!ReadInt32(file, &length) || length < 0)
        return false;
    // The length comes from the file and may be damaged. Comparing it with the bytes left avoids
    // reserving up to 2 GB for a text that a short file cannot hold. The target is assigned only
    // after all bytes have arrived.
    long long left = BytesLeft(file);
    if (left >= 0 && length > left)
        return false;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length > 0 && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return false;
    *text = CString(std::move(bytes));
    return true;
}

// An empty text is its length 0 and nothing more; ReadText likewise reads no bytes after a 0.
bool WriteText(FILE* file, const CString& text)
{
    int length = text.GetLength();
    return WriteInt32(file, length) &&
           (length == 0 || std::fwrite(text.GetString(), 1, static_cast<size_t>(length), file) == static_cast<size_t>(length));
}

// Finds out by doing: a file is really created and deleted again, because permission bits alone do
// not tell about a full or read-only disk. An empty folder is refused first, since the path would
// otherwise point to the root directory.
bool CanCreateTestFile(const CString& folder)
{
    if (folder.IsEmpty())
        return false;
    CString path;
    path.Format("%s/%s", folder.GetString(), kTestFile);
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    std::fclose(file);
    DeleteFileAt(path);
    return true;
}

// A copy written through a temporary file; false when the source cannot be read or the copy fails.
bool CopyFileReplacing(const CString& source, const CString& target)
{
    FILE* in = FOpenForReading(source);
    if (!in)
        return false;
    AtomicFile out;
    bool ok = out.Open(target);
    char buffer[65536];
    while (ok) {
        size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n > 0 && std::fwrite(buffer, 1, n, out.Stream()) != n)
            ok = false;
        // A short block means either the end of the file or a read error, and ferror tells them
        // apart. A source of 100000 bytes gives blocks of 65536 and 34464 and ends there. After an
        // error ok is false, so Commit is not reached and the target is not replaced.
        if (n < sizeof buffer) {
            ok = ok && !std::ferror(in);
            break;
        }
    }
    std::fclose(in);
    return ok && out.Commit();
}

// The folder in which the directory dialog proposes the system data directory: the user's data
// directory first, then the one under the home folder (when the first came from XDG_DATA_HOME).
CString ProposedSystemDirectory(int attempt)
{
    // Attempt 0 proposes XDG_DATA_HOME or, without it, the folder under HOME. Attempt 1 proposes
    // the HOME folder only if XDG_DATA_HOME was set, since otherwise it was the first proposal
    // already. Later attempts give an empty text, which leaves the choice to the user.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (attempt == 0) {
        if (xdg && *xdg)
            base = xdg;
        else if (home && *home)
            base = std::string(home) + "/.local/share";
    } else if (attempt == 1 && xdg && *xdg && home && *home) {
        base = std::string(home) + "/.local/share";
    }
    if (base.empty())
        return CString();
    CString proposal;
    proposal.Format("%s/MIRUVO/%s/", base.c_str(), NameOfTool.GetString());
    return proposal;
}

} // namespace

// ---- MIRUVO.cfg and the command line.

COMMAND_LINE_OPTIONS ParseCommandLine(const char* commandLine)
{
    // The options are found by plain text search, not by splitting into arguments. The directory
    // is what stands between the quotes: -logname "/tmp/logs" gives /tmp/logs. Without a closing
    // quote the rest of the line is taken. A null command line leaves the options at their
    // defaults.
    COMMAND_LINE_OPTIONS options;
    std::string text = commandLine ? commandLine : "";
    options.LogFile = text.find("-logfile") != std::string::npos;
    size_t at = text.find("-logname \"");
    if (at != std::string::npos) {
        size_t start = at + std::strlen("-logname \"");
        size_t end = text.find('"', start);
        options.HasLogName = true;
        options.LogDirectory = CString(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    return options;
}

// Changes only the fields whose keys occur in the file. The caller fills config with the present
// values first, and these stay as they are for a missing file, a missing key or a value that is
// not understood.
void ReadStartupConfigFile(const char* path, STARTUP_CONFIG* config)
{
    if (!path || !config)
        return;
    FILE* file = OpenTextFile(path, 1);
    if (!file)
        return;
    char buffer[250];
    char* fields[TEXT_FILE_FIELDS] = {};
    int count = 0, line = 0, error = 0;
    // Only the exact words ON and OFF count; any other value leaves the target as it was.
    auto onOff = [](const char* value, bool* target) {
        if (std::strcmp(value, "ON") == 0)
            *target = true;
        else if (std::strcmp(value, "OFF") == 0)
            *target = false;
    };
    // A failed read or a line with fewer than two fields is skipped. The continue goes back to
    // this condition, so a line number of -1 or an error still ends the loop.
    while (line != -1 && error == 0) {
        if (!ReadTextFileLine(file, path, &count, &line, fields, buffer, 0, 1, 1, 0, 1, 1, sizeof buffer, &error) ||
            count < 2)
            continue;
        const char* key = fields[0];
        const char* value = fields[1];
        if (std::strcmp(key, "LOGFILE") == 0) {
            onOff(value, &config->Logging);
        } else if (std::strcmp(key, "LOGFILE_PATH") == 0) {
            config->LogDirectory = value;
        } else if (std::strcmp(key, "REGISTRY_DELETE") == 0) {
            onOff(value, &config->RegistryDelete);
        } else if (std::strcmp(key, "REGISTRY_IGNORE") == 0) {
            onOff(value, &config->RegistryIgnore);
        } else if (std::strcmp(key, "TOOLBARS") == 0) {
            // Toolbars is a number while onOff wants a bool, hence the detour. A key with an
            // unknown value still turns a number such as 2 into 1.
            bool on = config->Toolbars != 0;
            onOff(value, &on);
            config->Toolbars = on ? 1 : 0;
        }
    }
    CloseTextFile(file);
}

// Copies the present settings into a plain record, lets the file change it and copies everything
// back, so settings that the file does not name survive. m_Logging is atomic and is therefore
// loaded and stored instead of being handed over by address.
void CMiruvoApp::ReadStartupConfig()
{
    STARTUP_CONFIG config;
    config.Logging = m_Logging.load();
    config.LogDirectory = m_LogDirectory;
    config.RegistryDelete = m_RegistryDelete;
    config.RegistryIgnore = m_RegistryIgnore;
    config.Toolbars = m_Settings.m_Toolbars;
    CString path;
    path.Format("%s/MIRUVO.cfg", m_InstallDir.GetString());
    ReadStartupConfigFile(path, &config);
    m_Logging.store(config.Logging);
    m_LogDirectory = config.LogDirectory;
    m_RegistryDelete = config.RegistryDelete;
    m_RegistryIgnore = config.RegistryIgnore;
    m_Settings.m_Toolbars = config.Toolbars;
}

// ---- The system data directory.

CString CMiruvoApp::SystemDataPath(const char* fileName) const
{
    // Joins folder and name with exactly one separator when the folder ends in none or one: both
    // /data and /data/ give /data/Controller.mvd. The folder must be set already, because an empty
    // one would lead to the root directory; CheckSystemDirectory sees to that.
    CString path;
    const CString& folder = m_Settings.m_SystemDataDirectory;
    bool separator = !folder.IsEmpty() && IsPathSeparator(folder[folder.GetLength() - 1]);
    path.Format(separator ? "%s%s" : "%s/%s", folder.GetString(), fileName);
    return path;
}

// Ends with true once a test file could be created in the system data directory, and with false
// only when the user declines to go on without a choice. The stored folder is tried first, then
// created, and then the dialog is shown again and again until a folder works. Files of the former
// folder are copied to the new one at the end.
bool CMiruvoApp::CheckSystemDirectory()
{
    // Without a stored one, the system data directory is the user's data directory of the program.
    if (m_Settings.m_SystemDataDirectory.IsEmpty())
        m_Settings.m_SystemDataDirectory = UserDataDirectory();
    // A copy, because the loop below changes the setting itself; the former folder is needed
    // afterwards as the source of the files.
    CString candidate = m_Settings.m_SystemDataDirectory;
    // What a start that ends puts back: the folder and its files as they were before the start.
    auto note = [this](const CString& folder) {
        if (!m_StartingUp.load())
            return;
        m_StartupFiles.NoteFolder(folder);
        for (const char* name : {kSubstitutionFile, kControllerFile, kFavoritesFile, kUserInstrumentsFile})
            m_StartupFiles.NoteFile(folder + "/" + name);
    };
    note(candidate);
    if (CanCreateTestFile(candidate))
        return true;

    for (int attempt = 0;; ++attempt) {
        CString& directory = m_Settings.m_SystemDataDirectory;
        if (!directory.IsEmpty()) {
            // Must come before CreateDirectoryTree: noted later, a folder made by this start would
            // look as if it had been there before.
            note(directory);
            if (CanCreateTestFile(directory))
                break;
            CreateDirectoryTree(directory);
            if (CanCreateTestFile(directory))
                break;
        }
        // The attempt number rises with each round, so a proposal that did not work is followed by
        // the next one and finally by an empty field.
        CString chosen = ProposedSystemDirectory(attempt);
        // Without windows the dialog counts as cancelled, and the question below decides whether
        // to go on.
        int answer = m_pWindows ? m_pWindows->ChooseSystemDirectory(&chosen) : IDCANCEL;
        if (answer == IDOK) {
            directory = chosen;
            continue;
        }
        if (ShowMessageBox("You did not select a directory\nto save the system data.\nDo you want to continue?",
                           MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return false;
        // Emptying the setting makes the next round skip the tests and go straight to the dialog,
        // instead of trying the folder that has just failed.
        directory.Empty();
    }

    const CString& target = m_Settings.m_SystemDataDirectory;
    // Only reached with a writable target. Nothing is copied when the folder stayed the same. A
    // file that exists in the former folder replaces one of the same name in the new folder; a
    // missing one leaves the target's file alone.
    if (!candidate.IsEmpty() && candidate != target) {
        for (const char* name : {kSubstitutionFile, kControllerFile, kFavoritesFile, kUserInstrumentsFile}) {
            CString from, to;
            from.Format("%s/%s", candidate.GetString(), name);
            to = SystemDataPath(name);
            if (FileExists(from))
                CopyFileReplacing(from, to);
        }
    }
    return true;
}

// The limit decides only whether the path is shortened, not how long the result is: a path of 50
// characters becomes "..." and its last 30, 33 characters in all, for a limit of 30 as well as 31.
CString CMiruvoApp::ShortPath(const CString& path, int limit)
{
    if (path.GetLength() < limit)
        return path;
    CString text;
    text.Format("...%s", path.Right(30).GetString());
    return text;
}

// The link between reading and writing. A reader that could not use its file raises the flag; the
// writer calls this before it replaces the file. True means that writing may go ahead. False means
// that the damaged file is still in its place, and the flag stays raised, so later writes are held
// back as well until the renaming succeeds.
bool CMiruvoApp::SetAsideDamagedFile(const char* fileName, bool* failed)
{
    if (!failed || !*failed)
        return true;
    CString path = SystemDataPath(fileName);
    // Whatever stands at the name goes aside: also a folder or a FIFO that could not be read.
    std::error_code error;
    // symlink_status looks at the name itself and does not follow a link, so a link whose target
    // is gone still counts as present and is moved aside.
    if (std::filesystem::symlink_status(path.GetString(), error).type() == std::filesystem::file_type::not_found) {
        *failed = false;
        return true;
    }
    CString aside = path + ".damaged";
    // rename would replace an earlier file of that name without asking. With one .damaged file
    // already there, the new one becomes .damaged_ and both are kept.
    MakeUniqueFileName(&aside);
    if (std::rename(path, aside) != 0) {
        // Left in place and not written over: the next run tries again.
        LogWrite(LogCategory::Files, "\"%s\" could not be set aside (%s) and is not written", path.GetString(),
                 std::strerror(errno));
        return false;
    }
    *failed = false;
    CString text;
    text.Format("   \"%s\" could not be read and was kept as \"%s\"\n", path.GetString(), aside.GetString());
    LogWrite(LogCategory::Files, "%s", text.GetString());
    return true;
}

// Only tells the user and the log; the file is not touched until a writer calls
// SetAsideDamagedFile. The second argument is the system's error text for a file that could not be
// opened, and null for one whose contents could not be understood.
void CMiruvoApp::ReportDamagedFile(const CString& path, const char* unreadable)
{
    CString text;
    if (unreadable)
        text.Format("    \"%s\" cannot be read (%s): it is kept aside at exit", path.GetString(), unreadable);
    else
        text.Format("    \"%s\" is damaged or of another version: what could not be read is kept aside at exit",
                    path.GetString());
    ReportProgress(text, TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
    LogWrite(LogCategory::Files, "%s", text.GetString());
}

// Null has two meanings here. A file that does not exist is normal, as on a first start, and
// raises no flag. Any other error raises it and is reported at once, so callers just return. errno
// is read directly after the opening, before another call can change it.
FILE* CMiruvoApp::OpenSystemDataFile(const CString& path, bool* failed)
{
    FILE* file = FOpenForReading(path);
    if (!file && errno != ENOENT) {
        *failed = true;
        ReportDamagedFile(path, std::strerror(errno));
    }
    return file;
}

// ---- Controller.mvd.

void CMiruvoApp::ReadControllers(bool verbose)
{
    // The file holds a version, a count and then one block per controller: id, a reserved number,
    // the name and the key assignments. The blocks carry no length, so reading stops at the first
    // one that cannot be understood. What was read before it stays in use, and the raised flag
    // keeps the file from being overwritten by WriteControllers.
    CString path = SystemDataPath(kControllerFile);
    bool exiting = m_TaskState.load() == TASK_CLOSING;
    if (verbose && !exiting) {
        CString text;
        text.Format("   Read file \"%s\"", path.GetString());
        ReportProgress(text, TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
    }
    FILE* file = OpenSystemDataFile(path, &m_ReadFailedControllers);
    if (!file)
        return;
    std::int32_t version = 0;
    // Both versions are read in the same way; WriteControllers writes version 2.
    if (!ReadInt32(file, &version) || (version != 1 && version != 2)) {
        std::fclose(file);
        m_ReadFailedControllers = true;
        ReportDamagedFile(path);
        return;
    }
    std::int32_t count = 0;
    if (!ReadInt32(file, &count) || count < 0) {
        std::fclose(file);
        m_ReadFailedControllers = true;
        ReportDamagedFile(path);
        return;
    }
    if (verbose) {
        CString text;
        text.Format("   Nr controllers in file: %d", count);
        ReportProgress(text, TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
    }
    for (std::int32_t block = 0; block < count; ++block) {
        std::int32_t id = 0;
        std::int32_t reserved = 0;
        CController* controller = nullptr;
        if (ReadInt32(file, &id))
            controller = FindController(id);
        // A block whose id is cut off and one whose id belongs to no controller end up here alike,
        // because controller is null in both cases.
        if (!controller) {
            if (verbose) {
                CString text;
                text.Format("   Settings of controller %d cannot be read", block);
                ReportProgress(text, TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
            }
            m_ReadFailedControllers = true;
            break;
        }
        CString name;
        if (!ReadInt32(file, &reserved) || !ReadText(file, &name)) {
            m_ReadFailedControllers = true;
            break;
        }
        int number = ControllerNumber(controller);
        controller->m_ModelName = name;
        SetControllerName(controller->m_TypeId, name);
        if (verbose) {
            CString text;
            text.Format("      Read settings of controller %d (%s)", number, name.GetString());
            ReportProgress(text, TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
        }
        KeyAssignmentClear(&controller->m_KeyAssignment);
        if (KeyAssignmentRead(&controller->m_KeyAssignment, file) != KEY_ASSIGNMENT_READ_OK) {
            CString text;
            text.Format("Error while reading settings of MIDI Controller %d.\nSettings of this controller will be "
                        "initialized!",
                        number);
            ShowMessageBox(text, MB_OK | MB_ICONWARNING);
            // Cleared a second time because the failed read may have filled part of the
            // assignments; the controller starts with none rather than with half of them.
            KeyAssignmentClear(&controller->m_KeyAssignment);
            m_ReadFailedControllers = true;
            // The record's end is not known: what follows cannot be read.
            break;
        }
        int keys = KeyAssignmentCount(&controller->m_KeyAssignment);
        controller->m_MonitorState.keyCount = keys;
        if (keys > 0) {
            CString text;
            text.Format("         ==> %d key assignments for %s read", keys, name.GetString());
            ReportProgress(text, TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
        }
    }
    if (verbose) {
        CString text;
        text.Format("   Close file \"%s\"", ShortPath(path, 31).GetString());
        ReportProgress(text, TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
    }
    std::fclose(file);
    // Reported once, after the loop, for whichever of its exits raised the flag.
    if (m_ReadFailedControllers)
        ReportDamagedFile(path);
}

// Returns true when the writing failed, the reverse of what its local ok means. The new file is
// built through AtomicFile and takes the place of the old one only at Commit, so a failure on the
// way leaves the previous settings on disk.
bool CMiruvoApp::WriteControllers(bool verbose)
{
    bool ok = SetAsideDamagedFile(kControllerFile, &m_ReadFailedControllers);
    CString path = SystemDataPath(kControllerFile);
    AtomicFile out;
    ok = ok && out.Open(path);
    if (ok) {
        FILE* file = out.Stream();
        // The order of the fields must stay that of ReadControllers: version, count, then id,
        // reserved 0, name and key assignments for each controller. A field added here needs a new
        // version there.
        ok = WriteInt32(file, 2) && WriteInt32(file, ControllerListSize());
        for (int i = 0; ok && i < ControllerListSize(); ++i) {
            CController* controller = m_ControllerList[i];
            ok = WriteInt32(file, controller->m_TypeId) && WriteInt32(file, 0) &&
                 WriteText(file, controller->m_ModelName) && KeyAssignmentWrite(&controller->m_KeyAssignment, file);
        }
        ok = ok && out.Commit();
    }
    if (!ok) {
        CString text;
        text.Format("Cannot open file %s to write controller settings!", path.GetString());
        if (verbose)
            ShowMessageBox(text, MB_OK | MB_ICONERROR);
        LogWrite(LogCategory::Files, "%s", text.GetString());
        return true;
    }
    return false;
}

// ---- Favorites.mvd.

void CMiruvoApp::ReadFavorites(bool verbose)
{
    // After the version the file is a run of 4-byte records up to its end, without a count,
    // because WriteFavorites appends single records. Several records may name the same sound; they
    // are applied in file order, so the last one wins.
    CString path = SystemDataPath(kFavoritesFile);
    bool exiting = m_TaskState.load() == TASK_CLOSING;
    if (verbose && !exiting) {
        CString text;
        text.Format("   Read file \"%s\"", ShortPath(path, 30).GetString());
        ReportProgress(text, TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 0);
    }
    FILE* file = OpenSystemDataFile(path, &m_ReadFailedFavorites);
    if (!file)
        return;
    std::int32_t version = 0;
    if (!ReadInt32(file, &version) || version != 1) {
        std::fclose(file);
        m_ReadFailedFavorites = true;
        ReportDamagedFile(path);
        return;
    }
    int changes = 0;
    for (;;) {
        unsigned char record[4];
        size_t got = std::fread(record, 1, sizeof record, file);
        // Nothing read at all is the regular end of the file; 1 to 3 bytes are the rest of a
        // record whose writing was cut off.
        if (got != sizeof record) {
            if (got != 0)
                m_ReadFailedFavorites = true;  // a record cut short
            break;
        }
        int id = record[0];
        // The index has its low byte first: bytes 0x2C and 0x01 give 44 + 256 = 300.
        int index = record[1] | record[2] << 8;
        int rank = record[3];
        CInstrument* instrument = id <= 3 ? FindInstrument(id) : nullptr;
        if (!instrument) {
            if (verbose) {
                CString text;
                text.Format("       Favorite sounds of instrument %d cannot be read", id);
                ReportProgress(text, TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 0);
            }
            m_ReadFailedFavorites = true;
            break;
        }
        // An index beyond the instrument's sounds is skipped and not taken as damage. All records
        // have the same size, so the next one can be read regardless.
        SOUND_TYPE* sound = index < instrument->m_SoundCount ? instrument->GetSound(index) : nullptr;
        if (!sound)
            continue;
        // Counts the records that change something. A sound that gets rank 0 and later rank 1
        // counts twice, while a repeated equal rank is not counted again.
        if (sound->FavoriteRank == kNoRank || sound->FavoriteRank != rank)
            ++changes;
        sound->FavoriteRank = rank;
    }
    if (verbose) {
        CString text;
        text.Format("   Close file \"%s\"", ShortPath(path, 30).GetString());
        ReportProgress(text, TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 0);
    }
    std::fclose(file);
    if (m_ReadFailedFavorites)
        ReportDamagedFile(path);
    // From 13 changes on the file is written anew, with one record per ranked sound, so that
    // appended records do not pile up. This comes after fclose because the file itself is
    // replaced, and after the damage report because WriteFavorites sets a damaged file aside
    // first.
    if (changes >= 13)
        WriteFavorites(nullptr, nullptr, true);
}

// With both pointers set, one record is appended for that sound, which is quick; otherwise the
// whole file is rebuilt from the ranks in memory. Returns true on failure, like WriteControllers.
bool CMiruvoApp::WriteFavorites(const int* instrumentId, const int* soundIndex, bool verbose)
{
    const bool writable = SetAsideDamagedFile(kFavoritesFile, &m_ReadFailedFavorites);
    CString path = SystemDataPath(kFavoritesFile);
    bool exiting = m_TaskState.load() == TASK_CLOSING;
    if (!exiting) {
        CString text;
        text.Format("   Write file \"%s\"", ShortPath(path, 30).GetString());
        ReportProgress(text, TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 0);
    }
    // The layout that ReadFavorites takes apart again: id, low byte of the index, high byte, rank.
    // Index 300 is written as 0x2C, 0x01.
    auto record = [](FILE* file, int id, int index, int rank) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(id), static_cast<unsigned char>(index & 0xFF),
                                        static_cast<unsigned char>(index >> 8 & 0xFF), static_cast<unsigned char>(rank)};
        return std::fwrite(bytes, 1, 4, file) == 4;
    };
    bool ok = writable;
    if (!ok) {
    } else if (instrumentId && soundIndex) {
        // One record appended; the header only for a new file.
        CInstrument* instrument = FindInstrument(*instrumentId);
        SOUND_TYPE* sound = instrument ? instrument->GetSound(*soundIndex) : nullptr;
        // Asked before fopen, which creates the file in append mode; afterwards it would always
        // exist and a new file would get no version.
        bool existed = FileExists(path);
        FILE* file = std::fopen(path, "ab");
        ok = file != nullptr;
        if (file) {
            if (!existed)
                ok = WriteInt32(file, 1);
            // A rank of kNoRank is appended too, unlike in the full rewrite: it has to override an
            // earlier record of the same sound that is still in the file. For an unknown sound
            // nothing is added, and that is no error.
            if (sound)
                ok = ok && record(file, *instrumentId, *soundIndex, sound->FavoriteRank);
            // fclose stands first so that the file is closed even after an error. Its result
            // counts, since buffered bytes may reach the disk only then.
            ok = std::fclose(file) == 0 && ok;
        }
    } else {
        AtomicFile out;
        ok = out.Open(path);
        if (ok) {
            FILE* file = out.Stream();
            ok = WriteInt32(file, 1);
            for (int i = 0; ok && i < InstrumentListSize(); ++i) {
                CInstrument* instrument = m_InstrumentList[i];
                // The index has two bytes in the record, so sounds above 65535 cannot be stored;
                // cut down to 16 bits they would give their rank to another sound.
                for (int s = 0; ok && s < instrument->m_SoundCount && s <= 0xFFFF; ++s) {
                    SOUND_TYPE* sound = instrument->GetSound(s);
                    if (sound && sound->FavoriteRank != kNoRank)
                        ok = record(file, instrument->m_TypeId, s, sound->FavoriteRank);
                }
            }
            ok = ok && out.Commit();
        }
    }
    if (!ok) {
        CString text;
        text.Format("Cannot open file %s to write favorite ranking of sounds!", path.GetString());
        if (verbose)
            ShowMessageBox(text, MB_OK | MB_ICONERROR);
        else
            ReportProgress(text, TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 0);
        LogWrite(LogCategory::Files, "%s", text.GetString());
        return true;
    }
    if (!exiting) {
        CString text;
        text.Format("   Close file \"%s\"", ShortPath(path, 30).GetString());
        ReportProgress(text, TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 0);
    }
    return false;
}

// ---- UserInstruments.mvd.

void CMiruvoApp::ReadUserInstruments(bool verbose)
{
    // Opened here directly and not through OpenSystemDataFile, because a missing file is reported
    // as well in this case. Only an error other than a missing file raises the flag.
    CString path = SystemDataPath(kUserInstrumentsFile);
    FILE* file = FOpenForReading(path);
    if (!file && errno != ENOENT)
        m_ReadFailedUserInstruments = true;  // kept aside at exit, not written over
    if (!file) {
        CString text;
        text.Format("    Cannot open \"%s\"", path.GetString());
        ReportProgress(text, TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
        if (verbose) {
            text.Format("Cannot read user defined instruments from\n%s.\nPlease try again later!", path.GetString());
            ShowMessageBox(text, MB_OK | MB_ICONWARNING);
        }
        return;
    }
    CString text;
    text.Format("    Open \"%s\"", path.GetString());
    ReportProgress(text, TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
    // The old list is given up only once the file is open, so a failed opening leaves the
    // instruments in memory as they were.
    FreeUserInstruments();
    std::int32_t version = 0, count = 0;
    bool ok = ReadInt32(file, &version) && version == 1 && ReadInt32(file, &count) && count >= 0;
    if (ok) {
        long long left = BytesLeft(file);
        // The count is checked against the smallest possible record, 4 + 1 + 4 + 516 + 4 = 529
        // bytes. With 1000 bytes left at most one record fits, so a count of 2 is refused before
        // memory is reserved for it. An unknown size passes.
        ok = left < 0 || count <= left / kMinUserInstrumentBytes;
    }
    if (ok) {
        m_UserInstruments.reserve(static_cast<size_t>(count));
        // All boxes are created before the first one is read. When a record fails, the list
        // therefore still has count entries, and those after the failed one are as newly made.
        for (std::int32_t i = 0; i < count; ++i)
            m_UserInstruments.push_back(std::make_unique<CSoundBox>());
        for (std::int32_t i = 0; i < count; ++i) {
            CSoundBox& box = *m_UserInstruments[static_cast<size_t>(i)];
            if (box.Read(file, version) != 0) {
                ok = false;
                break;
            }
            text.Format("        Read %s", box.m_Name.GetString());
            ReportProgress(text, TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
        }
    }
    if (!ok) {
        m_ReadFailedUserInstruments = true;
        ReportDamagedFile(path);
    }
    std::fclose(file);
}

// Returns 0 on success, 4 when the damaged file could not be set aside or the new one not opened,
// and 1 when writing or Commit failed. The two causes of 4 share a branch because nothing has been
// written yet in either case.
int CMiruvoApp::WriteUserInstruments(bool verbose)
{
    const bool writable = SetAsideDamagedFile(kUserInstrumentsFile, &m_ReadFailedUserInstruments);
    CString path = SystemDataPath(kUserInstrumentsFile);
    int result = 0;
    AtomicFile out;
    if (!writable || !out.Open(path)) {
        result = 4;
    } else {
        CString text;
        text.Format("    Open \"%s\"", path.GetString());
        ReportProgress(text, TEXT_CLASS_USER_INSTRUMENTS, TAB_GENERAL, 0, 0);
        // The count stands ahead of the records, so it is worked out in a pass of its own. Both
        // loops must skip the same boxes, null ones and those with the empty id, or the reader
        // would expect a different number of records.
        int count = 0;
        for (auto& box : m_UserInstruments)
            if (box && box->GetId() != SOUND_BOX_EMPTY_ID)
                ++count;
        FILE* file = out.Stream();
        if (!WriteInt32(file, 1) || !WriteInt32(file, count))
            result = 1;
        for (auto& box : m_UserInstruments) {
            if (result != 0)
                break;
            if (!box || box->GetId() == SOUND_BOX_EMPTY_ID)
                continue;
            if (box->Write(file, 1) != 0) {
                result = 1;
                break;
            }
            text.Format("        Write %s", box->m_Name.GetString());
            ReportProgress(text, TEXT_CLASS_USER_INSTRUMENTS, TAB_GENERAL, 0, 0);
        }
        // Nothing of a failed write replaces the previous file.
        if (result == 0 && !out.Commit())
            result = 1;
    }
    if (result != 0) {
        CString text;
        text.Format("    Cannot open \"%s\"", path.GetString());
        ReportProgress(text, TEXT_CLASS_USER_INSTRUMENTS, TAB_GENERAL, 0, 0);
        LogWrite(LogCategory::Files, "UserInstruments.mvd not written (%d): \"%s\"", result, path.GetString());
        if (verbose) {
            text.Format("Cannot write user defined instruments to \n%s.\nPlease try again later!", path.GetString());
            ShowMessageBox(text, MB_OK | MB_ICONERROR);
        }
    }
    return result;
}

// The list owns its boxes, so pointers handed out by AddUserInstrument are no longer valid after
// this.
void CMiruvoApp::FreeUserInstruments()
{
    for (auto& box : m_UserInstruments)
        if (box)
            box->Clear();
    m_UserInstruments.clear();
}

// The box lives on the heap, so the returned pointer stays good when the list grows. It ends when
// the box is removed, as by FreeUserInstruments or by a cancelled edit. Returns null when memory
// runs out.
CSoundBox* CMiruvoApp::AddUserInstrument()
{
    try {
        m_UserInstruments.push_back(std::make_unique<CSoundBox>());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return m_UserInstruments.back().get();
}

void CMiruvoApp::OnEditUserInstruments()
{
    // A deep copy of every record, flags with it (the copy of a record leaves its flag alone).
    std::vector<std::unique_ptr<CSoundBox>> backup;
    backup.reserve(m_UserInstruments.size());
    for (const auto& box : m_UserInstruments) {
        auto copy = std::make_unique<CSoundBox>();
        if (box) {
            copy->Copy(*box);
            copy->m_Flag = box->m_Flag;
        }
        backup.push_back(std::move(copy));
    }
    // The dialog works on m_UserInstruments itself, which is why the backup is made first. Without
    // windows the answer is a cancel, and the list is restored to what it already was.
    const int answer = m_pWindows ? m_pWindows->EditUserInstruments() : IDCANCEL;
    if (answer != IDOK) {
        // Records added meanwhile go; the others become what they were.
        m_UserInstruments.resize(backup.size());
        for (size_t i = 0; i < backup.size(); ++i) {
            if (!m_UserInstruments[i])
                m_UserInstruments[i] = std::make_unique<CSoundBox>();
            CSoundBox& box = *m_UserInstruments[i];
            box.Clear();
            box.Copy(*backup[i]);
            box.m_Flag = backup[i]->m_Flag;
        }
        return;
    }
    // A No only puts off the writing: the edited list stays in memory, and WriteSystemDataFiles
    // writes it along with the other files.
    if (ShowMessageBox("Do you want to save the updated list\nwith the external instruments?", MB_YESNO | MB_ICONQUESTION) ==
        IDYES)
        WriteUserInstruments(true);
}

// ---- SubTable.mvd.

void CMiruvoApp::ReadSubstitutionTable()
{
    // Initialized before the reading, so that the table does not keep entries from an earlier
    // read.
    SubstitutionTableInit(&m_SubstitutionTable);
    CString path = SystemDataPath(kSubstitutionFile);
    CString text;
    if (path.GetLength() >= 30)
        text.Format("   Read file \"...%s\"", path.Right(30).GetString());
    else
        text.Format("   Read file \"%s\"", path.GetString());
    ReportProgress(text, TEXT_CLASS_FILES, TAB_GENERAL, 0, 0);
    // Noted before the read, because a result other than OK counts as damage only if there was a
    // file to read.
    bool existed = FileExists(path);
    int result = SubstitutionTableRead(&m_SubstitutionTable, path);
    if (result != SUBSTITUTION_READ_OK && existed) {
        // Kept aside before the exit writes the table over it; when that fails the exit tries again.
        m_ReadFailedSubstitutions = true;
        SetAsideDamagedFile(kSubstitutionFile, &m_ReadFailedSubstitutions);
    }
}

// Returns true on success, the reverse of WriteControllers and WriteFavorites. While a damaged
// file cannot be set aside, the table is not written at all.
bool CMiruvoApp::WriteSubstitutionTable()
{
    return SetAsideDamagedFile(kSubstitutionFile, &m_ReadFailedSubstitutions) &&
           SubstitutionTableWrite(&m_SubstitutionTable, SystemDataPath(kSubstitutionFile)) == 0;
}

// ---- All of them, at exit.

bool CMiruvoApp::WriteSystemDataFiles(bool verbose, std::vector<CString>* unwritten)
{
    // When the caller collects the names of the unwritten files, the single message boxes are held
    // back, so that one list can be shown by ReportUnwrittenFiles instead of up to three boxes in
    // a row.
    const bool boxes = verbose && !unwritten;
    bool ok = true;
    auto failed = [&](const char* name) {
        ok = false;
        if (unwritten)
            unwritten->push_back(SystemDataPath(name));
    };
    // Each file is tried even if an earlier one failed. The four results are not alike: failure is
    // a number other than 0 here, false for the substitution table and true for the controllers
    // and the favorites.
    if (WriteUserInstruments(boxes) != 0)
        failed(kUserInstrumentsFile);
    if (!WriteSubstitutionTable())
        failed(kSubstitutionFile);
    if (WriteControllers(boxes))
        failed(kControllerFile);
    if (WriteFavorites(nullptr, nullptr, false))
        failed(kFavoritesFile);
    return ok;
}

void CMiruvoApp::ReportUnwrittenFiles(const std::vector<CString>& files)
{
    if (files.empty())
        return;
    CString list;
    for (const CString& file : files)
        list += "\n   " + file;
    CString text;
    text.Format("VEXA could not write these files, so the settings they hold that changed since the start are "
                "lost:\n%s\n\nThe disk may be full, or the files or their folder may be write-protected.",
                list.GetString());
    LogWrite(LogCategory::Files, "%s", text.GetString());
    ShowMessageBox(text, MB_OK | MB_ICONWARNING);
}

// ---- Configurations.

FILE* CMiruvoApp::ChooseConfigurationFile(int kind, bool openVariant, CInstrument* instrument)
{
    // The returned stream belongs to m_ConfigOut. It must be ended through CloseConfigurationFile
    // and not with fclose, because the chosen file gets its new contents only at Commit. Null
    // means that there is nothing to write to, whether the user cancelled or an error was shown.
    const char* filter;
    const char* extension;
    const char* defaultExtension;
    if (kind == 1) {
        filter = "CSV File (*.csv)|*.csv|";
        extension = "csv";
        defaultExtension = "*.csv";
    } else if (kind == 2) {
        filter = "MIRUVO Configuration (*.mcf)|*.mcf|";
        extension = "mcf";
        defaultExtension = "";
    } else {
        ShowMessageBox("File format not supported", MB_OK | MB_ICONERROR);
        return nullptr;
    }
    CString path;
    const char* family = instrument ? instrument->m_MakerName.GetString() : "";
    const char* model = instrument ? instrument->m_ModelName.GetString() : "";
    // The proposed name is made of maker and model, for example /conf/Maker Model.csv with the
    // folder /conf. Without a remembered folder the bare name is proposed.
    if (!m_Settings.m_FolderConfigurations.IsEmpty())
        path.Format("%s/%s %s.%s", m_Settings.m_FolderConfigurations.GetString(), family, model, extension);
    else
        path.Format("%s %s.%s", family, model, extension);
    if (!m_pWindows || !m_pWindows->ChooseFile(openVariant, filter, defaultExtension, &path))
        return nullptr;
    RememberFolder(path, FOLDER_KIND_CONFIGURATION);
    if (path.GetLength() <= 3) {
        ShowMessageBox("File format not supported", MB_OK | MB_ICONERROR);
        return nullptr;
    }
    // Only the last three characters are compared, without regard to case. A path ending in .CSV
    // is kept, while list.txt becomes list.txt.csv.
    CString ending = path.Right(3);
    if (ending.CompareNoCase(extension) != 0)
        path.AppendFormat(".%s", extension);
    FILE* file = !openVariant && m_ConfigOut.Open(path) ? m_ConfigOut.Stream() : nullptr;
    if (!file) {
        CString text;
        text.Format("Cannot open file \n\"%s\"to save the configuration", path.GetString());
        ShowMessageBox(text, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    // Remembered only after the file could be opened; SaveConfiguration then writes to it again
    // without asking.
    m_ConfigFilePath = path;
    return file;
}

FILE* CMiruvoApp::ChooseConfigurationFile(int mode, CInstrument* instrument)
{
    return ChooseConfigurationFile(mode, false, instrument);
}

// True only when the file was kept and its Commit succeeded; giving the file up returns false as
// well. A stream that is not the one of m_ConfigOut was opened elsewhere and goes to the base
// class.
bool CMiruvoApp::CloseConfigurationFile(FILE* file, bool keep)
{
    if (!file)
        return false;
    if (file != m_ConfigOut.Stream())
        return CInstrumentApplication::CloseConfigurationFile(file, keep);
    if (keep)
        return m_ConfigOut.Commit();
    m_ConfigOut.Abandon();
    return false;
}

// Returns 0 on success, 1 without an instrument, 2 without a file, 5 while other tasks run and 35
// when sending or saving failed. A kind of 0 uses no file at all.
int CMiruvoApp::SaveConfiguration(bool newFile, bool noFile, int kind, int instrumentId)
{
    CInstrument* instrument = FindInstrument(instrumentId);
    if (!instrument) {
        int first = GetFirstEnabledInstrument();
        instrument = first == INSTRUMENT_NONE ? nullptr : FindInstrument(first);
    }
    if (!instrument) {
        ShowMessageBox("Cannot determine the selected instrument!", MB_OK | MB_ICONERROR);
        return 1;
    }
    // Tested before a file is opened, so a save that is refused leaves the file and the remembered
    // path untouched.
    if (m_TaskState.load() != TASK_READY) {
        ShowMessageBox("Currently the software tool\nhas to handle too many tasks.\nThe tool cannot initiate\na further "
                       "task.\nPlease wait a moment and\ntry it again later!",
                       MB_OK | MB_ICONINFORMATION);
        return 5;
    }
    FILE* file = nullptr;
    if (kind != 0) {
        if (!noFile) {
            // The remembered file is reused only if it still exists and no new one was asked for;
            // otherwise the dialog opens.
            if (!m_ConfigFilePath.IsEmpty() && !newFile && FileExists(m_ConfigFilePath))
                file = m_ConfigOut.Open(m_ConfigFilePath) ? m_ConfigOut.Stream() : nullptr;
            else
                file = ChooseConfigurationFile(kind, false, instrument);
        }
        if (!file) {
            ShowMessageBox("Cannot open the file to save the data", MB_OK | MB_ICONERROR);
            return 2;
        }
    }
    if (m_pWindows)
        m_pWindows->SetWaitCursor(true);
    if (kind == 2) {
        // The last three bytes mark the instrument by its type id, in the order 1, 3, 2: id 3
        // gives 0, 1, 0 and id 2 gives 0, 0, 1. An instrument with id 0 leaves all three at 0.
        const unsigned char header[9] = {1, 0, 0, 0, 4, 0, static_cast<unsigned char>(instrument->m_TypeId == 1),
                                         static_cast<unsigned char>(instrument->m_TypeId == 3),
                                         static_cast<unsigned char>(instrument->m_TypeId == 2)};
        std::fwrite(header, 1, sizeof header, file);
    } else if (kind != 0 && kind != 1) {
        ShowMessageBox("Write Mode not specified!", MB_OK | MB_ICONERROR);
    }
    int result = 0;
    if (instrument->IsArrangerQL()) {
        if (instrument->SendConfiguration(kind == 1 ? -1 : 0, -1, -1, 0, this, kind, file, 0) != 1)
            result = 35;
    }
    // A failed save leaves the file as it was before.
    if (file && !CloseConfigurationFile(file, result == 0))
        result = 35;
    if (m_pWindows)
        m_pWindows->SetWaitCursor(false);
    if (result == 35)
        ShowMessageBox("Error while saving configuration!\nData not saved in file!", MB_OK | MB_ICONERROR);
    return result;
}

void CMiruvoApp::SaveConfigurationCommand(bool newFile, int kind, int instrumentId)
{
    // Without a remembered path there is no file to write to again, so the save is treated as a
    // new one whatever the caller asked for.
    SaveConfiguration(m_ConfigFilePath.IsEmpty() ? true : newFile, false, kind, instrumentId);
}

void CMiruvoApp::OpenConfiguration()
{
    if (!QueryDiscardChanges(false, true, true))
        return;
    if (m_TaskState.load() == TASK_READY)
        ShowMessageBox("This feature is currently under construction and will be available soon!", MB_OK | MB_ICONINFORMATION);
    else
        ShowMessageBox("Currently the software tool\nhas to handle too many tasks.\nThe tool cannot initiate\na further "
                       "task.\nPlease wait a moment and\ntry it again later!",
                       MB_OK | MB_ICONINFORMATION);
}

// ---- External styles.

void CMiruvoApp::LoadExternalStyles()
{
    ReportProgress("Loading external styles - 1", TEXT_CLASS_STYLES, INSTRUMENT_QL_4M, 0, 0);
    ReportProgress("Loading external styles - 2", TEXT_CLASS_STYLES, INSTRUMENT_QL_4M, 0, 0);
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        const INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(instrument->m_TypeId);
        // Passes over instruments that are no QL arranger, have no settings record, are disabled
        // or have no styles folder. The record is tested for null before its fields are read.
        if (!instrument->IsArrangerQL() || !record || !record->m_Enabled || record->m_StylesRootFolder.IsEmpty())
            continue;
        CInstrumentQL* arranger = FindArrangerQL(instrument->m_TypeId);
        CString message;
        arranger->LoadExternalStyleFolder(this, record->m_StylesRootFolder, &message);
        CString text;
        text.Format("External styles for %s loaded", instrument->m_ModelName.GetString());
        ReportProgress(text, TEXT_CLASS_STYLES, instrument->m_TypeId, 0, 0);
        int count = arranger->GetStyleCount(STYLE_KIND_EXTERNAL);
        if (count > 0) {
            arranger->SetExternalStylesShown(true);
            text.Format(" => %d external styles loaded", count);
        } else {
            text = " => no external styles loaded";
        }
        ReportProgress(text, TEXT_CLASS_STYLES, instrument->m_TypeId, 0, 0);
        ReportProgress("", TEXT_CLASS_STYLES, instrument->m_TypeId, 0, 0);
        // Done after the loading, also when no styles were found, so that the page is laid out for
        // the styles the arranger has now.
        arranger->LayoutStylePage(this);
    }
}

// Adds one underscore per round until the name is free: with x.damaged and x.damaged_ present the
// result is x.damaged__. A link without a target counts as taken, because symlink_status does not
// follow it. The name is only checked and not reserved, so it should be used right away.
void MakeUniqueFileName(CString* path)
{
    if (!path)
        return;
    // A bound: a folder holding that many entries of one name is no use to anybody.
    for (int i = 0; i < 10000; ++i) {
        std::error_code error;
        std::filesystem::file_status status = std::filesystem::symlink_status(path->GetString(), error);
        if (status.type() == std::filesystem::file_type::not_found)
            return;
        *path += "_";
    }
}

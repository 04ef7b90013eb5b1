/*
 * Checks the style files of one folder in turn and sums up what the conversion check counted. Run
 * empties the rule logs, opens the statistics and only then walks the sorted files: each is loaded
 * into memory, passed to the one shared CStyleZorvan, added to the totals and printed through
 * WriteRows. The counters in that object's m_Errors are the state carried from reading to
 * printing, so they must belong to the current file when a row is written. The totals go out last,
 * to the statistics and to the history.
 */
#include "app/application/CStyleFolderCheck.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "stylelib/CStyleZorvan.h"
#include "stylelib/ConversionErrors.h"

namespace {

// The reader's result for a file it cannot open.
constexpr int kStyleNotReadable = 1;

// The four rule logs of the conversion check.
constexpr const char* kRuleLogs[] = {"Error", "Rules.Ignored", "FinalBar", "Decision"};

// The statistics columns: the counter column of each printed one, in print order.
constexpr int kColumns[] = {CONVERSION_TOTAL, 4, 5, 6, 7, 8, 2, 10, 3};
constexpr const char* kRowLabels[] = {"Fatal Errors ", "Only Original", "Only Computed"};

} // namespace

// Each row begins with its line break, so the one after the loop ends the block. Number and name
// stand on the first row alone; with number 0 the name is never used and may be null.
void CStyleFolderCheck::WriteRows(FILE* out, int number, const char* name, int result, const CONVERSION_ERRORS& errors)
{
    for (int r = 0; r < 3; ++r) {
        char prefix[16];
        if (r == 0 && number > 0)
            std::snprintf(prefix, sizeof prefix, "%5d;", number);
        else
            std::snprintf(prefix, sizeof prefix, "      ");
        const char* label = r == 0 ? (number > 0 ? name : "**** TOTAL ***  ") : "             ";
        std::fprintf(out, "\n%s %25s: %16s  ,", prefix, label, kRowLabels[r]);
        if (result != 0) {
            std::fprintf(out, "ERROR!!!!  (Error %d)", result);
            continue;
        }
        // A row without a total keeps its label but prints no columns, whatever its other counters
        // hold.
        if (errors.counts[r][CONVERSION_TOTAL] <= 0)
            continue;
        for (size_t c = 0; c < std::size(kColumns); ++c) {
            const int value = errors.counts[r][kColumns[c]];
            // A total that gets here is above 0 and so is framed. A 3 prints as "*     3 *", while
            // a 0 in a later column keeps its width with blanks for the stars.
            const char frame = c == 0 || value > 0 ? '*' : ' ';
            std::fprintf(out, c + 1 < std::size(kColumns) ? "%c %5d %c , " : "%c %5d %c  ", frame, value, frame);
        }
    }
    std::fprintf(out, "\n");
}

namespace {

void WriteTotals(FILE* out, const CONVERSION_ERRORS& totals)
{
    std::fprintf(out, "  %s", std::string(159, '_').c_str());
    CStyleFolderCheck::WriteRows(out, 0, nullptr, 0, totals);
}

// The files of a folder whose name ends in "." and the extension (case ignored), sorted by name;
// folders and the entries "." and ".." left out.
std::vector<std::string> StyleFiles(const CString& folder, const char* extension)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder);
    if (!dir)
        return names;
    // The extension must come in lower case, since only the tail of the file name is lowered
    // before the two are compared.
    const std::string suffix = std::string(".") + extension;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // A name no longer than the suffix has nothing before the dot; leaving it out here also
        // keeps the subtraction below from wrapping.
        if (name == "." || name == ".." || name.size() <= suffix.size())
            continue;
        std::string tail = name.substr(name.size() - suffix.size());
        std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (tail != suffix)
            continue;
        struct stat info {};
        // stat follows links: a link to a file counts as a file, a link to a folder is left out.
        if (::stat((folder + name.c_str()).GetString(), &info) != 0 || S_ISDIR(info.st_mode))
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

STYLE_FOLDER_RESULT CStyleFolderCheck::Run(const CString& folder, const char* extension)
{
    const CString logBase = folder + "_ErrorCollection";
    for (const char* kind : kRuleLogs) {
        // Committing without a write leaves an empty log in place of the last run's. A log that
        // cannot be opened is passed over and does not stop the check.
        AtomicFile log;
        if (log.Open(logBase + "." + kind + ".log"))
            log.Commit();
    }
    AtomicFile statistics;
    FILE* out = nullptr;
    if (statistics.Open(folder + "_Logfile.log")) {
        out = statistics.Stream();
        std::fprintf(out, "               Name                Types of Errors  ,   Total  , Modulation, Expression,    Pan    "
                          ",   Reverb  ,   Chorus  ,Pitch Wheel,Wheel Init.,   Patch\n");
    } else {
        if (ShowMessage)
            ShowMessage("Cannot open logfile to log conversion");
    }
    if (OnStart)
        OnStart();

    CONVERSION_ERRORS totals;
    ConversionErrorInit(&totals);
    STYLE_FOLDER_RESULT run;
    if (out) {
        CStyleZorvan style;  // one grid for every file: each read makes its songs anew
        CString logs = logBase;
        // The extension and its dot: 3 + 1 = 4 for "sty", so "A.STY" becomes "A" below. StyleFiles
        // returns only longer names, so the cut cannot go below zero.
        const size_t suffix = std::strlen(extension) + 1;
        for (const std::string& name : StyleFiles(folder, extension)) {
            if (OnStyle)
                OnStyle(name.c_str());
            // The file is read under its own name (A.STL too); the dump and the logs take the
            // name without its extension.
            CString stylePath = folder + name.substr(0, name.size() - suffix).c_str();
            std::vector<unsigned char> bytes;
            // Stays in force when the bytes cannot be loaded, so the file counts as failed. Its
            // counters are then reset by hand, or those of the style before it would be added to
            // the totals a second time.
            int result = kStyleNotReadable;
            if (ReadWholeFile(folder + name.c_str(), &bytes))
                result = style.ReadMemory(bytes.data(), bytes.size(), &stylePath, true, nullptr, &logs, false);
            else
                ConversionErrorInit(&style.m_Errors);
            if (result != 0)
                ++run.Failed;
            else
                ++run.Succeeded;
            // The counters of a failed style are added too, although its rows show only the error;
            // the totals can therefore exceed the sum of the printed rows.
            ConversionErrorAdd(&totals, &style.m_Errors);
            WriteRows(out, run.Failed + run.Succeeded, name.c_str(), result, style.m_Errors);
        }
        WriteTotals(out, totals);
        // The flag is set from the commit, so it is also false when the styles were read but the
        // finished statistics could not be put in place.
        run.StatisticsWritten = statistics.Commit();
        if (!run.StatisticsWritten)
            LogWrite(LogCategory::Files, "Cannot write \"%s_Logfile.log\"", folder.GetString());
        if (FILE* history = std::fopen(folder + "_LogHistory.log", "a")) {
            WriteTotals(history, totals);
            std::fclose(history);
        }
    }

    return run;
}

// CInstrumentQL: the style folder scan, which reads the style files under the external-styles root
// into the external or performance-based style list.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/StyleFileHeader.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/CWorkspaceSettings.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// The search pattern's limit: a folder whose pattern reaches it is not read.
constexpr size_t kPatternLimit = 251;
// Style files larger than this are not read (they are a few hundred kilobytes).
constexpr long kStyleFileLimit = 64L * 1024 * 1024;

// Case is folded by hand for A to Z only, so the result does not depend on the locale: 'S' is 83,
// and 83 + 32 gives 115, the code of 's'. Bytes above 127 must match exactly. Unequal lengths are
// refused first, which keeps the loop inside both strings.
bool EqualNoCase(const std::string& a, const char* b)
{
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y))
            return false;
    }
    return true;
}

// The length must exceed 4, so a file called just ".stl" is refused and the scan, which cuts off
// the last four characters, cannot end up with an empty style name.
bool IsStyleFileName(const std::string& name)
{
    return name.size() > 4 && EqualNoCase(name.substr(name.size() - 4), ".stl");
}

// The file's bytes; false when it cannot be read as a regular file.
bool ReadBytes(const std::string& path, std::vector<unsigned char>* bytes)
{
    FILE* file = FOpenForReading(path.c_str());
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    // The size is checked before the buffer is resized, so a failed ftell (-1) or a huge file
    // allocates nothing.
    ok = ok && size >= 0 && size <= kStyleFileLimit && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes->resize(static_cast<size_t>(size));
        ok = size == 0 || std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
    }
    std::fclose(file);
    return ok;
}

// The entries of a folder, sorted by name: the files, and the folders that are no symbolic links.
void ListFolder(const std::string& folder, std::vector<std::string>* files, std::vector<std::string>* folders)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        // A second error code serves the queries about one entry: a failure there does not end the
        // walk, which stops only on the first code.
        std::error_code e;
        std::string name = entry.path().filename().string();
        // The link test comes first because is_directory follows links. A link to a folder is
        // dropped, so the recursive scan cannot run in circles through it; a link to a file is
        // listed like a file.
        if (entry.is_symlink(e)) {
            if (!entry.is_directory(e) && files)
                files->push_back(name);
        } else if (entry.is_directory(e)) {
            if (folders)
                folders->push_back(name);
        } else if (files) {
            files->push_back(name);
        }
    }
    if (error)
        LogWrite(LogCategory::Style, "Cannot read the folder \"%s\": %s", folder.c_str(), error.message().c_str());
    // The iterator gives the entries in no fixed order; sorting makes the order of the styles
    // repeatable for an unchanged folder. Names gathered before an error are kept.
    if (files)
        std::sort(files->begin(), files->end());
    if (folders)
        std::sort(folders->begin(), folders->end());
}

} // namespace

int CInstrumentQL::ShowExternalStyles(CInstrumentApplication* app, bool showAdd, bool showGenerate)
{
    app = AppOrCurrent(app);
    CWorkspaceSettings* settings = app ? app->GetWorkspaceSettings() : nullptr;
    if (!settings || !settings->GetInstrumentSettings(m_TypeId))
        return 1;
    return ArrangerApplication(app).ShowExternalStylesDialog(this, showAdd, showGenerate);
}

void CInstrumentQL::LoadExternalStyleFolder(CInstrumentApplication* app, const CString& folder, CString* message)
{
    if (message)
        message->Empty();
    if (folder.IsEmpty())
        return;
    // The folder is passed as the root with an empty relative path, so the styles store their
    // paths below it. No performance list is needed, because external styles take the branch that
    // makes no performance.
    const int found =
        LoadStylesFromDirectory(app, nullptr, nullptr, 0, nullptr, folder, "", STYLE_CATEGORY_USER, false, true);
    if (message)
        message->Format("%d external styles found in \"%s\"", found, folder.GetString());
}

// Scans one folder, then calls itself for the subfolders, with the same root and a longer relative
// path. Returns the number of styles found here and below. With neither external nor
// performanceBased set, the files are read, counted and listed, but no style is stored.
int CInstrumentQL::LoadStylesFromDirectory(CInstrumentApplication* app, CPerformanceList* list,
                                           CStyleScanOutput* listBox, int depth, int* counters, const char* root,
                                           const char* relative, int category, bool performanceBased, bool external)
{
    app = AppOrCurrent(app);
    // Only the outermost call clears the counters; the deeper calls add to the same totals.
    if (depth == 0 && counters)
        std::fill(counters, counters + STYLE_CATEGORY_COUNT, 0);
    const std::string relativePath = relative ? relative : "";
    const std::string folder = std::string(root ? root : "") + relativePath;
    const std::string pattern = folder + "/*.stl";
    auto line = [&](const CString& text) {
        if (listBox)
            listBox->AddString(text);
        else if (app)
            app->ReportProgress(text, 0, m_TypeId);
        else
            LogWrite(LogCategory::Style, "%s", text.GetString());
    };
    // The pattern adds 6 characters to the folder: 244 characters give 250 and pass, 245 give 251
    // and are refused. Returning here also skips the subfolders, whose paths would be longer
    // still.
    if (pattern.size() >= kPatternLimit) {
        CString text;
        text.Format("Path \"%s\" is too long.\nCannot consider styles in this directory!", pattern.c_str());
        if (app)
            app->ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        else
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const std::string shortened = pattern.size() > 25 ? "..." + pattern.substr(pattern.size() - 25) : pattern;
    const char* categoryName = category >= 0 && category < STYLE_CATEGORY_COUNT ? STYLE_CATEGORY[category].Name
                                                                                : "Unknown";
    CString text;
    text.Format("Loading styles from \"%s\" to category \"%s\" ... ", shortened.c_str(), categoryName);
    line(text);

    std::vector<std::string> files, folders;
    ListFolder(folder, &files, &folders);
    int added = 0;
    int running = 0;
    std::vector<unsigned char> bytes;
    for (const std::string& file : files) {
        if (!IsStyleFileName(file))
            continue;
        const std::string name = file.substr(0, file.size() - 4);
        if (!ReadBytes(folder + "/" + file, &bytes))
            continue;
        STYLE_FILE_HEADER header;
        if (ReadStyleFileHeader(bytes.data(), bytes.size(), (folder + "/" + name).c_str(), &header) != 0)
            continue;
        const int kind = external ? STYLE_KIND_EXTERNAL : performanceBased ? STYLE_KIND_PERFORMANCE : -1;
        if (kind >= 0) {
            // The lock is taken anew for each file and covers both growing the array and filling
            // the entry, so count - 1 stays the index of the new style. The file has been read
            // before, outside this lock.
            auto data = LockData();
            const int count = m_StyleCounts[kind] + 1;
            if (GrowStyleArray(count, kind, app) != 0)
                continue;
            STYLE_TYPE* style = m_Styles[kind][count - 1];
            StyleSetName(style, name.c_str());
            StyleSetPath(style, relativePath.c_str());
            style->Category = category;
            style->Tempo = header.Tempo;
            style->Numerator = header.Numerator;
            style->Denominator = header.Denominator;
            StyleSetSource(style, kind);
            StyleSetCategory(style, count - 1, -21);
            if (kind == STYLE_KIND_EXTERNAL) {
                StyleSetBank(style, 127, 127);
            } else {
                StyleSetBank(style, -1, count - 1);
                // A performance-based style needs its performance in the list. If that fails, the
                // array goes back to count - 1 entries, so no style without a performance remains,
                // and the file is not counted.
                if (AddStylePerformance(list, style, app) != 0) {
                    ResizeStyleArray(count - 1, kind, app);
                    continue;
                }
            }
        }
        ++added;
        ++running;
        if (counters && category >= 0 && category < STYLE_CATEGORY_COUNT)
            ++counters[category];
        if (listBox)
            text.Format("\t%d\t%03d \t%d/%d \t%s", running, header.Tempo, header.Numerator, header.Denominator,
                        name.c_str());
        else
            text.Format("    \t%4d   \t%s", running, name.c_str());
        line(text);
    }
    if (added > 0) {
        text.Format("%d style%sfrom \"%s\" added to category \"%s\"", added, added == 1 ? " " : "s ",
                    pattern.c_str(), categoryName);
        line(text);
        line(CString());
    }

    int result = added;
    for (const std::string& sub : folders) {
        int subCategory = category;
        // The search starts at 1, so no folder name selects category 0. A folder that matches no
        // category keeps its parent's, so everything below a category folder belongs to it until a
        // deeper name matches.
        for (int c = 1; c < STYLE_CATEGORY_COUNT; ++c) {
            if (EqualNoCase(sub, STYLE_CATEGORY[c].Name)) {
                subCategory = c;
                break;
            }
        }
        // For a folder "A" holding a folder "B" the relative path grows from "" to "/A" and then
        // "/A/B"; the leading slash is what joins it to the root.
        const std::string subRelative = relativePath + "/" + sub;
        result += LoadStylesFromDirectory(app, list, listBox, depth + 1, counters, root, subRelative.c_str(),
                                          subCategory, performanceBased, external);
    }
    return result;
}

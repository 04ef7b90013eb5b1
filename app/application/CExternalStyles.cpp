/*
 * Scans the root folder of an arranger's external styles and acts on what it finds. Setup must
 * bind the application, arranger and settings first; the root is read from the settings record at
 * each use, so a change there takes effect at the next scan. Run wraps ScanRoot and adds the
 * writing of a generated performance list, and ChangeRoot ends with a Run that only lists.
 * ScanRoot is also where the idle flag is switched, which tells the owner through OnStateChanged
 * when a scan starts and ends.
 */
#include "app/application/CExternalStyles.h"

#include <algorithm>

#include "app/application/CMiruvoApp.h"
#include "app/arranger/CPerformanceList.h"
#include "app/arranger/StyleRecord.h"
#include "app/shared/CWorkspaceSettings.h"
#include "platform/base/Files.h"
#include "platform/base/MessageBox.h"

namespace {

constexpr const char* kMyStyles = "My Styles";
constexpr const char* kNoMyStyles =
    "The path you selected does not contain\nthe directory \"My Styles\".\nThis is not possible!\nPlease select a "
    "valid path!";

// Compares lower-case copies of the last characters. The length test states the rule openly: a
// text shorter than the ending cannot match.
bool EndsWithNoCase(const CString& text, const char* end)
{
    CString tail = text.Right(static_cast<int>(std::char_traits<char>::length(end)));
    CString expected = end;
    tail.MakeLower();
    expected.MakeLower();
    return text.GetLength() >= expected.GetLength() && tail == expected;
}

CString WithoutTrailingSeparator(CString path)
{
    // Stops at one character, so a root of "/" stays as it is and does not become empty.
    while (path.GetLength() > 1 && (path.Right(1) == "/" || path.Right(1) == "\\"))
        path = path.Left(path.GetLength() - 1);
    return path;
}

} // namespace

CString ExternalStylesListProposal(const CString& root)
{
    // Trailing separators go first, otherwise "D:/USB/My Styles/" would miss the ending. With it,
    // the 9 characters of "My Styles" are cut off and "D:/USB/My Performances/ExternalStyles.ups"
    // results; "D:/My Styles/Rock" gives "D:/My Styles/Rock/ExternalStyles.ups".
    const CString folder = WithoutTrailingSeparator(root);
    CString path;
    if (EndsWithNoCase(folder, kMyStyles))
        path.Format("%sMy Performances/ExternalStyles.%s", folder.Left(folder.GetLength() - 9).GetString(), "ups");
    else
        path.Format("%s/ExternalStyles.%s", folder.GetString(), "ups");
    return path;
}

// The pointers are only borrowed and must outlive their use here. The idle flag is set directly,
// so OnStateChanged is not called, and m_StylesAdded and the counters keep their values.
void CExternalStyles::Setup(CMiruvoApp* app, CInstrumentQL* arranger, INSTRUMENT_SETTINGS* settings, bool showAdd,
                            bool showGenerate)
{
    m_pApp = app;
    m_pArranger = arranger;
    m_pSettings = settings;
    m_ShowAdd = showAdd;
    m_ShowGenerate = showGenerate;
    m_Idle = true;
    m_StylesFound = 0;
}

CString CExternalStyles::GetRoot() const
{
    return m_pSettings ? m_pSettings->m_StylesRootFolder : CString();
}

void CExternalStyles::SetIdle(bool idle)
{
    // Set before the callback, which can then read the new state from m_Idle. The callback is
    // optional.
    m_Idle = idle;
    if (OnStateChanged)
        OnStateChanged();
}

int CExternalStyles::ScanRoot(CPerformanceList* list, bool generate, bool add, CStyleScanOutput* output)
{
    const CString root = GetRoot();
    if (root.IsEmpty() || !m_pArranger || !m_pApp)
        return 0;
    std::fill(std::begin(m_Counters), std::end(m_Counters), 0);
    // The name may stand anywhere in the path, so a subfolder such as "D:/My Styles/Rock" is
    // accepted too. This test comes before the output is emptied: a refused root leaves the
    // earlier lines in place.
    if (root.Find(kMyStyles) < 0) {
        m_pApp->ShowMessageBox(kNoMyStyles, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (output)
        output->ResetContent();
    if (add) {
        // Adding replaces the external list, so its old styles are cleared before the scan. The
        // question appears only when there are some to lose.
        const int existing = m_pArranger->GetStyleCount(STYLE_KIND_EXTERNAL);
        if (existing > 0) {
            CString question;
            question.Format("Currently %d extneral styles are defined in %s\nbased on the \"root\" directory and its "
                            "subdirectories\n \"%s\".\n\nThese styles will be removed from\nthe list of extneral "
                            "styles \nif a new list will be created now.\nDo you want to continue and remove\nthese "
                            "styles from the list?",
                            existing, "VEXA", root.GetString());
            // Leaves before SetIdle(false), so no busy state has to be undone. The caller sees 0,
            // the same as for a scan that found nothing.
            if (m_pApp->ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDNO)
                return 0;
            m_pArranger->ClearStyles(STYLE_KIND_EXTERNAL);
        }
    }
    // From here to SetIdle(true) there must be no early return, or the owner would go on seeing a
    // running scan.
    SetIdle(false);
    // The counters are filled per style category during the scan. With generate and add both false
    // the styles are only counted and listed.
    m_StylesFound = m_pArranger->LoadStylesFromDirectory(m_pApp, list, output, 0, m_Counters, root, "",
                                                         STYLE_CATEGORY_USER, generate, add);
    if (output) {
        output->AddString("");
        output->AddString("SUMMARY");
        CString text;
        text.Format("%d styles found in \"%s\" (and its subdirectories)", m_StylesFound, root.GetString());
        output->AddString(text);
    }
    if (add) {
        // The arranger's panel may show the external list, which has just changed, so it is
        // redrawn.
        m_pApp->InvalidateArrangerPanel(m_pArranger->m_TypeId);
        m_StylesAdded = true;
    }
    SetIdle(true);
    return m_StylesFound;
}

int CExternalStyles::Run(bool generate, bool add, CStyleScanOutput* output)
{
    if (!m_pArranger || !m_pApp)
        return 0;
    CPerformanceList list;
    // The list needs the arranger's record layout before the scan puts performances into it.
    if (generate) {
        list.Clear(m_pArranger);
        m_pArranger->InitPerformanceRecordFormat(&list, m_pApp);
    }
    const int found = ScanRoot(&list, generate, add, output);
    if (generate) {
        // A list with 999 styles can still be written; 1000 brings the message and no file. When
        // found is 0, because the scan was refused or nothing was there, neither branch runs and
        // only the clean-up below remains.
        if (found > EXTERNAL_STYLES_MAX) {
            CString text;
            text.Format("%d styles found in the selected \"root\" directory and its subdirectories,\nBut nerformance "
                        "lists can only have %d Performances.\nNot possible to assign each style found\nto an "
                        "individual performance.\nPlease reduce the number of styles iin the directory\n(and its "
                        "subdirectories) and start it again!\n\nSuggestion: Use subdirectories and sort\nthe styles "
                        "into the sub-directories.\nThen generate a performance list for\neach subdirectory.",
                        found, EXTERNAL_STYLES_MAX);
            m_pApp->ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        } else if (found > 0) {
            const CString proposal = ExternalStylesListProposal(GetRoot());
            CString path;
            // Both forms of the proposal contain a '/' before the file name, so the split always
            // succeeds: "D:/USB/My Performances/ExternalStyles.ups" gives the folder "D:/USB/My
            // Performances" and the name "ExternalStyles.ups".
            const int slash = proposal.ReverseFind('/');
            if (m_pApp->ChooseSaveFile("Save Performance List", "Performnce Lists of QL series (*.ups)|*.ups|", "*.ups",
                                       proposal.Left(slash), proposal.Mid(slash + 1), &path))
                list.WriteFile(path, m_pArranger, m_pApp);
        }
        // The list's performances relied on the performance-based styles of the scan: both go,
        // also when the list could not be written.
        list.Clear(m_pArranger);
    }
    return found;
}

bool CExternalStyles::ChangeRoot(const CString& chosen, CStyleScanOutput* output)
{
    if (!m_pArranger || !m_pApp || !m_pSettings)
        return false;
    bool taken = false;
    if (chosen.IsEmpty()) {
        m_pApp->ShowMessageBox("The path selected is too short!\nThis is not possible!\nPlease select a valid path!",
                               MB_OK | MB_ICONEXCLAMATION);
    } else if (chosen.Find(kMyStyles) < 0) {
        m_pApp->ShowMessageBox(kNoMyStyles, MB_OK | MB_ICONEXCLAMATION);
    } else if (m_pApp->ConfirmRootDirectoryChange(m_pArranger) == 0) {
        // Only a valid choice may cost the styles of the old root.
        m_pSettings->m_StylesRootFolder = chosen;
        // The new root must be in the settings record before this call, so that it is saved, and
        // before the Run below, which reads it from there.
        m_pApp->SaveSettings(false);
        // The mark referred to styles added from the old root.
        m_StylesAdded = false;
        if (output)
            output->ResetContent();
        m_pApp->InvalidateArrangerPanel(m_pArranger->m_TypeId);
        taken = true;
    }
    // Runs after a refusal too: the settings then still hold the old root, and the output shows
    // its styles again.
    Run(false, false, output);
    return taken;
}

int CExternalStyles::CreateCategoryFolders()
{
    CString root = GetRoot();
    if (root.IsEmpty() || !m_pApp)
        return 0;
    // GetRoot returns a copy, so the separator added for joining the names does not reach the
    // settings.
    if (root.Right(1) != "/")
        root += "/";
    int created = 0;
    // Entry 0 of the table gets no folder. The second condition keeps the index inside the table
    // should it have fewer entries than 29.
    for (int category = 1; category <= 28 && category < STYLE_CATEGORY_COUNT; ++category) {
        const CString folder = root + STYLE_CATEGORY[category].Name;
        // A result that is neither Created nor Failed means the folder was there already; it is
        // passed without counting. If 20 of 28 folders exist and the others can be made, created
        // ends at 8.
        const DirResult result = CreateDirectoryOne(folder);
        if (result == DirResult::Created) {
            ++created;
        } else if (result == DirResult::Failed) {
            CString question;
            question.Format("Cannot create directory \"%s\" \nDo you want to cancel the creation of further "
                            "subdirectories?!",
                            folder.GetString());
            // Yes stops at once without the summary, and folders made so far stay; No goes on with
            // the next category.
            if (m_pApp->ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
                return created;
        }
    }
    CString text;
    text.Format("%d new subdirectories created in \"root\" directory\n%s", created, GetRoot().GetString());
    m_pApp->ShowMessageBox(text, MB_OK | MB_ICONINFORMATION);
    return created;
}

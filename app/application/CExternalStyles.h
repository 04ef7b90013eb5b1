// The external styles of a QL arranger, without windows: the root folder on the PC (a copy of the
// arranger's USB folder "My Styles", kept in the instrument's settings record), its scan into the
// external-style list or into a generated performance list with one performance per style (*.ups),
// the change of the root folder and the folders of the style categories. The external-styles
// dialog shows one and writes the scan's lines into its list.
#pragma once

#include <functional>

#include "app/arranger/CInstrumentQL.h"
#include "platform/base/CString.h"

class CMiruvoApp;
class CPerformanceList;
struct INSTRUMENT_SETTINGS;

// The performances a generated list may hold.
constexpr int EXTERNAL_STYLES_MAX = 999;

// Where a generated list of external styles is proposed: "<parent>My Performances/ExternalStyles.ups"
// when the root ends with "My Styles" (any case), else "<root>/ExternalStyles.ups".
CString ExternalStylesListProposal(const CString& root);

class CExternalStyles {
public:
    // Binds the arranger and its settings record, the two show flags; idle 1, styles found 0.
    void Setup(CMiruvoApp* app, CInstrumentQL* arranger, INSTRUMENT_SETTINGS* settings, bool showAdd, bool showGenerate);

    // The scan of the root folder (nothing without one): the category counters zeroed, the root
    // checked for "My Styles", the output emptied; with add the existing external styles removed
    // (after the question, No ends the scan); the styles read into the external list (add), into the
    // performance-based list and list (generate), or only listed; the summary. The styles found.
    int ScanRoot(CPerformanceList* list, bool generate, bool add, CStyleScanOutput* output);
    // A temporary performance list (with generate: cleared for the arranger, the model's record
    // layout) scanned into; with generate, when at most 999 styles were found, the list written
    // where the user chooses, and the arranger's performance-based styles dropped in every case.
    int Run(bool generate, bool add, CStyleScanOutput* output);
    // The chosen root folder: refused with its message when empty or without "My Styles"; else,
    // when the arranger's external or performance-based styles may be lost, stored in the settings
    // (saved), the styles added mark cleared. A listing scan follows in every case. True when the
    // folder was taken.
    bool ChangeRoot(const CString& chosen, CStyleScanOutput* output);
    // One folder per style category 1 to 28 under the root; a folder that exists is passed, another
    // failure asks whether to go on. The summary "%d new subdirectories created ..." unless the
    // user stopped; the number created.
    int CreateCategoryFolders();

    CString GetRoot() const;
    CInstrumentQL* GetArranger() const { return m_pArranger; }

    bool m_Idle = true;
    bool m_StylesAdded = false;
    bool m_ShowAdd = false;
    bool m_ShowGenerate = false;
    int m_StylesFound = 0;
    int m_Counters[STYLE_CATEGORY_COUNT] = {};
    // The buttons follow the idle flag (the dialog's UpdateButtons).
    std::function<void()> OnStateChanged;

private:
    void SetIdle(bool idle);

    CMiruvoApp* m_pApp = nullptr;
    CInstrumentQL* m_pArranger = nullptr;
    INSTRUMENT_SETTINGS* m_pSettings = nullptr;
};

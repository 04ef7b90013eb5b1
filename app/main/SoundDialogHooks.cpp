/*
 * Gives each hook of the panel windows a lambda that runs one modal dialog and hands its outcome
 * back to the panel page. The sound-mode, tempo, measure and tempo-change hooks copy the
 * arranger's values under LockData, show the dialog with the lock released, then lock again to
 * store what was chosen. The two filter hooks exchange a switch array with the caller instead, and
 * the MFX hook passes its arguments on to RunMfxParameterSheet. Results are stored here only after
 * IDOK.
 */
#include "app/main/SoundDialogHooks.h"

#include "app/application/CMiruvoApp.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/ui/dialogs/CDialogMeasure.h"
#include "app/ui/dialogs/CDialogSoundMode.h"
#include "app/ui/dialogs/CDialogTempo.h"
#include "app/ui/dialogs/CDialogTempoChange.h"
#include "app/ui/dialogs/CParameterEditMFX.h"
#include "app/ui/dialogs/CSoundFilterBank.h"
#include "app/ui/dialogs/CSoundFilterFavorite.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"

// The lambdas keep app and parent as plain pointers, so both must outlive the last call of a hook.
void InstallSoundDialogHooks(CPanelWindows* panels, CMiruvoApp* app, CWnd* parent)
{
    if (!panels)
        return;
    panels->m_BankFilterDialog = [parent](CInstrumentPart*, std::int32_t* switches, int count) {
        CSoundFilterBank dialog(switches, count, parent);
        if (dialog.DoModal() != IDOK)
            return false;
        // The caller's array is filled only on this path; the dialog learned the number of
        // switches from its constructor, since GetSwitches is given none.
        dialog.GetSwitches(switches);
        return true;
    };
    panels->m_FavoriteFilterDialog = [parent](CInstrumentPart*, std::int32_t* switches, int count) {
        CSoundFilterFavorite dialog(switches, count, parent);
        if (dialog.DoModal() != IDOK)
            return false;
        dialog.GetSwitches(switches);
        return true;
    };
    panels->m_MfxParameterDialog = [app, parent](CInstrumentQL* arranger, int effectKey, CMiruvoView* view,
                                                 const CString& title, std::int32_t values[EFFECT_PARAMETERS]) {
        return RunMfxParameterSheet(arranger, effectKey, view, app, title, values, parent);
    };
    panels->m_SoundModeDialog = [app, parent](CInstrumentQL* arranger) {
        if (!arranger)
            return false;
        // The arranger keeps the modes in the order of its sends: tone, style, song.
        int modes[3];
        {
            // The inner block ends the lock before DoModal, which returns only when the user
            // closes the dialog; a lock held that long would stall other users of the data.
            auto data = arranger->LockData();
            modes[SOUND_MODE_TONE] = arranger->m_SoundModeValues[0];
            modes[SOUND_MODE_STYLE] = arranger->m_SoundModeValues[1];
            modes[SOUND_MODE_SONG] = arranger->m_SoundModeValues[2];
        }
        CDialogSoundMode dialog(arranger, modes, app, parent);
        if (dialog.DoModal() != IDOK)
            return false;
        auto data = arranger->LockData();
        // The mirror image of the mapping above: both must change together, or a mode would come
        // back in another send's place.
        arranger->m_SoundModeValues[0] = dialog.m_Modes[SOUND_MODE_TONE];
        arranger->m_SoundModeValues[1] = dialog.m_Modes[SOUND_MODE_STYLE];
        arranger->m_SoundModeValues[2] = dialog.m_Modes[SOUND_MODE_SONG];
        return true;
    };
    panels->m_StyleTempoDialog = [parent](CInstrumentQL* arranger) {
        if (!arranger)
            return false;
        int minimum, maximum;
        {
            // Both limits are read under one lock, so they belong to the same state.
            auto data = arranger->LockData();
            minimum = arranger->m_Control.m_TempoMinimum;
            maximum = arranger->m_Control.m_TempoMaximum;
        }
        CDialogTempo dialog(minimum, maximum, parent);
        if (dialog.DoModal() != IDOK)
            return false;
        auto data = arranger->LockData();
        arranger->m_Control.m_TempoMinimum = dialog.m_Minimum;
        arranger->m_Control.m_TempoMaximum = dialog.m_Maximum;
        return true;
    };
    panels->m_StyleMeasureDialog = [parent](CInstrumentQL* arranger) {
        if (!arranger)
            return false;
        // A local copy lets the dialog work without the lock.
        int flags[ARRANGER_TIME_SIGNATURES];
        {
            auto data = arranger->LockData();
            for (int i = 0; i < ARRANGER_TIME_SIGNATURES; ++i)
                flags[i] = arranger->m_Control.m_TimeSignatureFlags[i];
        }
        CDialogMeasure dialog(flags, 0, parent);
        if (dialog.DoModal() != IDOK)
            return false;
        auto data = arranger->LockData();
        for (int i = 0; i < ARRANGER_TIME_SIGNATURES; ++i)
            arranger->m_Control.m_TimeSignatureFlags[i] = dialog.m_Flags[i];
        return true;
    };
    panels->m_TempoChangeDialog = [parent](CInstrumentQL* arranger) {
        if (!arranger)
            return false;
        bool ritardando;
        int fill, change, length;
        {
            auto data = arranger->LockData();
            const CArrangerControl& control = arranger->m_Control;
            // The stored number becomes a bool for the dialog and returns as 1 or 0, so another
            // non-zero value turns into 1 after OK.
            ritardando = control.m_FillInRitardando != 0;
            fill = control.m_TempoRitardandoFill;
            change = control.m_TempoRitardando;
            length = control.m_TempoChangeLength;
        }
        CDialogTempoChange dialog(ritardando, fill, change, length, parent);
        if (dialog.DoModal() != IDOK)
            return false;
        // One lock spans the four stores, so a thread that takes it too cannot see half of the new
        // settings.
        auto data = arranger->LockData();
        CArrangerControl& control = arranger->m_Control;
        control.m_FillInRitardando = dialog.m_FillInRitardando ? 1 : 0;
        control.m_TempoRitardandoFill = dialog.m_FillChange;
        control.m_TempoRitardando = dialog.m_Change;
        control.m_TempoChangeLength = dialog.m_Length;
        return true;
    };
}

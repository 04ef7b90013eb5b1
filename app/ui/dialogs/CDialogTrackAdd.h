// "Add new track" (dialog 740): the name of a new track and the free part of an instrument it is
// assigned to.
#pragma once

#include "app/application/TrackDialogs.h"
#include "platform/ui/CDialog.h"

class CDialogTrackAdd : public CDialog {
public:
    // *failed is set when no instrument has a free part (after the message).
    CDialogTrackAdd(CMiruvoApp* app, CEditorSong* workspace, bool* failed, CWnd* parent = nullptr);

    int GetResult(CString* name, int* instrumentId, int* part, int* track, bool* drums) const
    {
        return TrackAddResult(m_Values, name, instrumentId, part, track, drums);
    }

    TRACK_ADD_VALUES m_Values;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void FillInstruments();
    void FillParts();

    CMiruvoApp* m_pApp;
    CEditorSong* m_pWorkspace;
};

// "Track Record" (dialog 744): the MIDI IN device a track is recorded from and the metronome
// (count-in bar, click resolution, click instrument, channel and note).
#pragma once

#include "app/application/TrackDialogs.h"
#include "platform/ui/CDialog.h"

class CDialogTrackRecord : public CDialog {
public:
    // app null: the running application. The request names the device, its instrument and the
    // instrument the song plays on.
    CDialogTrackRecord(CMiruvoApp* app, const RECORD_TARGET& request, CWnd* parent = nullptr);

    // The settings and the target (device, its instrument, play instrument); the play instrument.
    int GetResult(RECORDING_SETTINGS* settings, RECORD_TARGET* target) const
    {
        return TrackRecordResult(m_Values, m_pApp, settings, target);
    }

    TRACK_RECORD_VALUES m_Values;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void UpdateComments();

    CMiruvoApp* m_pApp;
};

// "Track Record" (dialog 744): the MIDI IN device a track is recorded from and the metronome
// (count-in bar, click resolution, click instrument, channel and note). It is given its values
// (InitTrackRecord), the device and click-instrument choices and where the comment lines under
// the device come from; after OK the caller takes m_Values (TrackRecordResult).
#pragma once

#include <functional>
#include <vector>

#include "app/application/TrackDialogs.h"
#include "platform/ui/CDialog.h"

class CDialogTrackRecord : public CDialog {
public:
    // The two comment lines for the values (TrackRecordComments).
    using CommentLines = std::function<void(const TRACK_RECORD_VALUES& values, CString* line1, CString* line2)>;

    CDialogTrackRecord(const TRACK_RECORD_VALUES& values, std::vector<TRACK_CHOICE> devices,
                       std::vector<TRACK_CHOICE> instruments, CommentLines comments, CWnd* parent = nullptr);

    TRACK_RECORD_VALUES m_Values;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void UpdateComments();

    std::vector<TRACK_CHOICE> m_Devices;
    std::vector<TRACK_CHOICE> m_Instruments;
    CommentLines m_Comments;
};

// The per-channel settings an instrument recommends for an operation mode (MIDI THRU through the
// program, sound substitution, Local Control of the song parts and of the style and tone parts,
// one entry per MIDI channel), as the mode-change dialog shows and edits them: taken from the
// instrument, shown per part as list rows with the channel's caption and the mode's information
// text, changed per channel, and handed back as the four columns.
//
// A part without a channel (no look-up table) shows no settings and takes no change.
#pragma once

#include "platform/base/CString.h"

class CInstrument;
class CWorkspaceSettings;

// The columns, in the order the callers exchange them.
constexpr int MODE_COLUMN_THRU = 0;
constexpr int MODE_COLUMN_SUBSTITUTION = 1;
constexpr int MODE_COLUMN_LOCAL_SONG = 2;
constexpr int MODE_COLUMN_LOCAL_STYLE = 3;
constexpr int MODE_COLUMNS = 4;
constexpr int MODE_CHANNELS = 16;
// The parts whose channels are kept (the instrument's first ones); the list shows the first 16.
constexpr int MODE_PARTS = 32;
constexpr int MODE_ROWS = 16;

class CModeChangeSettings {
public:
    // Copies the instrument's per-channel settings and its parts' receive channels; in modes 3 to
    // 5 the first tone part (17) is named under no channel.
    CModeChangeSettings(CInstrument* instrument, int mode, const CWorkspaceSettings* settings);

    int GetMode() const { return m_Mode; }
    int GetPartCount() const { return m_PartCount; }
    // The part's receive channel 0 to 15; -1 for a part without one.
    int PartChannel(int part) const;
    int Value(int column, int channel) const;
    // Sets the column's value of the part's channel; false (nothing changed) for a part without one.
    bool SetPartValue(int part, int column, int value);
    // The four columns, 16 channels each.
    void CopyTo(int (*columns)[MODE_CHANNELS]) const;

    // The texts of the dialog.
    CString Title() const;
    CString PartsCaption() const;
    CString ThruCaption() const;
    CString LocalCaption() const;
    CString InformationCaption() const;
    CString InformationText() const;
    // Row 0 to 15 (tab-separated cells).
    CString RowText(int row) const;
    // "Settings for MIDI Channel %d (" with the labels of every part on the part's channel; empty
    // for a part without a channel.
    CString ChannelCaption(int part) const;

private:
    CString PartLabel(int part) const;
    CString ModeName() const;

    CInstrument* m_pInstrument;
    const CWorkspaceSettings* m_pSettings;
    int m_Mode;
    int m_PartCount = 0;
    int m_PartChannels[MODE_PARTS] = {};
    int m_Values[MODE_COLUMNS][MODE_CHANNELS] = {};
};

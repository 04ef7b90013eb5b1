/*
 * Keeps a working copy of an instrument's channel settings for an operation mode and turns it into
 * the texts that recommend them. The constructor gives each part a receive channel and copies the
 * instrument's values; SetPartValue then changes the copy, and CopyTo hands it out. Values are
 * stored by channel, not by part, so parts on one channel share them. The texts still read the
 * instrument and the workspace settings through the pointers, so both must outlive this object.
 */
#include "app/instruments/CModeChangeSettings.h"

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/shared/OperationMode.h"

namespace {

constexpr const char* kProgramName = "VEXA";
constexpr int kFirstTonePart = 16;

// The channel a part receives on for its kind; a part that the mode does not use reads the side
// its number belongs to (the song side for the first 16).
int ReceiveChannel(const CInstrumentPart* part, int index)
{
    if (!part || !part->GetPartLut())
        return -1;
    int kind = part->GetKind();
    // Any other kind falls back on the part's index: index 3 reads the song side, index 20 the
    // tone side.
    if (kind != PART_KIND_SONG && kind != PART_KIND_STYLE && kind != PART_KIND_TONE)
        kind = index < kFirstTonePart ? PART_KIND_SONG : PART_KIND_TONE;
    const int channel = part->GetRxChannelForKind(kind);
    // A channel out of range becomes -1, so the result is either a valid index into the value
    // columns or no channel.
    return channel >= 0 && channel < MODE_CHANNELS ? channel : -1;
}

} // namespace

CModeChangeSettings::CModeChangeSettings(CInstrument* instrument, int mode, const CWorkspaceSettings* settings)
    : m_pInstrument(instrument), m_pSettings(settings), m_Mode(mode)
{
    // Set before the check for a null instrument, so that without one no part has a channel.
    for (int& channel : m_PartChannels)
        channel = -1;
    if (!instrument)
        return;
    m_PartCount = instrument->m_PartCount;
    // Bounded twice, because the instrument's part count may exceed the room in m_PartChannels.
    for (int p = 0; p < m_PartCount && p < MODE_PARTS; ++p)
        m_PartChannels[p] = ReceiveChannel(instrument->m_Parts ? instrument->m_Parts[p] : nullptr, p);
    // Overrides what the loop stored for the part at index 16. PartChannel turns the value into
    // -1, so that part's row shows no settings and SetPartValue refuses it. The test relies on the
    // numeric order of the mode constants.
    if (mode >= OPERATION_MODE_SONGS_INSTRUMENT && mode <= OPERATION_MODE_SONG_EDITOR)
        m_PartChannels[kFirstTonePart] = MODE_CHANNELS;  // matches no channel
    for (int c = 0; c < MODE_CHANNELS; ++c) {
        m_Values[MODE_COLUMN_THRU][c] = instrument->m_ChannelValues[0][c];
        m_Values[MODE_COLUMN_SUBSTITUTION][c] = instrument->m_ChannelValues[1][c];
        // Bit 0 is the song side and bit 1 the style side, each stored as 0 or 1. A flag value of
        // 2 gives song 0 and style 1.
        m_Values[MODE_COLUMN_LOCAL_SONG][c] = instrument->m_ChannelFlags[c] & 1 ? 1 : 0;
        m_Values[MODE_COLUMN_LOCAL_STYLE][c] = instrument->m_ChannelFlags[c] & 2 ? 1 : 0;
    }
}

// Turns both markers, -1 and MODE_CHANNELS, into -1, so callers need just one test.
int CModeChangeSettings::PartChannel(int part) const
{
    if (part < 0 || part >= m_PartCount || part >= MODE_PARTS)
        return -1;
    const int channel = m_PartChannels[part];
    return channel >= 0 && channel < MODE_CHANNELS ? channel : -1;
}

int CModeChangeSettings::Value(int column, int channel) const
{
    // A bad column or channel reads as 0, which can't be told from a stored 0.
    if (column < 0 || column >= MODE_COLUMNS || channel < 0 || channel >= MODE_CHANNELS)
        return 0;
    return m_Values[column][channel];
}

bool CModeChangeSettings::SetPartValue(int part, int column, int value)
{
    const int channel = PartChannel(part);
    if (channel < 0 || column < 0 || column >= MODE_COLUMNS)
        return false;
    // Changes the setting for all parts on this channel. The value is stored as given, and RowText
    // shows just 1 as on.
    m_Values[column][channel] = value;
    return true;
}

// The caller's array must have MODE_COLUMNS rows; a null pointer is ignored.
void CModeChangeSettings::CopyTo(int (*columns)[MODE_CHANNELS]) const
{
    if (!columns)
        return;
    for (int k = 0; k < MODE_COLUMNS; ++k)
        for (int c = 0; c < MODE_CHANNELS; ++c)
            columns[k][c] = m_Values[k][c];
}

CString CModeChangeSettings::ModeName() const
{
    return CString(OperationModeName(m_Mode));
}

CString CModeChangeSettings::PartLabel(int part) const
{
    CString label;
    if (m_pInstrument)
        m_pInstrument->FormatPartLabel(m_Mode, &label, false, part + 1, -1, m_pSettings);
    return label;
}

CString CModeChangeSettings::Title() const
{
    CString text;
    // The names are passed as character pointers, because that is what %s reads; without an
    // instrument they are empty.
    text.Format("Recommended Settings for the %s %s in the mode \"%s\"",
                m_pInstrument ? m_pInstrument->m_MakerName.GetString() : "",
                m_pInstrument ? m_pInstrument->m_ModelName.GetString() : "", ModeName().GetString());
    return text;
}

CString CModeChangeSettings::PartsCaption() const
{
    CString text;
    text.Format("Parts of %s %s", m_pInstrument ? m_pInstrument->m_MakerName.GetString() : "",
                m_pInstrument ? m_pInstrument->m_ModelName.GetString() : "");
    return text;
}

CString CModeChangeSettings::ThruCaption() const
{
    CString text;
    text.Format("MIDI THRU in %s", kProgramName);
    return text;
}

CString CModeChangeSettings::LocalCaption() const
{
    CString text;
    text.Format("Local Ctrl in %s", m_pInstrument ? m_pInstrument->m_ModelName.GetString() : "");
    return text;
}

CString CModeChangeSettings::InformationCaption() const
{
    CString text;
    text.Format("Information for Operation mode \"%s\"", ModeName().GetString());
    return text;
}

// Builds the text from independent groups of tests, so one mode can collect lines from several of
// them. A mode that none of them matches gets the opening sentence alone.
CString CModeChangeSettings::InformationText() const
{
    CString text;
    text.Format("The mode \"%s\" requires the following settings in the %s %s", ModeName().GetString(),
                m_pInstrument ? m_pInstrument->m_MakerName.GetString() : "",
                m_pInstrument ? m_pInstrument->m_ModelName.GetString() : "");
    switch (m_Mode) {
    case OPERATION_MODE_STYLES_INSTRUMENT: text += "\n  - All Style Parts set to \"MIDI Tx Local On\" "; break;
    case OPERATION_MODE_STYLES_THRU: text += "\n  - All Style Parts set to \"MIDI Tx Local Off\" "; break;
    case OPERATION_MODE_STYLE_EDITOR: text += "\n  - All Song/Style Parts set to \"MIDI Tx Local On\" "; break;
    case OPERATION_MODE_SONGS_INSTRUMENT: text += "\n  - All Song Parts set to \"MIDI Tx Local On\" "; break;
    case OPERATION_MODE_SONGS_THRU: text += "\n  - All Song Parts set to \"MIDI Tx Local Off\" "; break;
    default: break;
    }
    // The channels to set depend on the mode: both for the two style playing modes, "Style
    // Control" alone for the style editor, "Performance Selection" alone for the two song playing
    // modes.
    if (m_Mode == OPERATION_MODE_STYLES_INSTRUMENT || m_Mode == OPERATION_MODE_STYLES_THRU)
        text.AppendFormat("\n  - Set in the QL the MIDI Channels for \"Style Control\" and \"Performance Selection\" as "
                          "defined in %s",
                          kProgramName);
    else if (m_Mode == OPERATION_MODE_STYLE_EDITOR)
        text.AppendFormat("\n  - Set in the QL the MIDI Channels for \"Style Control\" as defined in %s", kProgramName);
    else if (m_Mode == OPERATION_MODE_SONGS_INSTRUMENT || m_Mode == OPERATION_MODE_SONGS_THRU)
        text.AppendFormat("\n  - Set in the QL the MIDI Channels for \"Performance Selection\" as defined in %s",
                          kProgramName);
    // A range over the mode constants, so renumbering them would change which modes get this line.
    if (m_Mode >= OPERATION_MODE_STYLES_THRU && m_Mode <= OPERATION_MODE_SONG_EDITOR)
        text += "\n  - MIDI Rx Channels of each Song Part identical to the part ID ";
    if (m_Mode == OPERATION_MODE_STYLES_THRU)
        text += "\n  - MIDI Tx Channels of each Style Part set to default channel of Part";
    else if (m_Mode == OPERATION_MODE_SONGS_THRU)
        text += "\n  - MIDI Tx Channels of each Song Part identical to the Part ID ";
    return text;
}

CString CModeChangeSettings::RowText(int row) const
{
    CString label = PartLabel(row);
    // Lengthens short labels so that the tab after them reaches further: one of 4 characters
    // becomes 11.
    if (label.GetLength() < 6)
        label += "       ";
    const int c = PartChannel(row);
    CString text;
    if (c < 0) {
        // No channel: nothing to recommend.
        text.Format("   %s\t--\t\t\t\t\t\t\t", label.GetString());
        return text;
    }
    // From here c is a valid channel, so the columns are read directly. Any value other than 1
    // shows as off.
    const char* thru = m_Values[MODE_COLUMN_THRU][c] == 1 ? "MIDI THRU" : "  --------  ";
    const char* song = m_Values[MODE_COLUMN_LOCAL_SONG][c] == 1 ? "Local On (Song)" : "Local Off (Song)";
    // Stays blank when the row has no style side, which keeps the columns after it in place.
    const char* style = "                    ";
    if (m_pInstrument && m_pInstrument->IsChannelOfFixedParts(row))
        style = m_Values[MODE_COLUMN_LOCAL_STYLE][c] == 1 ? "Local On (Style)" : "Local Off (Style)";
    const char* substitution = m_Values[MODE_COLUMN_SUBSTITUTION][c] == 1 ? "Substitution" : "Original";
    // Channels are stored from 0 and shown from 1.
    text.Format("   %s\t%2d\t\t%s\t%s\t\t%s\t\t%s", label.GetString(), c + 1, thru, song, style, substitution);
    return text;
}

// Names all parts that a change to this part's channel would affect, itself included. If the parts
// at index 2 and 5 both have stored channel 3, the caption says channel 4 and lists both labels. A
// part without a channel gives an empty text.
CString CModeChangeSettings::ChannelCaption(int part) const
{
    const int channel = PartChannel(part);
    if (channel < 0)
        return CString();
    CString text;
    text.Format("Settings for MIDI Channel %d (", channel + 1);
    bool first = true;
    for (int p = 0; p < m_PartCount && p < MODE_PARTS; ++p) {
        // The stored values are compared directly: channel is valid here, so neither marker can
        // match it.
        if (m_PartChannels[p] != channel)
            continue;
        if (!first)
            text += ", ";
        text += PartLabel(p);
        first = false;
    }
    text += ")";
    return text;
}

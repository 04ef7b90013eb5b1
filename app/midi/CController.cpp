/*
 * Sets up a controller: Init resets it, then SetId gives it its type, names, colour and
 * per-channel defaults.
 */
#include "app/midi/CController.h"

int CController::Init(int id, bool defaultNames)
{
    if (Reset(defaultNames) != 0)
        return 2;
    return SetId(id, defaultNames) != 0 ? 20 : 0;
}

int CController::SetId(int id, bool defaultNames)
{
    // Stored before the check, so a refused id stays in m_TypeId.
    m_TypeId = static_cast<std::int16_t>(id);
    if (!IsControllerId(id))
        return 1;
    // Ids count downwards: INSTRUMENT_CONTROLLER_1 gives 1, the id below it 2; kColours has
    // entries for 1 to 3.
    int number = INSTRUMENT_CONTROLLER_1 - id + 1;
    if (defaultNames) {
        m_ModelName.Format("Controller %d", number);
        m_MakerName = "MIDI";
    }
    static constexpr DWORD kColours[3] = {0xA000A0, 0x500050, 0x301030};
    m_Colours[0] = kColours[number - 1];
    for (int channel = 0; channel < 16; ++channel) {
        m_ChannelFlags[channel] = 1;   // THRU on this channel
        m_ChannelInUse[channel] = 0;
        m_ChannelValues[0][channel] = 0;
        m_ChannelValues[1][channel] = 0;
    }
    return 0;
}

void CController::StartProcessThread(CInstrumentApplication*) {}

/*
 * Holds the play panel's decisions apart from any drawing: the position to show, the picture to
 * use and the command a click stands for. These three compute their result from their arguments
 * alone, so the caller has to send the returned command itself. Only PlayPanelSoundOff acts
 * directly, by posting messages to the instruments' output threads.
 */
#include "app/songs/PlayControlPanel.h"

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorTrack.h"
#include "app/songs/CPlayThread.h"
#include "app/songs/CSongApplication.h"
#include "app/shared/ThreadMessages.h"
#include "suite/CSongPara.h"

PLAY_PANEL_POSITION PlayPanelPosition(int position, int resolution, int numerator)
{
    PLAY_PANEL_POSITION shown;
    // At or before the start the defaults of PLAY_PANEL_POSITION are shown, without any
    // conversion.
    if (position <= 0)
        return shown;
    CSongPara para;
    para.m_Resolution = resolution;
    para.m_Numerator = numerator;
    TicksToBarBeat(position, &para, &shown.Bar, &shown.Beat, &shown.Tick);
    return shown;
}

int PlayPanelPicture(bool threadBound, bool areasComputed, int playState, int captureKind)
{
    if (!threadBound || !areasComputed || (playState != PLAY_STATE_PREPARING && playState != PLAY_STATE_PLAYING))
        return PANEL_PICTURE_IDLE;
    return captureKind == CAPTURE_KIND_RECORD ? PANEL_PICTURE_RECORDING : PANEL_PICTURE_PLAYING;
}

PLAY_PANEL_CLICK PlayPanelClick(int area, int playState)
{
    PLAY_PANEL_CLICK click;
    // Tested before the play state, so stop gives its command in every state.
    if (area == PANEL_AREA_STOP) {
        click.Command = PLAY_COMMAND_STOP;
        click.Value = -1;
        return click;
    }
    // While preparing or playing, pause is the only other area that answers; the rest return the
    // default click.
    if (playState == PLAY_STATE_PREPARING || playState == PLAY_STATE_PLAYING) {
        if (area == PANEL_AREA_PAUSE) {
            click.Command = PLAY_COMMAND_PAUSE;
            click.Value = -1;
        }
        return click;
    }
    switch (area) {
    case PANEL_AREA_PLAY:
        click.Command = PLAY_COMMAND_PLAY;
        click.Value = -1;
        break;
    case PANEL_AREA_FORWARD:
        // Forward and back share one command, as do the tempo areas; the sign of Value gives the
        // direction.
        click.Command = PLAY_COMMAND_POSITION_REPEAT;
        click.Value = 1;
        break;
    case PANEL_AREA_BACK:
        click.Command = PLAY_COMMAND_POSITION_REPEAT;
        click.Value = -1;
        break;
    case PANEL_AREA_TEMPO_UP:
        click.Command = PLAY_COMMAND_TEMPO_REPEAT;
        click.Value = 1;
        break;
    case PANEL_AREA_TEMPO_DOWN:
        click.Command = PLAY_COMMAND_TEMPO_REPEAT;
        click.Value = -1;
        break;
    case PANEL_AREA_SOUND_OFF:
        click.SoundOff = true;
        break;
    default:
        break;
    }
    return click;
}

// Returns the number of messages accepted, at most 4 instruments x 16 channels x 2 = 128.
int PlayPanelSoundOff(CInstrumentApplication* app)
{
    if (!app)
        return 0;
    int posted = 0;
    for (int id = 0; id <= 3; ++id) {
        CInstrument* instrument = app->FindInstrument(id);
        if (!instrument || !instrument->GetOutputThread())
            continue;
        for (int channel = 0; channel < 16; ++channel) {
            // The status byte is a MIDI control change and the controller number goes into the
            // next byte: channel index 9 with 121 gives 0x79B9. Controller 121 resets all
            // controllers, 120 then silences all sound.
            const LPARAM status = 0xB0 + channel;
            if (instrument->PostToOutput(TM_OUT_SHORT_MESSAGE, 3, status | 121 << 8))
                ++posted;
            if (instrument->PostToOutput(TM_OUT_SHORT_MESSAGE, 3, status | 120 << 8))
                ++posted;
        }
    }
    return posted;
}

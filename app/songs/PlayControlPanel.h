// The play-control panel apart from its window: the position it shows, which picture it draws, what
// a click on one of its eight areas asks of the transport, and its sound-off button.
#pragma once

class CInstrumentApplication;

// The areas of the panel's picture, in their order.
enum PLAY_PANEL_AREA {
    PANEL_AREA_STOP,
    PANEL_AREA_PLAY,
    PANEL_AREA_PAUSE,
    PANEL_AREA_FORWARD,
    PANEL_AREA_BACK,
    PANEL_AREA_TEMPO_UP,
    PANEL_AREA_TEMPO_DOWN,
    PANEL_AREA_SOUND_OFF,
    PANEL_AREAS
};

// The panel's pictures.
enum PLAY_PANEL_PICTURE { PANEL_PICTURE_IDLE, PANEL_PICTURE_PLAYING, PANEL_PICTURE_RECORDING };

// The sender mark of the panel's transport commands.
constexpr int PLAY_PANEL_SENDER = 0x30000;

struct PLAY_PANEL_POSITION {
    int Bar = 0;
    int Beat = 0;
    int Tick = 0;
};
// The bar and beat (from 1) and tick of a position above 0; all 0 for 0 and below (the count-in)
// and without a resolution or numerator.
PLAY_PANEL_POSITION PlayPanelPosition(int position, int resolution, int numerator);

// The picture for the playback thread's state: idle without a thread, before the areas are known
// or while it neither prepares nor plays; else recording while the capture records a track.
int PlayPanelPicture(bool threadBound, bool areasComputed, int playState, int captureKind);

// What a click on an area does: a transport command with its value (command 0: none), or the
// sound-off of every instrument.
struct PLAY_PANEL_CLICK {
    int Command = 0;
    int Value = 0;
    bool SoundOff = false;
};
PLAY_PANEL_CLICK PlayPanelClick(int area, int playState);

// Control change 121 then 120 (value 0) on every channel of every instrument with an output
// thread. The number of messages posted.
int PlayPanelSoundOff(CInstrumentApplication* app);

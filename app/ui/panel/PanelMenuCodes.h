// The menu codes of the panel's value displays (CPanelDisplay::SetMenuCode) and the ids of the
// context menus they open (PanelBuildMenu). A display with code 0 opens no menu; the view's menu
// dispatch (CMiruvoViewMenus.cpp) decides for each code which menu it opens and what a chosen item
// does.
#pragma once

// ---- Menu codes ------------------------------------------------------------------------------------
constexpr int PANEL_MENU_CODE_NONE = 0;
// Channels and parts.
constexpr int PANEL_MENU_CODE_CHANNEL = 1;             // a part's receive channel, or an effect's control channel
constexpr int PANEL_MENU_CODE_PART = 2;                // the part the page shows
// Equalizer of a part.
constexpr int PANEL_MENU_CODE_EQ_SWITCH = 3;
constexpr int PANEL_MENU_CODE_MODULE_EQ_LOW_FREQ = 4;  // the sound module's choices
constexpr int PANEL_MENU_CODE_EQ_LOW_FREQ = 5;
constexpr int PANEL_MENU_CODE_EQ_MID_FREQ = 6;
constexpr int PANEL_MENU_CODE_MODULE_EQ_HIGH_FREQ = 7;  // the sound module's choices
constexpr int PANEL_MENU_CODE_EQ_HIGH_FREQ = 8;
constexpr int PANEL_MENU_CODE_EQ_MID_Q = 9;
// Outputs and effects of a part.
constexpr int PANEL_MENU_CODE_OUTPUT_PORT = 10;        // ports A to D, 1 to 8
constexpr int PANEL_MENU_CODE_PART_OUTPUT = 11;        // MFX or a dry output
constexpr int PANEL_MENU_CODE_CHORUS_OUTPUT = 12;      // of the tone parts' chorus
constexpr int PANEL_MENU_CODE_MFX_ASSIGNMENT = 13;
constexpr int PANEL_MENU_CODE_MFX_1_TYPE = 14;
constexpr int PANEL_MENU_CODE_MFX_2_TYPE = 15;
constexpr int PANEL_MENU_CODE_MFX_A_TYPE = 16;
constexpr int PANEL_MENU_CODE_MFX_B_TYPE = 17;
constexpr int PANEL_MENU_CODE_MFX_C_TYPE = 18;
constexpr int PANEL_MENU_CODE_TONE_REVERB_TYPE = 19;
constexpr int PANEL_MENU_CODE_TONE_CHORUS_TYPE = 20;
constexpr int PANEL_MENU_CODE_SONG_REVERB_TYPE = 21;
constexpr int PANEL_MENU_CODE_SONG_CHORUS_TYPE = 22;
// Controls of a part.
constexpr int PANEL_MENU_CODE_AFTERTOUCH = 23;
constexpr int PANEL_MENU_CODE_MONO_POLY = 24;
constexpr int PANEL_MENU_CODE_MODULE_OCTAVE_SHIFT = 25;  // -3 to +3
constexpr int PANEL_MENU_CODE_OCTAVE_SHIFT = 26;         // -4 to +4
constexpr int PANEL_MENU_CODE_C1_CONTROLLER = 27;
// The arranger's style control and performances.
constexpr int PANEL_MENU_CODE_ARRANGER_MODE = 28;
constexpr int PANEL_MENU_CODE_STYLE_PART = 29;
constexpr int PANEL_MENU_CODE_STYLE_SECOND_CHANNEL = 30;
constexpr int PANEL_MENU_CODE_STYLE_CHANNEL = 31;
constexpr int PANEL_MENU_CODE_ARRANGER_CHANNEL = 32;     // a channel the arranger keeps no member for
constexpr int PANEL_MENU_CODE_TRANSPOSE_MODE = 33;
constexpr int PANEL_MENU_CODE_HARMONY_TYPE = 34;
constexpr int PANEL_MENU_CODE_PERFORMANCE_CHANNEL = 35;
constexpr int PANEL_MENU_CODE_PERFORMANCE_LIST_CHANNEL = 36;
// More of a part.
constexpr int PANEL_MENU_CODE_CONTROLLER_MODE = 37;
constexpr int PANEL_MENU_CODE_FAVORITE_RANK = 38;        // of the part's sound
constexpr int PANEL_MENU_CODE_HOLD_PEDAL = 39;
constexpr int PANEL_MENU_CODE_MONO_OFF_ON_TONE = 40;
constexpr int PANEL_MENU_CODE_BENDER_RANGE = 41;
// The arranger's set-up.
constexpr int PANEL_MENU_CODE_MIDI_SET = 42;
constexpr int PANEL_MENU_CODE_EFFECT_CONTROL_SOURCE = 43;  // of the effect block the display names
constexpr int PANEL_MENU_CODE_SYSTEM_CONTROLLER = 44;
constexpr int PANEL_MENU_CODE_TONE_CONTROLLER = 45;
constexpr int PANEL_MENU_CODE_TONE_CONTROL_MODE = 46;
constexpr int PANEL_MENU_CODE_MONO_POLY_TONE = 49;
constexpr int PANEL_MENU_CODE_LEGATO = 50;
constexpr int PANEL_MENU_CODE_VOICE_RESERVE = 51;
constexpr int PANEL_MENU_CODE_EFFECT_CONTROL_SLOT = 52;    // of the effect block the display names
// The arranger's mastering.
constexpr int PANEL_MENU_CODE_COMPRESSOR_PRESET = 55;
constexpr int PANEL_MENU_CODE_OPEN_MAIN_PAGE = 56;         // no menu: opens the part's Main page
constexpr int PANEL_MENU_CODE_EQUALIZER_PRESET = 57;
constexpr int PANEL_MENU_CODE_MASTER_EQ_LOW_FREQ = 60;
constexpr int PANEL_MENU_CODE_MASTER_EQ_MID_FREQ = 61;
constexpr int PANEL_MENU_CODE_MASTER_EQ_HIGH_FREQ = 62;
constexpr int PANEL_MENU_CODE_MASTER_EQ_MID_Q = 63;
constexpr int PANEL_MENU_CODE_MASTER_EQ_HIGH_BAND = 64;
constexpr int PANEL_MENU_CODE_MASTER_EQ_LOW_BAND = 65;

// ---- Menu ids ----------------------------------------------------------------------------------------
constexpr int PANEL_MENU_CHANNELS = 524;              // 01 to 16
constexpr int PANEL_MENU_EQ_LOW_FREQ = 525;
constexpr int PANEL_MENU_MODULE_EQ_LOW_FREQ = 526;
constexpr int PANEL_MENU_EQ_MID_FREQ = 527;
constexpr int PANEL_MENU_EQ_HIGH_FREQ = 528;
constexpr int PANEL_MENU_MODULE_EQ_HIGH_FREQ = 529;
constexpr int PANEL_MENU_EQ_MID_Q = 530;
constexpr int PANEL_MENU_OUTPUT_PORTS = 531;
constexpr int PANEL_MENU_MONO_POLY_TONE = 532;
constexpr int PANEL_MENU_LEGATO = 533;
constexpr int PANEL_MENU_VOICE_RESERVE = 552;         // 0 to 64
constexpr int PANEL_MENU_TONE_REVERB_TYPES = 561;     // the arranger's names
constexpr int PANEL_MENU_SONG_MFX_3 = 563;            // direct output or MFX A, B, C
constexpr int PANEL_MENU_MFX_TYPES = 565;             // the arranger's names by group
constexpr int PANEL_MENU_TONE_CHORUS_TYPES = 567;
constexpr int PANEL_MENU_TONE_MFX_1 = 570;            // direct output or MFX 1
constexpr int PANEL_MENU_SONG_MFX_2 = 571;            // direct output or MFX A, B
constexpr int PANEL_MENU_TONE_MFX_2 = 572;            // direct output or MFX 1, 2
constexpr int PANEL_MENU_SONG_REVERB_TYPES = 575;
constexpr int PANEL_MENU_SONG_CHORUS_TYPES = 576;
constexpr int PANEL_MENU_AFTERTOUCH = 590;
constexpr int PANEL_MENU_HOLD_PEDAL = 591;
constexpr int PANEL_MENU_MONO_POLY = 592;
constexpr int PANEL_MENU_OCTAVE_SHIFT = 593;          // -4 to +4
constexpr int PANEL_MENU_CONTROLLER_NUMBERS = 594;    // 0 to 95
constexpr int PANEL_MENU_ARRANGER_MODES = 595;
constexpr int PANEL_MENU_STYLE_PARTS = 596;
constexpr int PANEL_MENU_HARMONY_TYPES = 598;
constexpr int PANEL_MENU_TRANSPOSE_MODES = 599;
constexpr int PANEL_MENU_STYLE_EDITOR_PARTS = 628;    // tone and style parts
constexpr int PANEL_MENU_SONG_MODE_PARTS = 629;       // tone parts and song parts 1 to 16
constexpr int PANEL_MENU_STYLE_MODE_PARTS = 632;      // tone, style and free song parts
constexpr int PANEL_MENU_CONTROLLER_MODES = 633;
constexpr int PANEL_MENU_FAVORITE_RANKS = 640;
constexpr int PANEL_MENU_MODULE_OCTAVE_SHIFT = 642;   // -3 to +3
constexpr int PANEL_MENU_BENDER_RANGE = 643;
constexpr int PANEL_MENU_MONO_OFF_ON_TONE = 644;
constexpr int PANEL_MENU_MIDI_SETS = 760;
constexpr int PANEL_MENU_EFFECT_CONTROLLERS = 763;    // controllers with the system controls
constexpr int PANEL_MENU_CONTROL_SLOTS = 764;         // the MFX type's control slots
constexpr int PANEL_MENU_SYSTEM_CONTROLLERS = 765;    // controllers without the system controls
constexpr int PANEL_MENU_EQ_SWITCH = 775;
constexpr int PANEL_MENU_CHORUS_OUTPUTS = 776;
constexpr int PANEL_MENU_PART_OUTPUTS = 777;
constexpr int PANEL_MENU_COMPRESSOR_PRESETS = 803;
constexpr int PANEL_MENU_EQUALIZER_PRESETS = 804;
constexpr int PANEL_MENU_MASTER_EQ_LOW_FREQ = 805;
constexpr int PANEL_MENU_MASTER_EQ_HIGH_FREQ = 806;
constexpr int PANEL_MENU_MASTER_EQ_HIGH_BAND = 807;
constexpr int PANEL_MENU_MASTER_EQ_LOW_BAND = 808;
constexpr int PANEL_MENU_TONE_CONTROLLERS = 810;      // controllers with the system controls
constexpr int PANEL_MENU_TONE_CONTROL_MODES = 811;

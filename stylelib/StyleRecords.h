// The records that a style holds besides its patterns: the grid slot and the make-up settings of
// the style parts (sounds, drum kits, selected drum keys) with their equalizer blocks.
#pragma once

#include "stylelib/ZorvanApi.h"

class CSongMIDI;

// One slot of the grid: the slot's song (owned by the style) or null.
struct STYLE_SONG {
    CSongMIDI* song;
};

constexpr int MAKEUP_EQ_BYTES = 8;
constexpr int MAKEUP_TONE_BYTES = 49;
constexpr int MAKEUP_KIT_BYTES = 25;
constexpr int MAKEUP_KIT_TAIL_BYTES = 14;
constexpr int MAKEUP_KEY_BYTES = 23;
constexpr int MAKEUP_KIT_KEYS = 128;

// One sound of a melodic part.
struct MAKEUP_TONE_TYPE {
    int reserved;  // -1
    unsigned char bankMSB;
    unsigned char bankLSB;
    unsigned char program;
    // On/off, low frequency, low gain, mid frequency, mid gain, mid Q, high frequency, high gain.
    unsigned char equalizer[MAKEUP_EQ_BYTES];
    unsigned char tone[MAKEUP_TONE_BYTES];  // as read
};

// One selected drum key: a key whose entry in the kit's key table starts with a non-zero byte.
struct MAKEUP_KEY_TYPE {
    unsigned char key;
    unsigned char equalizer[MAKEUP_EQ_BYTES];
    unsigned char block[MAKEUP_KEY_BYTES];  // key id, mute (127 muted), volume, pan, reverb, pitch...
};

// One drum kit.
struct MAKEUP_KIT_TYPE {
    unsigned char bankMSB;
    unsigned char bankLSB;
    unsigned char program;
    unsigned char keys[MAKEUP_KIT_KEYS][4];  // as read, key 0 first
    int keyCount;
    MAKEUP_KEY_TYPE* keyRecords;  // owned, keyCount records
    unsigned char equalizer[MAKEUP_EQ_BYTES];
    int keyBytes;  // keyCount x 23
    unsigned char kit[MAKEUP_KIT_BYTES];  // as read
    unsigned char tail[MAKEUP_KIT_TAIL_BYTES];  // as read
};

// The make-up settings of one style part: sounds of a melodic part, or the kits of the drums.
struct MAKEUP_PART_TYPE {
    int byteCount;  // bytes of this part's make-up data in the file
    int toneCount;
    MAKEUP_TONE_TYPE* tones;  // owned
    int kitCount;
    MAKEUP_KIT_TYPE* kits;  // owned
};

// The texts of part and effect parameter values as the panels, panes, reports, the MFX editor and
// the look-up-table dialogs show them, display type by display type. Decimal texts use '.'
// whatever the locale; the degree sign is byte 0xB0 of the 8-bit code page.
#pragma once

#include <functional>

#include "app/shared/InstrumentIds.h"
#include "platform/base/CString.h"

class CInstrument;

// What the part-parameter texts read of the instrument they are made for. Members left empty
// are answered as "none" (no sound, no MFX type name, no text of the model's own).
struct PARAMETER_TEXT_SOURCE {
    // The instrument's type id: 0 the sound module, 1 to 3 the QL arrangers.
    int TypeId = INSTRUMENT_NONE;
    // The name of the instrument's sound for a packed patch key, not exact (types 48 and 49).
    std::function<bool(int patchKey, CString* name)> FindSoundName;
    // The name of MFX type number type in the arranger's MFX type table of a group (type 65).
    std::function<bool(int group, int type, CString* name)> MfxTypeName;
    // The arranger's own display types (its FormatParameterValue), asked for an arranger.
    std::function<bool(int type, int v, int d, CString* text)> ArrangerFormat;
    // The sound module's own display types (SoundModuleFormatValue), asked for the sound module.
    std::function<bool(int type, int v, int d, CString* text)> SoundModuleFormat;
};

// The text of value v of a part parameter of display type type. d = -1 appends units (" Hz",
// " dB") where the type has them; for types 46 and 58 it is a key number to mark. b only matters
// for type 51. Types that are not the common ones go to the arranger's or the sound module's
// formatter, and without a text from them the text is "%03d" of v. True when a text was made
// (a value beyond a type's list leaves the text empty).
bool FormatParameterValue(const PARAMETER_TEXT_SOURCE& instrument, int type, int v, int d, CString* text, int b = 0);

// The same for an instrument object: its type id, its sound look-up (CInstrument::FindSound, not
// exact) and, for an arranger, its MFX type names and formatter, for the sound module
// SoundModuleFormatValue. Defined with the instrument object.
bool FormatParameterValue(const CInstrument* instrument, int type, int v, int d, CString* text, int b = 0);

// The text of value v of an effect (MFX, chorus, reverb) parameter of display type type: "%d"
// of v unless the type names it. Written to *text when given.
CString FormatEffectValue(int type, int v, CString* text = nullptr);

// The values an effect parameter of display type type takes: 0 to the last named value of an
// enumerated type (0 to 50), the range a ranged type names, else 0 to 127.
void EffectValueRange(int type, int* minimum, int* maximum);

// The sound module's own model code that the generic instrument code calls (instrument 0). The
// sound filter and the value texts are in place; the sound-module page fills in the rest, which
// until then does nothing and says so by its results.
#pragma once

#include "platform/base/CString.h"

class CInstrumentApplication;
class CInstrumentPart;
class CWorkspaceSettings;
struct PANEL_PAGE_TYPE;
struct PARAMETER_MESSAGE_TYPE;
struct SOUND_TYPE;

// Sets up the application's sound-module instrument (names, sound list, parts, tables); 0 success.
int SoundModuleInitInstrument(CInstrumentApplication* app);
// Sets up one part of the module.
void SoundModuleInitPart(CInstrumentPart* part, int number, CInstrumentApplication* app);
// Whether the module offers the sound to the part: its bank filter (by the board byte) and its
// category filter (related categories folded together) may hide it.
bool SoundModuleIsParameterAvailable(const SOUND_TYPE* sound, const CInstrumentPart* part);
// True when it made a text for one of the module's own display types (16, 18, 38, 56); unit
// appends " Hz" to the filter frequencies.
bool SoundModuleFormatValue(int type, int value, bool unit, CString* text);
// The module's label of a part.
void SoundModuleGetPartName(int labelKind, CString* text, bool shortForm, int number, int subPart,
                            const CWorkspaceSettings* settings);
// Whether the module has a page for the current operation mode.
bool SoundModuleCheckModePage(const PANEL_PAGE_TYPE* page);
// Builds and sends a parameter message of the module that the generic builder does not build.
void SoundModuleSendParameter(CInstrumentPart* part, int subPart, int entry, int value,
                              PARAMETER_MESSAGE_TYPE* message);
// Sets the module's changed flag.
void SoundModuleMarkChanged();
bool SoundModuleIsChanged();
// The module's configuration send: it sends nothing and returns 0.
int ReturnFalse();

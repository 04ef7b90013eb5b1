// The value texts of an instrument object: what the common formatter reads of it.
#include "app/instruments/CArrangerModel.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/ParameterValueText.h"
#include "app/instruments/SoundModule.h"
#include "app/instruments/SoundRecord.h"

bool FormatParameterValue(const CInstrument* instrument, int type, int v, int d, CString* text, int b)
{
    PARAMETER_TEXT_SOURCE source;
    if (instrument) {
        // FindSound does not change the instrument; it is not const only for the pointer it returns.
        CInstrument* sounds = const_cast<CInstrument*>(instrument);
        source.TypeId = instrument->m_TypeId;
        source.FindSoundName = [sounds](int key, CString* name) {
            SOUND_TYPE* sound = sounds->FindSoundByKey(key, false);
            if (!sound)
                return false;
            RecordGetName(sound, name);
            return true;
        };
        if (CArrangerModel* arranger = sounds->ArrangerModel()) {
            // One MFX table serves every group; the type of number n is type index n.
            source.MfxTypeName = [arranger](int, int type, CString* name) {
                CString found = arranger->GetMfxTypeName(type);
                if (found.IsEmpty())
                    return false;
                *name = found;
                return true;
            };
            source.ArrangerFormat = [arranger](int type, int v, int d, CString* out) {
                return arranger->FormatParameterValue(type, v, d, out);
            };
        }
        if (instrument->m_TypeId == INSTRUMENT_SOUND_MODULE)
            source.SoundModuleFormat = [](int type, int value, int unit, CString* out) {
                return SoundModuleFormatValue(type, value, unit == -1, out);
            };
    }
    return FormatParameterValue(source, type, v, d, text, b);
}

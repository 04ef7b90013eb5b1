// CInstrument: the patch-name script of the sound list for an outside sequencer.
#include <string>

#include "app/instruments/CInstrument.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace {

// Writes the sounds of an instrument as a patch-name script, one text line per sound with its
// program, bank numbers and name. The text is built whole in memory and goes to the file only at
// the end. The sound list is walked once for each program number, so the lines come out in program
// order whatever the order of the list. Bank 111/4 marks a drum kit, which is kept out of the
// tones and listed in a part of its own.
bool IsDrumKit(const SOUND_TYPE* sound)
{
    return sound->Patch.BankMSB == 111 && sound->Patch.BankLSB == 4;
}

void AppendPatchLine(std::string* text, const SOUND_TYPE* sound)
{
    CString line;
    // Numbers are padded to three places: program 5 in bank 0/0 gives "[p2,   5,   0,   0]".
    line.Format("\n[p2, %3d, %3d, %3d] %s", sound->Patch.Program, sound->Patch.BankMSB, sound->Patch.BankLSB,
                sound->Name);
    *text += line.Str();
}

} // namespace

bool CInstrument::WriteCubasePatchScript(const char* path, CInstrument* reference)
{
    if (!path)
        return false;
    std::string text;
    CString line;
    text += "[cubase parse file]\n[parser version 0001]\n[comment]Cubase Patchname Scriptfile\n"
            "[creators first name] MIRUVO\n[creators last name] VEXA\n";
    line.Format("[device manufacturer] %s\n[device name] %s\n[script name] %s\n", m_MakerName.GetString(),
                m_ModelName.GetString(), m_ModelName.GetString());
    text += line.Str();
    text += "[script version] version 1.0\n\n[define patchnames]\n";

    text += "\n[mode] Tones\n\n";
    for (int program = 0; program < 128; ++program) {
        const SOUND_TYPE* group = reference ? reference->GetSound(program) : nullptr;
        // The group name comes from the reference's sound at this program; without one it stays
        // empty.
        line.Format("\n\n[g1] %s", group ? group->Name : "");
        text += line.Str();
        for (int k = 0; k < m_SoundCount; ++k) {
            const SOUND_TYPE* sound = m_Sounds[k];
            if (sound->Patch.Program == program && !IsDrumKit(sound))
                AppendPatchLine(&text, sound);
        }
    }

    text += "\n[mode] Drum Kits\n\n[g1] Drum Kits\n";
    for (int program = 0; program < 128; ++program) {
        for (int k = 0; k < m_SoundCount; ++k) {
            const SOUND_TYPE* sound = m_Sounds[k];
            if (sound->Patch.Program == program && IsDrumKit(sound))
                AppendPatchLine(&text, sound);
        }
    }
    text += "\n[end]\n";

    AtomicFile file;
    if (!file.Open(path)) {
        LogWrite(LogCategory::Files, "Patch-name script \"%s\" cannot be created", path);
        return false;
    }
    // A short write counts as a failure, and Commit is then not reached.
    if (std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size() || !file.Commit()) {
        LogWrite(LogCategory::Files, "Patch-name script \"%s\" not written", path);
        return false;
    }
    return true;
}

// A song made for General MIDI with drums on channel 10, loaded in the running program for its
// target instrument, and what of it reaches that instrument: the tests of the drum channel of GM
// and GM2 files on the simulated arranger and sound module.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QThread>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/shared/CommandIds.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CPlayThread.h"
#include "app/ui/dialogs/DialogIds.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/ViewIds.h"
#include "platform/base/Clock.h"
#include "platform/ui/ModalScript.h"
#include "suite/CSongMIDI.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CInstrumentPeer.h"

// The rows of the original-instrument dialog: the file was made for GM, or for GM2; or the row the
// dialog offers, left as it is.
constexpr int kOriginalRowGm = 0;
constexpr int kOriginalRowGm2 = 1;
constexpr int kOriginalRowOffered = -1;
constexpr int kGmDrumChannel = 9;  // MIDI channel 10

// A GM file of the channel and program pairs: the program change and four notes (or as many as
// asked), a quarter apart (or spacing ticks; 120 per quarter or the resolution given, 120 quarters
// a minute or the tempo events given: tick and microseconds per quarter), track k on channel k,
// written as the file of that name. The path.
inline std::string WriteGmVoices(VexaWorld& vexa, const std::vector<std::pair<int, int>>& voices, const char* name,
                                 int notes = 4, int spacing = 120, int resolution = 120,
                                 const std::vector<std::pair<int, int>>& tempos = {})
{
    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, resolution, 120);
    for (const auto& [tick, microseconds] : tempos) {
        CEventMIDI tempo;
        tempo.m_Ticks = tick;
        tempo.m_Status = 0xFF;
        tempo.m_Data2 = 0x51;
        tempo.DataAllocate(3);
        for (int i = 0; i < 3; ++i)
            tempo.SetDataExtended(static_cast<unsigned char>(microseconds >> (16 - 8 * i)), i);
        file.m_MasterTrack.m_EventList.AddTail(tempo);
    }
    for (const auto& [channel, programNumber] : voices) {
        CList<CEventMIDI>& events = file.m_Tracks[channel].m_EventList;
        CEventMIDI program;
        program.m_Status = static_cast<unsigned char>(0xC0 | channel);
        program.m_Data1 = static_cast<unsigned char>(programNumber);
        events.AddTail(program);
        for (int k = 0; k < notes; ++k) {
            CEventMIDI on;
            on.m_Ticks = spacing * k + 10;
            on.m_Status = static_cast<unsigned char>(0x90 | channel);
            on.m_Data1 = static_cast<unsigned char>(channel == kGmDrumChannel ? 36 : 60);
            on.m_Data2 = 100;
            events.AddTail(on);
            CEventMIDI off = on;
            off.m_Ticks += 60;
            off.m_Status = static_cast<unsigned char>(0x80 | channel);
            off.m_Data2 = 0;
            events.AddTail(off);
        }
    }
    const std::string base = vexa.World().File(name);
    CString path = base.c_str();
    EXPECT_EQ(0, file.Write(&path, 1, false));
    return base + ".mid";
}

// A GM file: program 0 and notes on each channel, track k on channel k; by default channel 1 (a
// piano) and channel 10 (drums). The path.
inline std::string WriteGmSong(VexaWorld& vexa, std::initializer_list<int> channels = {0, kGmDrumChannel})
{
    std::vector<std::pair<int, int>> voices;
    for (int channel : channels)
        voices.emplace_back(channel, 0);
    return WriteGmVoices(vexa, voices, "General");
}

// A GM file of eight tracks with program changes, drums on channel 10. The path.
inline std::string WriteEightTrackGmSong(VexaWorld& vexa)
{
    return WriteGmVoices(vexa, {{0, 0}, {1, 24}, {2, 32}, {3, 40}, {4, 48}, {5, 56}, {6, 64}, {kGmDrumChannel, 0}},
                         "Eight");
}

// The note-ons per channel that reached a peer since the trace position given.
inline std::map<int, int> NoteOnsReceived(const CInstrumentPeer& peer, size_t from = 0)
{
    std::map<int, int> count;
    const std::vector<std::vector<BYTE>> received = peer.Received();
    for (size_t i = from; i < received.size(); ++i) {
        const std::vector<BYTE>& m = received[i];
        if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0)
            ++count[m[0] & 0x0F];
    }
    return count;
}

// Loads the song, made for the original instrument of this row of the dialog (or of the row it
// offers).
inline void LoadGmSong(VexaWorld& vexa, CEditorPlayer& player, const std::string& path, int originalRow)
{
    vexa.World().Modals().Push([originalRow](QDialog* window) {
        if (originalRow != kOriginalRowOffered)
            qobject_cast<QComboBox*>(FindDlgItem(window, IDC_ORIGINAL_COMBO))->setCurrentIndex(originalRow);
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(0, player.CreateSong(path.c_str()));
}

// The sounds the instrument received for a part, in order: the patch (bank MSB, bank LSB, program)
// of each sound data set the input thread sends for a part, in the form of the arranger
// (F0 41 10 42 12 <part> <LSB> <MSB> <program> cs F7) or of the sound module (its own data set
// F0 41 10 00 00 64 12 18 00 <20 + part> 06 <MSB> <LSB> <program> cs F7).
inline std::vector<std::vector<int>> PartSoundsSent(const std::vector<std::vector<BYTE>>& received, int part)
{
    std::vector<std::vector<int>> sounds;
    for (const std::vector<BYTE>& m : received) {
        if (m.size() == 11 && m[0] == 0xF0 && m[1] == 0x41 && m[3] == 0x42 && m[4] == 0x12 && m[5] == part)
            sounds.push_back({m[7], m[6], m[8]});
        const std::vector<BYTE> module = {0xF0, 0x41, m.size() > 2 ? m[2] : BYTE{0}, 0x00, 0x00, 0x64, 0x12, 0x18, 0x00,
                                          static_cast<BYTE>(0x20 + part), 0x06};
        if (m.size() == 16 && std::equal(module.begin(), module.end(), m.begin()))
            sounds.push_back({m[11], m[12], m[13]});
    }
    return sounds;
}

// Whether the patch is exactly that of one of the instrument's drum sets.
inline bool IsDrumSetOf(CInstrument* instrument, const std::vector<int>& patch)
{
    const int index = instrument->FindSoundIndexByKey(patch[2] | patch[0] << 8 | patch[1] << 16);
    const SOUND_TYPE* sound = instrument->GetSound(index);
    return sound && index >= instrument->m_MelodicCount && sound->Patch.BankMSB == patch[0] &&
           sound->Patch.BankLSB == patch[1] && sound->Patch.Program == patch[2];
}

// The patch (bank MSB, bank LSB, program) of a packed sound key.
inline std::vector<int> PatchOfKey(int key)
{
    return {key >> 8 & 0xFF, key >> 16 & 0xFF, key & 0xFF};
}

// A GM and a GM2 file played on the instrument, the song's target: loading it sends each track's
// part the sound suggested for it (a drum set of the instrument for channel 10), accepting all
// suggestions makes them the parts' sounds, and playing sends no other sound to those parts.
inline void CheckGmSongSounds(VexaWorld& vexa, CVexaApp& app, CInstrument* instrument, CInstrumentPeer& peer,
                              const std::function<void()>& settle)
{
    CEditorPlayer& player = app.m_App.m_EditorPlayer;
    const std::string path = WriteGmSong(vexa);
    auto flush = [&] {
        settle();
        ASSERT_TRUE(OutputSent(instrument->GetOutputThread()));
        settle();
    };
    for (int row : {kOriginalRowGm, kOriginalRowGm2}) {
        SCOPED_TRACE(row == kOriginalRowGm ? "GM file" : "GM2 file");
        peer.ClearTrace();
        LoadGmSong(vexa, player, path, row);
        flush();
        CEditorSong* song = player.GetSong();
        ASSERT_NE(song, nullptr);
        std::vector<CSubstitute> tracks;
        for (const CSubstitute& s : song->m_Substitutes)
            if (s.m_Track >= 0)
                tracks.push_back(s);
        ASSERT_EQ(tracks.size(), 2u);
        for (const CSubstitute& s : tracks) {
            SCOPED_TRACE("channel " + std::to_string(s.m_OriginalChannel + 1));
            const std::vector<int> suggested = PatchOfKey(s.m_SuggestedSound);
            EXPECT_EQ(IsDrumSetOf(instrument, suggested), s.m_OriginalChannel == kGmDrumChannel);
            EXPECT_EQ(PartSoundsSent(peer.Received(), s.m_PartIndex), std::vector<std::vector<int>>{suggested})
                << ::testing::PrintToString(peer.Received());
        }

        app.GetMainFrame()->OnCmdMsg(ID_ASSIGN_ALL_SUGGESTED);
        flush();
        for (const CSubstitute& s : tracks) {
            SCOPED_TRACE("channel " + std::to_string(s.m_OriginalChannel + 1));
            int program = -1, msb = -1, lsb = -1;
            instrument->m_Parts[s.m_PartIndex]->GetDefinedPatch(s.m_SubPart, &program, &msb, &lsb);
            EXPECT_EQ((std::vector<int>{msb, lsb, program}), PatchOfKey(s.m_SuggestedSound));
        }

        // Played until the first drum note has gone out.
        peer.ClearTrace();
        app.GetMainFrame()->GetTrackView()->OnCmdMsg(ID_PLAY_SONG);
        const DWORD deadline = timeGetTime() + 15000;
        auto drumNote = [&] {
            for (const std::vector<BYTE>& m : peer.Received())
                if (m.size() == 3 && m[0] == (0x90 | kGmDrumChannel) && m[2] > 0)
                    return true;
            return false;
        };
        while (!drumNote() && timeGetTime() < deadline) {
            settle();
            QThread::msleep(1);
        }
        EXPECT_TRUE(drumNote());
        player.OnPlayCommand(PLAY_COMMAND_STOP, -1, 0x30000);
        while (player.GetPlayThread() && player.GetPlayThread()->GetPlayState() != PLAY_STATE_IDLE &&
               timeGetTime() < deadline) {
            settle();
            QThread::msleep(1);
        }
        flush();
        for (const CSubstitute& s : tracks)
            for (const std::vector<int>& sent : PartSoundsSent(peer.Received(), s.m_PartIndex))
                EXPECT_EQ(sent, PatchOfKey(s.m_SuggestedSound)) << "channel " << s.m_OriginalChannel + 1;
    }
}

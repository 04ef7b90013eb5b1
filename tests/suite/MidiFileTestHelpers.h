// Building Standard MIDI Files byte by byte, and reading and writing them through a song.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "SuiteTestHelpers.h"
#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"

using Bytes = std::vector<unsigned char>;

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

inline Bytes Be32(unsigned value)
{
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

inline Bytes Header(int format, int tracks, int division)
{
    return Cat({Text("MThd"), Be32(6),
                {static_cast<unsigned char>(format >> 8), static_cast<unsigned char>(format),
                 static_cast<unsigned char>(tracks >> 8), static_cast<unsigned char>(tracks),
                 static_cast<unsigned char>(division >> 8), static_cast<unsigned char>(division)}});
}

// A chunk with the given identifier; its length is the body's unless given.
inline Bytes Chunk(const char* id, const Bytes& body, long length = -1)
{
    return Cat({Text(id), Be32(length < 0 ? static_cast<unsigned>(body.size()) : static_cast<unsigned>(length)), body});
}

// A track chunk of the events and End of Track.
inline Bytes Track(const Bytes& events)
{
    return Chunk("MTrk", Cat({events, {0x00, 0xFF, 0x2F, 0x00}}));
}

// Time Signature 4/4 and Tempo 120 at tick 0.
inline Bytes Meter()
{
    return {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
}

inline void SaveBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes LoadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string LoadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Texts of the boxes shown.
inline std::vector<std::string> Texts(const ScriptedMessageBoxes& boxes)
{
    std::vector<std::string> out;
    for (const MessageBoxRequest& r : boxes.Shown())
        out.push_back(r.text);
    return out;
}

inline bool AnyContains(const std::vector<std::string>& texts, const std::string& part)
{
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos)
            return true;
    return false;
}

// The parts stand in the text in this order.
template <class Parts>
void ExpectInOrder(const std::string& text, const Parts& parts)
{
    size_t at = 0;
    for (const std::string& part : parts) {
        size_t found = text.find(part, at);
        EXPECT_NE(found, std::string::npos) << "missing in order: " << part << "\ntext:\n" << text;
        if (found != std::string::npos)
            at = found + part.size();
    }
}

// Every event of a track as one comparable line.
inline std::vector<std::string> Describe(const CTrackMIDI& track)
{
    std::vector<std::string> out;
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        char line[64];
        std::snprintf(line, sizeof line, "%d:%02X %02X %02X", e.m_Ticks, e.m_Status, e.m_Data1, e.m_Data2);
        std::string s = line;
        for (unsigned char b : Extended(e)) {
            std::snprintf(line, sizeof line, " %02X", b);
            s += line;
        }
        out.push_back(s);
    }
    return out;
}

// A song file in a fresh folder: "<folder>/song.mid" and its base path.
class SongFile {
public:
    explicit SongFile(const Bytes& bytes, const char* extension = "mid")
    {
        m_Base = m_Folder.Path() + "/song";
        SaveBytes(m_Base + "." + extension, bytes);
    }
    SongFile() { m_Base = m_Folder.Path() + "/song"; }
    CString Base() const { return CString(m_Base); }
    const std::string& BasePath() const { return m_Base; }
    const std::string& Folder() const { return m_Folder.Path(); }

    int Read(CSongMIDI& song, int mode = 0, bool log = false, long offset = 0, int progressFactor = 1)
    {
        CString base = Base();
        return song.Read(&base, mode, offset, log, progressFactor);
    }
    int Write(CSongMIDI& song, int mode, bool log = false)
    {
        CString base = Base();
        return song.Write(&base, mode, log);
    }

private:
    TempFolder m_Folder;
    std::string m_Base;
};

// The song's master track written as format 0 and read back into the master track comes back
// event by event.
inline void ExpectMasterTrackRoundTrip(CSongMIDI& song)
{
    SongFile copy;
    ASSERT_EQ(copy.Write(song, 0), SMF_WRITE_OK);
    CSongMIDI back;
    ASSERT_EQ(copy.Read(back, SMF_READ_ALL_TO_MASTER), SMF_READ_OK);
    EXPECT_EQ(Describe(back.m_MasterTrack), Describe(song.m_MasterTrack));
}

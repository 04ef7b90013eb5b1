// The test world of the instrument tests: a fake application, stand-in MIDI threads, scripted boxes
// and the log, and an arranger (a CInstrumentQL of the arranger's tests) made as the model set-up
// leaves it.
#pragma once

#include <gtest/gtest.h>

#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/app/instruments/StandInThreads.h"

class InstrumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LongMessageRingsReset();
        m_App.Install();
        m_Threads.inBehaviour->inputAck = &m_App.m_InputAck;
        m_App.m_MakeOutput = [this] { return m_Threads.MakeOutput(); };
        m_App.m_MakeInput = [this] { return m_Threads.MakeInput(); };
    }

    // The header bytes, parts and part tables of a QL-4m: 24 parts, song parts 0 to 15 receiving on
    // the channel of their number, tone parts 16 to 23 on channels 3, 5, 10 to 15; the threads
    // started and the parts linked to their tables.
    void MakeArranger(CInstrument& ql, int id = INSTRUMENT_QL_4M)
    {
        ql.m_TypeId = static_cast<std::int16_t>(id);
        ql.m_MakerName = "Zorvan";
        ql.m_ModelName = "QL-4m";
        ql.m_MakerId = 0x41;
        ql.m_DeviceId = 0x10;
        ql.m_ModelByte = 0x54;
        ASSERT_EQ(0, ql.AllocateParts(24, &m_App));
        ql.AssignRings();
        m_App.m_Arrangers[id] = &ql;
        m_App.m_Instruments[id] = &ql;
        StartThreads(ql);
        for (int i = 0; i < 24; ++i) {
            CInstrumentPart* part = ql.m_Parts[i];
            part->m_Kind = i < 16 ? PART_KIND_SONG : PART_KIND_TONE;
            PartLutInitDefaults(part->GetPartLut(), 0, 0, part, false, true, &m_App);
            part->SetEnabled(true);
        }
    }

    // Stand-in threads for the instrument (enabled in the settings), its parts linked to the input
    // thread's tables.
    void StartThreads(CInstrument& instrument)
    {
        if (INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(instrument.m_TypeId))
            record->m_Enabled = 1;
        instrument.StartMidiThreads(&m_App);
        instrument.BindPortThreads(&m_App);
    }

    CInputMIDI* Input(CInstrument& instrument) { return instrument.GetInputThread(); }

    FakeInstrumentApplication m_App;
    StandInPair m_Threads;
    ScriptedMessageBoxes m_Boxes;
    LogCapture m_Log;
};

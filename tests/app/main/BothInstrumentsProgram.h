// The program started with the simulated QL-4m arranger and the simulated Cantara-2 sound module
// (virtual back-end) both enabled: the fixture of the tests that play and move songs across the
// two instruments.
#pragma once

#include "tests/app/main/ArrangerProgram.h"
#include "tests/peers/CCantaraPeer.h"

class BothInstrumentsProgramTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }
    void Configure(CWorkspaceSettings& settings) override { VexaWorld::Enable(settings, 0, "Cantara-2"); }
    bool SendsConfigurationAtStart() const override { return false; }

    void SetUp() override
    {
        m_Cantara.OpenVirtual("Cantara-2");
        ArrangerProgramTest::SetUp();
    }
    void TearDown() override
    {
        ArrangerProgramTest::TearDown();
        m_Cantara.Close();
    }

    CInstrument& Module() { return m_App->m_App.m_SoundModule; }
    // The module's sends, as the arranger's Flush does for its own.
    void FlushModule()
    {
        Settle();
        if (COutputMIDI* output = Module().GetOutputThread())
            ASSERT_TRUE(OutputSent(output));
        Settle();
    }

    CCantaraPeer m_Cantara;
};

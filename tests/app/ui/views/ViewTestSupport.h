// The world of the pane tests: the fake application with the views' services, instruments with
// their real MIDI input and output threads (no ports), helpers that walk built rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/Instruments.h"
#include "app/ui/views/CViewTree.h"
#include "tests/app/ui/views/FakeViewApplication.h"
#include "tests/support/UiTestWorld.h"

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A QL arranger of the id with its parts, tables at their defaults and threads; in the list.
    void PrepareArranger(CInstrumentQL& arranger, int id);
    // The sound module (id 0) with sounds, sixteen parts and threads; in the list.
    void PrepareModule(CInstrument& module);
    // The part's table in the instrument's input thread.
    static PART_LUT* Lut(CInstrument& instrument, int part);
    // Gives the part sub-parts through its input thread (waits).
    static void MakeSubParts(CInstrument& instrument, int part, int count);
    void SetMode(int mode) { m_App.m_Settings.m_OperationMode.store(mode); }

    UiTestWorld m_World;
    FakeViewApplication m_App;
    std::vector<CInstrument*> m_Prepared;
};

// The first node with the text (all levels), or null.
const VIEW_NODE* FindNode(const VIEW_NODES& nodes, const std::string& text);
// The first node whose text starts with the prefix, or null.
const VIEW_NODE* FindNodePrefix(const VIEW_NODES& nodes, const std::string& prefix);
// The texts of the nodes' children.
std::vector<std::string> Texts(const VIEW_NODES& nodes);

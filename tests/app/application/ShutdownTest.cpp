// The shutdown sequence with the real MIDI threads: the questions asked once, a decline that does
// not keep the program, what the threads use freed only after they ended, the message thread
// waited for.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CMessageThread.h"
#include "app/instruments/COutputMIDI.h"
#include "tests/app/application/AppTestSupport.h"
#include "tests/peers/CCantaraPeer.h"

namespace {

// The program's input thread, telling when it is told to end.
class EndWatchingInput : public CInputMIDI {
public:
    std::function<void()> onEnd;

protected:
    void OnEnd(WPARAM wParam, LPARAM lParam)
    {
        if (onEnd)
            onEnd();
        CInputMIDI::OnTerminate(wParam, lParam);
    }
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(EndWatchingInput, CInputMIDI)
    ON_THREAD_MESSAGE(TM_IN_TERMINATE, OnEnd)
END_THREAD_MESSAGE_MAP()

class ShutdownTest : public AppTest {
protected:
    void SetUp() override
    {
        m_Module.OpenVirtual("Cantara-2");
        StoreSettings([](CWorkspaceSettings& settings) { Enable(settings, 0, "Cantara-2"); });
        m_App.makeInput = [this] {
            auto* thread = AfxBeginThread<EndWatchingInput>(THREAD_PRIORITY_NORMAL);
            if (thread)
                thread->onEnd = [this] {
                    // On the input thread, while the user-interface thread waits for its end.
                    m_TableAtEnd.store(m_App.m_SubstitutionTable.Count);
                    m_UserInstrumentsAtEnd.store(static_cast<int>(m_App.m_UserInstruments.size()));
                };
            return thread;
        };
        StartModel();
        m_App.StartMessageThread();
        ASSERT_NE(m_App.m_pMessageThread, nullptr);
        Pump();
    }
    void TearDown() override { m_Module.Close(); }

    bool Threads()
    {
        return m_App.m_SoundModule.GetInputThread() || m_App.m_SoundModule.GetOutputThread() || m_App.m_pMessageThread;
    }

    CCantaraPeer m_Module;
    std::atomic<int> m_TableAtEnd{-1};
    std::atomic<int> m_UserInstrumentsAtEnd{-1};
};

} // namespace

TEST_F(ShutdownTest, TheThreadsEndBeforeWhatTheyUseIsFreed)
{
    ASSERT_EQ(0, SubstitutionTableGrow(&m_App.m_SubstitutionTable, 1));
    auto box = std::make_unique<CSoundBox>();
    box->m_Name = "Synth";
    box->SetId(UserInstrumentNextId());
    m_App.m_UserInstruments.push_back(std::move(box));
    std::shared_ptr<CEvent> messagesEnded = m_App.m_pMessageThread->m_hThread;
    std::shared_ptr<CEvent> inputEnded = m_App.m_SoundModule.GetInputThread()->m_hThread;

    EXPECT_EQ(m_App.PrepareExit(true), 0);
    EXPECT_EQ(m_TableAtEnd.load(), 1);
    EXPECT_EQ(m_UserInstrumentsAtEnd.load(), 1);
    EXPECT_TRUE(inputEnded->IsSet());
    // The message thread has ended when the exit returns.
    EXPECT_TRUE(messagesEnded->IsSet());
    EXPECT_EQ(m_App.m_pMessageThread, nullptr);
    EXPECT_FALSE(Threads());
    // Then the table and the instruments are gone.
    EXPECT_EQ(m_App.m_SubstitutionTable.Count, 0);
    EXPECT_TRUE(m_App.m_UserInstruments.empty());
    EXPECT_EQ(m_App.m_TaskState.load(), 11);
}

TEST_F(ShutdownTest, AfterTheCloseHandlerNothingIsAskedAgain)
{
    m_App.m_PerformanceLists.SetModified();
    m_App.PrepareExit(true);
    EXPECT_EQ(m_World.Boxes().Count(), 0u);
    EXPECT_TRUE(std::filesystem::exists(DataFile("Controller.mvd")));
}

TEST_F(ShutdownTest, ADeclineWithoutTheCloseHandlerStillEndsEverythingCleanly)
{
    m_App.m_PerformanceLists.SetModified();
    m_World.Boxes().Push(IDNO);
    CInputMIDI* input = m_App.m_SoundModule.GetInputThread();
    std::shared_ptr<CEvent> inputEnded = input->m_hThread;
    m_App.PrepareExit(false);
    ASSERT_EQ(m_World.Boxes().Count(), 1u);  // asked once
    EXPECT_NE(m_World.Boxes().LastText().find("Performance List Manager"), std::string::npos);
    // The program ends all the same: the files are written, the ports closed, the threads ended.
    for (const char* file : {"Controller.mvd", "Favorites.mvd", "UserInstruments.mvd", "SubTable.mvd"})
        EXPECT_TRUE(std::filesystem::exists(DataFile(file))) << file;
    EXPECT_TRUE(inputEnded->IsSet());
    EXPECT_FALSE(Threads());
    EXPECT_EQ(m_App.m_MidiActive.load(), 0);
    EXPECT_EQ(m_App.m_MidiOutActive.load(), 0);
}

TEST_F(ShutdownTest, ThreadsOfAnInstrumentDisabledDuringTheRunEndAsWell)
{
    m_App.SetInstrumentFlag(0, 0);  // as the connection dialog's "disable" does
    std::shared_ptr<CEvent> outputEnded = m_App.m_SoundModule.GetOutputThread()->m_hThread;
    m_App.PrepareExit(true);
    EXPECT_TRUE(outputEnded->IsSet());
    EXPECT_FALSE(Threads());
}

TEST_F(ShutdownTest, WithoutAShutdownTheObjectEndsItsThreadsBeforeItFreesWhatTheyUse)
{
    ASSERT_EQ(0, SubstitutionTableGrow(&m_App.m_SubstitutionTable, 1));
    auto box = std::make_unique<CSoundBox>();
    box->SetId(UserInstrumentNextId());
    m_App.m_UserInstruments.push_back(std::move(box));
    std::shared_ptr<CEvent> inputEnded = m_App.m_SoundModule.GetInputThread()->m_hThread;
    std::shared_ptr<CEvent> messagesEnded = m_App.m_pMessageThread->m_hThread;
    ASSERT_EQ(GetInstrumentApplication(), &m_App);

    // The object goes as a program that never reached its shutdown would drop it.
    std::destroy_at(&m_App);
    std::construct_at(&m_App);
    EXPECT_TRUE(inputEnded->IsSet());
    EXPECT_TRUE(messagesEnded->IsSet());
    EXPECT_EQ(m_TableAtEnd.load(), 1);
    EXPECT_EQ(m_UserInstrumentsAtEnd.load(), 1);
    EXPECT_EQ(GetInstrumentApplication(), nullptr);
    EXPECT_EQ(g_pMiruvoApp, nullptr);
}

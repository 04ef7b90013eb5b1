// CInstrumentQL: the long sends as jobs of the arranger's worker thread.
#include "app/arranger/CInstrumentQL.h"

#include "app/arranger/ArrangerJobs.h"

bool CInstrumentQL::RunJob(std::function<void()> job, const char* name)
{
    return m_Jobs->Run(std::move(job), name);
}

bool CInstrumentQL::IsBusy() const
{
    return m_Jobs->IsBusy();
}

bool CInstrumentQL::WaitForJobs(DWORD milliseconds)
{
    return m_Jobs->WaitIdle(milliseconds);
}

void CInstrumentQL::StopJobs()
{
    if (!m_Jobs->IsJobThread())  // a job never waits for itself
        m_Jobs->Stop();
}

bool CInstrumentQL::IsJobThread() const
{
    return m_Jobs->IsJobThread();
}

bool CInstrumentQL::IsJobStopping() const
{
    return m_Jobs->IsStopping();
}

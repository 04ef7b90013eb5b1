// The instruments' fake application with what the arranger asks of it besides: the name dialog of
// a performance, recorded and answered by script.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "app/arranger/PerformanceRecord.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"

class FakeArrangerApplication : public FakeInstrumentApplication {
public:
    bool AskPerformanceName(PERFORMANCE_NAME_REQUEST* request) override
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_NameRequests.push_back(*request);
        return m_AnswerName ? m_AnswerName(request) : false;
    }

    std::vector<PERFORMANCE_NAME_REQUEST> m_NameRequests;
    std::function<bool(PERFORMANCE_NAME_REQUEST*)> m_AnswerName;
};

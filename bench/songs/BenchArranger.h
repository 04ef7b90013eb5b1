// The application of the workspace benchmarks: the fake application with a QL-4m on stand-in MIDI
// threads (24 parts with their look-up tables, enabled). The arranger's headers stay out of this
// one: they cannot meet the style library's in one translation unit.
#pragma once

#include <memory>

class CSongApplication;

constexpr int BENCH_ARRANGER_ID = 1;  // the QL-4m

class BenchWorkspaceApp {
public:
    BenchWorkspaceApp();
    ~BenchWorkspaceApp();
    BenchWorkspaceApp(const BenchWorkspaceApp&) = delete;
    BenchWorkspaceApp& operator=(const BenchWorkspaceApp&) = delete;

    CSongApplication* App();

private:
    struct Parts;
    std::unique_ptr<Parts> m_Parts;
};

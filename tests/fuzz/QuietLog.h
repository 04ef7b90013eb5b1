// Fuzz targets keep the log out of their output: a sink that drops every line, installed once.
#pragma once

#include "platform/base/Log.h"

class CNullLogSink : public ILogSink {
public:
    void Write(LogCategory, const char*) override {}
};

inline void QuietLog()
{
    static CNullLogSink sink;
    static const bool installed = (SetLogSink(&sink), true);
    (void)installed;
}

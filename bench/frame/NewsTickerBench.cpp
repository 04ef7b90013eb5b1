// The news ticker filled from 1 MiB of short lines (goal: under 250 ms), as a fetch that delivered
// it goes: the text decoded and read into its items, the copy for the window, the rows in the list
// of the open, offscreen ticker with the last row in view.
//   - BM_NewsTextRead: decoding and parsing alone;
//   - BM_TickerFilled: from the downloaded bytes to the painted list.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <QApplication>

#include "app/application/CNewsTickerData.h"
#include "app/ui/frame/CNewsTickerDisplay.h"
#include "platform/ui/CWinApp.h"

namespace {

// Items of five short lines each, indented as the server's file is, up to 1 MiB.
std::string NewsOfShortLines()
{
    std::string text = "<News MIRUVO>\r\n";
    for (int item = 0; text.size() < (1u << 20) - 200; ++item) {
        text += "<Message>\r\n\t<Type>Information</Type>\r\n\t<Date>2024" + std::to_string(1000 + item % 1000) +
                "</Date>\r\n\t<MessageText>\r\n";
        for (int line = 0; line < 5; ++line)
            text += "\t\tLine " + std::to_string(line) + " of item " + std::to_string(item) + "\r\n";
        text += "\t</MessageText>\r\n</Message>\r\n";
    }
    text += "</News MIRUVO>\r\n";
    return text;
}

const std::string& Text()
{
    static const std::string text = NewsOfShortLines();
    return text;
}

void BM_NewsTextRead(benchmark::State& state)
{
    size_t items = 0;
    for (auto _ : state) {
        CNewsTickerData data;
        data.m_Text = CNewsTickerData::DecodeText(Text());
        data.Parse();
        items = data.m_Items.size();
    }
    state.counters["items"] = static_cast<double>(items);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_NewsTextRead)->Unit(benchmark::kMillisecond);

void BM_TickerFilled(benchmark::State& state)
{
    CNewsTickerDisplay ticker;
    ticker.Open();
    QApplication::processEvents();
    size_t rows = 0;
    for (auto _ : state) {
        CNewsTickerData data;
        data.m_NewsMode = 1;
        data.m_LastDate = 0;
        data.m_Text = CNewsTickerData::DecodeText(Text());
        data.Parse();
        ticker.SetNews(data.Content(NEWS_STAGE_ITEMS), NEWS_STAGE_ITEMS);
        QApplication::processEvents();  // the paint
        rows = data.m_Items.size() * 5;
    }
    state.counters["rows"] = static_cast<double>(rows);
    ticker.DestroyWindow();
}
BENCHMARK(BM_TickerFilled)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CWinApp app("VEXA");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Quarrow's drawing: every paint, move attempt and reset rebuilds the whole
// 230 × 280 picture from BITBACK, decoding the bitmap resource anew each time.
#include "unit1.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

quarrow::TForm1* Form = nullptr;

// The real call: repaints the shown window at once, which decodes BITBACK,
// composes the picture and copies it to the window's backing store.
void BM_DrawBoard(benchmark::State& state) {
    for (auto _ : state) {
        Form->DrawBoard();
    }
}
BENCHMARK(BM_DrawBoard)->Unit(benchmark::kMicrosecond);

// Decoding and composing alone, without the window.
void BM_ComposeBoard(benchmark::State& state) {
    for (auto _ : state) {
        QImage picture = Form->ComposeBoard();
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_ComposeBoard)->Unit(benchmark::kMicrosecond);

// The resource decode that every draw starts with.
void BM_DecodeBitback(benchmark::State& state) {
    for (auto _ : state) {
        QImage back(QStringLiteral(":/quarrow/BITBACK.bmp"));
        benchmark::DoNotOptimize(back.constBits());
    }
}
BENCHMARK(BM_DecodeBitback)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    quarrow::InitApplication(app);
    quarrow::TForm1 form;
    form.show();
    QApplication::processEvents();
    Form = &form;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

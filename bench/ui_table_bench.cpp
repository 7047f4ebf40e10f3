// Showing a big register in the main table: the model reset behind Show all, and a jump to
// the last row with the paint that follows, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <memory>
#include <string>

#include "registry/AutoArray.h"
#include "ui/AppState.h"
#include "ui/CurtableModel.h"
#include "ui/Dialogs.h"
#include "ui/ORVEL.h"
#include "ui/ProgramFont.h"

namespace {

class SilentDialogs : public TDialogs {
public:
    TAnswer Ask(TBoxKind, const QString&) override { return TAnswer::No; }
    void Notify(TBoxKind, const QString&) override {}
    void ShowError(const QString&) override {}
    QString InputBox(const QString&, const QString&) override { return {}; }
};

std::unique_ptr<Torvel> Register(std::int64_t count) {
    auto registry = std::make_unique<Torvel>();
    registry->Reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string number = "A" + std::to_string(i);
        registry->Add("VAZ-2107", "Belyj", number, "77", "2008", "Ivanov", "Ivan", "Ul. Lenina 5");
    }
    return registry;
}

struct Window {
    explicit Window(std::int64_t count) : form(state, dialogs) {
        state.AutoBase = Register(count);
        form.ShowCentred();
        QApplication::processEvents();
    }
    TAppState state;
    SilentDialogs dialogs;
    TForm1 form;
};

void BM_ShowAll(benchmark::State& bench) {
    Window window(bench.range(0));
    for (auto _ : bench) {
        window.form.showall();
        window.form.Curtable->repaint();
    }
    bench.counters["rows"] = static_cast<double>(window.form.TableModel().rowCount());
}
BENCHMARK(BM_ShowAll)->Arg(10)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ScrollToLastRowAndPaint(benchmark::State& bench) {
    Window window(bench.range(0));
    window.form.showall();
    QScrollBar* bar = window.form.Curtable->verticalScrollBar();
    for (auto _ : bench) {
        bar->setValue(bar->minimum());
        window.form.Curtable->repaint();
        window.form.Curtable->scrollToBottom();
        window.form.Curtable->repaint();
    }
}
BENCHMARK(BM_ScrollToLastRowAndPaint)->Arg(10)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseProgramFont();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Times three things on a maximized window placed on one of the named offscreen screens: the
 * Command3 click, a picture pass and a full repaint of Picture1. ShownCard builds the window,
 * answers the name dialog, makes the palette and snapshots the state and generator before painting
 * once. The pass benchmark restores that snapshot outside the timed region, so every pass paints
 * the same picture. Click and repaint run on the already painted card.
 */
#include "desktop_commands.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <string>

#include "app/desktop/form1.h"
#include "app/headless.h"

namespace gc::bench {

namespace {

// Falls back to the primary screen when no screen has the name, so a misnamed screen still runs,
// but at the primary's pixel ratio.
QScreen* screenNamed(const char* name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name)) return s;
    return QGuiApplication::primaryScreen();
}

// A maximized window on the named screen with the picture of name painted,
// and the state the pass started from, to start it again.
struct ShownCard {
    QTemporaryDir dir;
    desktop::Form1 form;
    PictureState start;
    MersenneGenerator generator;

    ShownCard(const char* screen, const char* name)
        : form(desktop::Form1Wiring{dir.filePath(QStringLiteral("wimgx")), std::make_unique<FixedClock>("01-03-2010", "14:05:09"), {}}) {
        QDir().mkpath(form.outputFolder());
        // winId creates the native window, so windowHandle is not null when the screen is set.
        form.winId();
        form.windowHandle()->setScreen(screenNamed(screen));
        form.showMaximized();
        form.fitPictureToScreen();
        Card& card = form.card();
        card.setup();
        GivenName dialog(name);
        askname(card.state(), dialog, card.generator());
        card.makepalette();
        // The snapshot is taken after the palette and before newpicture, so again() returns to the
        // card just before its first pass.
        start = card.state();
        generator = static_cast<MersenneGenerator&>(card.generator());
        card.newpicture();
    }
    void again() {
        form.card().state() = start;
        static_cast<MersenneGenerator&>(form.card().generator()) = generator;
    }
};

void save(benchmark::State& bs) {
    ShownCard shown("desk", "ana novak");
    auto* button = shown.form.findChild<QPushButton*>(QStringLiteral("Command3"));
    // Nothing is restored between clicks; each one acts on the same painted card.
    for (auto _ : bs) button->click();
}

void passAtRatio(benchmark::State& bs, const char* screen) {
    ShownCard shown(screen, "ana novak");
    for (auto _ : bs) {
        bs.PauseTiming();
        shown.again();
        bs.ResumeTiming();
        benchmark::DoNotOptimize(shown.form.card().newpicture());
    }
}

void repaintAtRatio(benchmark::State& bs, const char* screen) {
    ShownCard shown(screen, "ana novak");
    auto* picture = shown.form.findChild<QWidget*>(QStringLiteral("Picture1"));
    for (auto _ : bs) picture->repaint();
}

template <typename F>
void add(const std::string& name, F f, int repetitions) {
    benchmark::RegisterBenchmark(name.c_str(), f)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

}  // namespace

void registerDesktopCommands() {
    add("desktop/save-with-tick/ana-novak", save, 5);
    add("desktop/pass-at-ratio-2/ana-novak", [](benchmark::State& bs) { passAtRatio(bs, "double"); }, 5);
    const struct {
        const char* label;
        const char* screen;
    } ratios[] = {{"1", "desk"}, {"2", "double"}, {"1.5", "half-again"}};
    for (const auto& r : ratios)
        add(std::string("desktop/repaint-picture-at-ratio-") + r.label,
            [screen = r.screen](benchmark::State& bs) { repaintAtRatio(bs, screen); }, 5);
}

}  // namespace gc::bench

// A gamepad poll, as the controller dialog makes it every 50 ms on the UI
// thread, with SDL's virtual controller standing in for a gamepad; the files
// a launch writes for DOSBox, and the pad's bindings a launch reads.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "controller/gamepad_poll.h"
#include "controller/mapper_files.h"
#include "launch/run_config.h"
#include "support/temp_dir.h"

namespace {

using namespace tavrin;

void GamepadPoll(benchmark::State& state) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    SDL_JoystickAttachVirtualEx(&desc);
    while (!read_xinput()) {
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_xinput());
    }
}
BENCHMARK(GamepadPoll)->Unit(benchmark::kMicrosecond);

// The yardstick for the poll: one call into SDL that reads a button.
void SdlButtonRead(benchmark::State& state) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_GameController* pad = SDL_GameControllerOpen(0);
    for (auto _ : state) {
        SDL_GameControllerUpdate();
        benchmark::DoNotOptimize(SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A));
    }
}
BENCHMARK(SdlButtonRead)->Unit(benchmark::kMicrosecond);

void WriteRunFiles(benchmark::State& state) {
    test::TempDir dir;
    const Json entry = Json::parse(R"j({"id": "Doom (1993)", "memsize": 32, "cycles": "max limit 35000",
        "controller_map": {"ls_up": "key_up", "ls_down": "key_down", "btn_a": "key_lctrl",
                           "btn_select": "key_escape"}})j");
    for (auto _ : state) {
        const auto mapper = prepare_controller_map(entry, dir / "controller_maps", DosboxFlavor::Staging);
        const RunConfFile conf(dir / "runs", run_conf_text(entry, DosboxFlavor::Staging, mapper));
        benchmark::DoNotOptimize(conf.path());
    }
}
BENCHMARK(WriteRunFiles)->Unit(benchmark::kMicrosecond);

// What a launch with a controller map adds on its worker: the connected pad's
// mapping read from SDL (the virtual pad of GamepadPoll) and turned into the
// 22 binding texts. Yardstick: SdlButtonRead.
void ReadPadBindings(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(connected_pad_bindings(DosboxFlavor::Staging));
    }
}
BENCHMARK(ReadPadBindings)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

#include "app/startup.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "controller/mapper_swap.h"
#include "launch/run_config.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

TEST(Startup, WithoutItsOwnFolderTheProgramSaysSoAndOpensNoWindow) {
    test::ScriptedPlatform platform;
    const std::unique_ptr<App> app = start_app(std::nullopt, platform);
    EXPECT_FALSE(app);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "error");
    EXPECT_EQ(platform.messages[0].title, "Tavrin");
    EXPECT_EQ(platform.messages[0].text,
              "Tavrin cannot tell which folder it runs from, so it cannot find its library, its games or its own "
              "files. Tavrin stops.");
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }));
}

TEST(Startup, WithItsFolderTheMainWindowComesUp) {
    test::TempDir dir;
    test::write_file(dir / "library.json", R"([{"id": "a", "name": "Doom"}])");
    test::ScriptedPlatform platform;
    const std::unique_ptr<App> app = start_app(make_paths(dir.path(), dir.path()), platform);
    ASSERT_TRUE(app);
    EXPECT_TRUE(app->root()->isVisible());
    EXPECT_EQ(app->library.size(), 1u);
    EXPECT_TRUE(platform.messages.empty());
}

// The program ended during a run (its process gone without any clean-up):
// the next start removes the run's files and puts the default mapper file
// back before the window comes up.
TEST(Startup, PutsBackWhatARunCutShortLeftBehind) {
    test::TempDir dir;
    const Paths paths = make_paths(dir.path(), dir.path());
    const std::filesystem::path def = dir / "DOSBox" / "mapper-sdl2-0.82.2.map";
    test::write_file(def, "user's bindings\n");
    test::write_file(dir / "game.map", "game's bindings\n");
    const pid_t child = ::fork();
    if (child == 0) {
        MapperSwap swap([&] { return def; });
        swap.begin(dir / "game.map", paths.RUNS_DIR);
        const RunConfFile conf(paths.RUNS_DIR, "[dosbox]\n");
        ::_exit(0);  // no destructor runs, as when the program is killed
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(test::read_file(def), "game's bindings\n");
    ASSERT_FALSE(std::filesystem::is_empty(paths.RUNS_DIR));

    test::ScriptedPlatform platform;
    const std::unique_ptr<App> app = start_app(paths, platform);
    ASSERT_TRUE(app);
    EXPECT_EQ(test::read_file(def), "user's bindings\n");
    EXPECT_TRUE(std::filesystem::is_empty(paths.RUNS_DIR));
}

}  // namespace
}  // namespace tavrin

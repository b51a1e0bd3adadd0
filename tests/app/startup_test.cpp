#include "app/startup.h"

#include <algorithm>

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavrin

// A window ended half-way through a batch: killed with SIGKILL, the library
// file afterwards is whole and holds every game a save had covered; closed,
// it stops the imports and leaves no folder without its game.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <set>
#include <sstream>

#include "library/library_file.h"
#include "support/archive_builder.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

std::set<std::string> ids_of(const std::string& line) {
    std::istringstream words(line);
    std::set<std::string> out;
    for (std::string id; words >> id;) {
        out.insert(id);
    }
    return out;
}

// A window importing 40 archives that each take a while to unpack, and the
// ids its library file held at its last print.
class BatchWindow : public ::testing::Test {
protected:
    test::TempDir dir;
    QProcess window;
    std::string pending;
    std::set<std::string> saved;
    static constexpr int COUNT = 40;

    void SetUp() override {
        // Content that does not compress.
        std::string noise(1 << 20, '\0');
        uint32_t state = 7;
        for (char& c : noise) {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 24);
        }
        QStringList args{QString::fromStdString(dir.path().string())};
        for (int i = 0; i < COUNT; ++i) {
            const std::string name = "game" + std::to_string(i);
            const fs::path archive = dir / "archives" / (name + ".zip");
            fs::create_directories(archive.parent_path());
            test::write_archive(
                archive, test::ArchiveKind::Zip,
                {test::file_member(name + "/DATA.BIN", noise), test::file_member(name + "/GAME.EXE", "MZ")});
            args << QString::fromStdString(archive.string());
        }
        window.start(QStringLiteral(BATCH_WINDOW), args);
        ASSERT_TRUE(window.waitForStarted());
    }

    void read_lines() {
        pending += window.readAllStandardOutput().toStdString();
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            saved = ids_of(pending.substr(0, end));
        }
    }
    // Lets the imports run a few at a time until the file holds three games;
    // the rest wait, so the batch is still under way.
    void wait_for_three() {
        for (int round = 0; saved.size() < 3; ++round) {
            ASSERT_LT(round, 60) << "the window printed no three games";
            window.write("go\n");
            window.waitForReadyRead(1000);
            read_lines();
            ASSERT_EQ(window.state(), QProcess::Running) << "the window ended";
        }
    }
    Library library_file() {
        const std::optional<Library> library = parse_library(test::read_file(dir / "library.json"));
        EXPECT_TRUE(library) << "the library file is not whole";
        return library.value_or(Library{});
    }
};

TEST_F(BatchWindow, KilledItKeepsEveryGameASaveHadCovered) {
    wait_for_three();
    window.kill();  // SIGKILL
    ASSERT_TRUE(window.waitForFinished());
    read_lines();  // what it printed before it died

    std::set<std::string> in_file;
    for (const Entry& e : library_file()) {
        in_file.insert(entry_id(*e));
        // Every game in the file had finished: its program is there.
        EXPECT_TRUE(fs::is_regular_file(fs::path(entry_string(*e, "extracted_path")) / entry_string(*e, "exe_path")))
            << entry_id(*e);
    }
    for (const std::string& id : saved) {
        EXPECT_TRUE(in_file.count(id)) << id;
    }
    EXPECT_LT(in_file.size(), static_cast<size_t>(COUNT)) << "the batch had ended before the kill";
}

TEST_F(BatchWindow, ClosedItStopsTheImportsAndLeavesNoFolderWithoutItsGame) {
    wait_for_three();
    window.write("close\n");
    ASSERT_TRUE(window.waitForFinished(30000)) << "the window did not quit";
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);

    std::set<std::string> kept;
    for (const Entry& e : library_file()) {
        kept.insert(entry_string(*e, "extracted_path"));
        EXPECT_TRUE(fs::is_regular_file(fs::path(entry_string(*e, "extracted_path")) / entry_string(*e, "exe_path")))
            << entry_id(*e);
    }
    std::set<std::string> folders;
    for (const fs::directory_entry& d : fs::directory_iterator(dir / "games")) {
        folders.insert(d.path().string());
    }
    EXPECT_EQ(folders, kept);
    EXPECT_GE(kept.size(), 3u);
    EXPECT_LT(kept.size(), static_cast<size_t>(COUNT)) << "the batch had ended before the close";
}

}  // namespace
}  // namespace tavrin

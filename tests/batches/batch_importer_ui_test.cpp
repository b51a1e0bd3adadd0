// Batches of imports without the main window: real archives and workers, the
// library and its saves in the test's hands.
#include "batches/batch_importer.h"

#include <QObject>
#include <chrono>
#include <cstdio>

#include <gtest/gtest.h>

#include "support/archive_builder.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test::wait_until;

// Runs real batches against a temporary folder, with the callbacks from SetUp in the window's
// place: a game that joins is pushed into `library`, a save is logged with the library's size and
// the time, and a report is kept as text. A test adds items, waits for the number of reports it
// expects, then compares reports, saves and library. Holding the platform's workers freezes
// started imports, so a batch can be stopped or looked at while its state is known. The importer
// is built last in SetUp and its jobs are waited for in TearDown, which frames each test.
class Batches : public ::testing::Test {
protected:
    test::TempDir dir;
    Paths paths = make_paths(dir.path(), dir.path());
    test::ScriptedPlatform platform;
    QObject context;
    Library library;
    std::shared_ptr<RunningImports> running = RunningImports::create();
    JobRunner jobs;  // goes before the importer and the library it reads

    struct Save {
        size_t games;  // in the library when it was saved
        Clock::time_point at;
    };
    std::vector<Save> saves;
    // What the save callback answers: an empty optional stands for a save that worked, a text is
    // the reason the batch's report then gives.
    std::optional<std::string> save_fails_with;
    std::vector<std::string> reports;
    std::vector<std::string> report_details;
    std::unique_ptr<BatchImporter> importer;

    void SetUp() override {
        fs::create_directories(paths.GAMES_DIR);
        BatchImporter::Callbacks callbacks;
        callbacks.add_game = [this](const Entry& e) { library.push_back(e); };
        callbacks.save = [this] {
            // Logged before the answer is given, so a save made to fail counts here too.
            saves.push_back({library.size(), Clock::now()});
            return save_fails_with;
        };
        callbacks.progress = [] {};
        callbacks.report = [this](const std::string& summary, const std::string& details) {
            // The two vectors grow together: reports[i] and report_details[i] belong to the same
            // batch.
            reports.push_back(summary);
            report_details.push_back(details);
        };
        importer = std::make_unique<BatchImporter>(platform, &context, jobs, paths,
                                                   std::make_shared<const GamesDatabase>(games_database(paths)),
                                                   library, running, std::move(callbacks));
    }
    // Runs while the members still exist. They are destroyed in reverse order of declaration, so
    // the importer would go before `jobs`, and an import still under way could outlast it.
    void TearDown() override { jobs.wait_all(); }

    // archives("a", 2) writes a0.zip holding a0/a0.EXE and a1.zip holding a1/a1.EXE. One program
    // per archive, named like it, leaves nothing to choose.
    std::vector<BatchItem> archives(const std::string& prefix, int count) {
        std::vector<BatchItem> items;
        for (int i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(i);
            const fs::path file = dir / "archives" / (name + ".zip");
            fs::create_directories(file.parent_path());
            test::write_archive(file, test::ArchiveKind::Zip, {test::file_member(name + "/" + name + ".EXE", "MZ")});
            // The flag is false for an archive; the test that adds an installed folder passes
            // true.
            items.push_back({file, false});
        }
        return items;
    }
    bool wait_for_reports(size_t count) {
        return wait_until([&] { return reports.size() >= count; }, 120000);
    }
};

TEST_F(Batches, ABatchOfFiftySavesRarelyAndOnceAtItsEnd) {
    const Clock::time_point start = Clock::now();
    importer->add(archives("game", 50));
    ASSERT_TRUE(wait_for_reports(1));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(reports[0].rfind("Games added: 50\n", 0), 0u) << reports[0];
    ASSERT_EQ(library.size(), 50u);
    ASSERT_FALSE(saves.empty());
    // Saves while games joined came at least half a second apart (timers
    // wait for the test here); the last one holds every game.
    for (size_t i = 1; i + 1 < saves.size(); ++i) {
        EXPECT_GE(saves[i].at - saves[i - 1].at, BatchImporter::SAVE_INTERVAL);
    }
    // Two limits apply. After 3 s this one allows 8 saves and the next 11.6; they meet at 5 s with
    // 12, and beyond that the next one is the tighter.
    EXPECT_LE(static_cast<double>(saves.size()), 2 + seconds * 2) << seconds << " s";
    // Each save but the last covers a tenth of the batch, or came when the
    // one before was five seconds old.
    EXPECT_LE(static_cast<double>(saves.size()), 10 + 1 + seconds / 5) << seconds << " s";
    EXPECT_EQ(saves.back().games, 50u);
    std::printf("50 games in %.2f s, %zu saves\n", seconds, saves.size());
}

TEST_F(Batches, StopEndsItsBatchAndWhatComesAfterIsANewBatch) {
    platform.hold_workers = true;
    importer->add(archives("a", 6));
    importer->stop();
    importer->add(archives("b", 2));
    // shown() already describes the second batch, although the first still has held imports to
    // finish.
    EXPECT_FALSE(importer->shown()->stopping);
    EXPECT_EQ(importer->shown()->total(), 2u);
    platform.release_workers();
    ASSERT_TRUE(wait_for_reports(2));
    // As many imports start as run in parallel, at most the six there are. With four at once the
    // first report says 4 added and 2 not imported.
    const size_t at_once = std::min<size_t>(batch_parallelism(), 6);
    EXPECT_EQ(reports[0], "Games added: " + std::to_string(at_once) +
                              "\nGames whose program is chosen at their first launch: 0\nFailed: 0"
                              "\nNot imported, the import was stopped: " +
                              std::to_string(6 - at_once));
    EXPECT_EQ(reports[1], "Games added: 2\nGames whose program is chosen at their first launch: 0\nFailed: 0");
    EXPECT_FALSE(importer->active());
}

TEST_F(Batches, AnItemWaitsForItsBusyFolderAndStartsOnceItIsFree) {
    test::write_file(dir / "installed" / "tyrian" / "TYRIAN.EXE", "MZ");
    std::optional<RunningImports::Claim> other = running->claim(dir / "installed" / "tyrian", "someone else");
    importer->add({{dir / "installed" / "tyrian", true}});
    EXPECT_EQ(importer->shown()->started, 0u);
    // Dropping the claim frees the folder; pump() then has the importer look again at the item
    // that waited.
    other.reset();
    importer->pump();
    ASSERT_TRUE(wait_for_reports(1));
    EXPECT_EQ(reports[0].rfind("Games added: 1\n", 0), 0u) << reports[0];
}

TEST_F(Batches, AnArchiveWithoutAProgramIsReportedWithWhatWasLookedFor) {
    const fs::path readme = dir / "archives" / "readme.zip";
    fs::create_directories(readme.parent_path());
    test::write_archive(readme, test::ArchiveKind::Zip, {test::file_member("README.TXT", "no program")});
    importer->add({{readme, false}});
    ASSERT_TRUE(wait_for_reports(1));
    EXPECT_EQ(report_details[0], "readme.zip: No DOS programs (.exe, .com or .bat files) were found in this archive.");
}

TEST_F(Batches, AFailedSaveIsReportedOnceAtTheBatchEnd) {
    save_fails_with = "Is a directory";
    importer->add(archives("c", 3));
    ASSERT_TRUE(wait_for_reports(1));
    EXPECT_NE(reports[0].find("\n\nThe library could not be saved: Is a directory\n"), std::string::npos)
        << reports[0];
    // A save that works clears it: the next batch reports none.
    save_fails_with.reset();
    importer->add(archives("d", 1));
    ASSERT_TRUE(wait_for_reports(2));
    EXPECT_EQ(reports[1].find("could not be saved"), std::string::npos);
}

}  // namespace
}  // namespace tavrin

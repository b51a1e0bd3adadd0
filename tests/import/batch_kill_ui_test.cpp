// A batch killed with SIGKILL half-way: the library file afterwards is
// whole and holds the games that had joined, no more and no fewer.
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

TEST(BatchKilled, LibraryFileHoldsExactlyTheGamesThatHadJoined) {
    test::TempDir dir;
    // Content that does not compress, so each archive takes a while to unpack.
    std::string noise(1 << 20, '\0');
    uint32_t state = 7;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    const int count = 40;
    QStringList args{QString::fromStdString(dir.path().string())};
    for (int i = 0; i < count; ++i) {
        const std::string name = "game" + std::to_string(i);
        const fs::path archive = dir / "archives" / (name + ".zip");
        fs::create_directories(archive.parent_path());
        test::write_archive(
            archive, test::ArchiveKind::Zip,
            {test::file_member(name + "/DATA.BIN", noise), test::file_member(name + "/GAME.EXE", "MZ")});
        args << QString::fromStdString(archive.string());
    }

    QProcess window;
    window.start(QStringLiteral(BATCH_WINDOW), args);
    ASSERT_TRUE(window.waitForStarted());
    // The ids of the last whole line printed.
    std::string pending;
    std::set<std::string> joined;
    const auto read_lines = [&] {
        pending += window.readAllStandardOutput().toStdString();
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            joined = ids_of(pending.substr(0, end));
        }
    };
    // Kills it once three games have joined.
    while (joined.size() < 3) {
        ASSERT_TRUE(window.waitForReadyRead(60000)) << "the window ended or printed nothing";
        read_lines();
    }
    window.kill();  // SIGKILL
    ASSERT_TRUE(window.waitForFinished());
    read_lines();  // what it printed before it died

    const std::optional<Library> saved = parse_library(test::read_file(dir / "library.json"));
    ASSERT_TRUE(saved) << "the library file is not whole";
    std::set<std::string> in_file;
    for (const Entry& e : *saved) {
        in_file.insert(entry_id(*e));
        // Every game in the file had finished: its program is there.
        EXPECT_TRUE(fs::is_regular_file(fs::path(entry_string(*e, "extracted_path")) / entry_string(*e, "exe_path")))
            << entry_id(*e);
    }
    // What the window printed last was saved; at most one more game may have
    // been saved between that print and the kill.
    for (const std::string& id : joined) {
        EXPECT_TRUE(in_file.count(id)) << id;
    }
    EXPECT_LE(in_file.size(), joined.size() + 1);
    EXPECT_LT(in_file.size(), static_cast<size_t>(count)) << "the batch had ended before the kill";
}

}  // namespace
}  // namespace tavrin

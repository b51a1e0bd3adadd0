// Importing a game from an archive: the Add Zip command, the worker that
// unpacks and examines the archive, and the end the window gives it.
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QString>
#include <algorithm>

#include "app/app.h"
#include "dialogs/exe_picker_modal.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// "All Files" first: it is the filter in force when the chooser opens.
const QString ARCHIVE_FILTERS = QStringLiteral("All Files (*.*);;Archives (*.zip *.7z *.rar *.tar.gz *.tgz *.jsdos)");

// Takes std::string as well as path, since a string converts to fs::path. File names are bytes on
// disk, so decodeName, not fromStdString, turns them into text to show.
QString file_text(const fs::path& p) { return QFile::decodeName(p.c_str()); }

}  // namespace

// One archive takes the interactive route, with its own questions and a launch at the end. Several
// go to the batch, which asks once for them all. An empty choice does nothing.
void App::_add_archive() {
    const std::vector<fs::path> chosen =
        platform_.choose_files(root_, QStringLiteral("Select a game archive"), ARCHIVE_FILTERS);
    if (chosen.size() == 1) {
        _import_archive(chosen.front());
    } else if (chosen.size() > 1) {
        std::vector<BatchItem> items;
        for (const fs::path& archive : chosen) {
            items.push_back({archive, false});
        }
        _start_batch(std::move(items));
    }
}

// Runs the checks that may need the user, then hands the slow work to a worker. The worker's
// result comes back through _ingest_thread to _finish_archive_import.
void App::_import_archive(const fs::path& archive) {
    const std::string file_name = archive.filename().string();
    const std::string stem = archive_folder_name(archive);
    if (stem.empty()) {
        // The games folder itself is never an import's folder.
        platform_.show_error(root_, QStringLiteral("Cannot Import"),
                             QStringLiteral("'%1' has no name in front of its first dot, so it cannot have a "
                                            "game folder of its own.\nRename the archive and try again.")
                                 .arg(file_text(file_name)));
        return;
    }
    const fs::path dest = paths_.GAMES_DIR / stem;
    // Claimed before the question below, so no other import can take the folder while the user
    // decides. Each early return after this drops the local claim and so frees the folder.
    std::optional<RunningImports::Claim> claim = running_imports_->claim(dest, file_name);
    if (!claim) {
        platform_.show_info(root_, QStringLiteral("Import Running"),
                            QStringLiteral("A game is being imported into the folder '%1' right now.\n"
                                           "Try again when that import has finished.")
                                .arg(file_text(stem)));
        return;
    }
    // Compares file names only: "doom.zip" from another directory counts as the same archive.
    const bool known = std::any_of(library.begin(), library.end(),
                                   [&](const Entry& e) { return entry_string(*e, "archive_name") == file_name; });
    if (known && !platform_.ask_yes_no(
                     root_, QStringLiteral("Duplicate"),
                     QStringLiteral("'%1' is already in your library. Re-import it?").arg(file_text(file_name)))) {
        return;
    }
    std::error_code ec;
    fs::create_directory(paths_.GAMES_DIR, ec);  // a failure shows when the worker makes the game's folder

    const ArchiveImport job{archive, dest, stem, platform_.today().toString(Qt::ISODate).toStdString()};
    // Shared, so that the worker's closure can carry the claim past the end of this function.
    auto held = std::make_shared<RunningImports::Claim>(std::move(*claim));
    // The closure gets its own copies of the job and paths and a QPointer that turns null if the
    // window is destroyed. The platform is held by reference and must outlive the worker.
    platform_.start_worker([&platform = platform_, app = QPointer<App>(this), paths = paths_, job, held]() mutable {
        _ingest_thread(platform, app, paths, job);
        // Released before the post below, because the _pump_batch it leads to may want to claim
        // this same folder.
        held.reset();
        platform.post(qApp, [app] {
            if (app) {
                app->_show_running_imports();
                app->_pump_batch();  // a batch item may wait for this folder
            }
        });
    });
    _show_running_imports();
}

// Runs on the worker thread and works from its arguments alone, as the window may go away while
// the archive unpacks.
void App::_ingest_thread(ui::Platform& platform, const QPointer<App>& app, const Paths& paths,
                         const ArchiveImport& job) {
    ArchiveImportResult result = ingest_archive(job, paths);
    // The window is tested inside the posted function, not on the worker, where it could vanish
    // between the test and the call.
    platform.post(qApp, [app, result = std::move(result)] {
        if (app) {
            app->_finish_archive_import(result);
        }
    });
}

void App::_finish_archive_import(const ArchiveImportResult& result) {
    // The new game joins, shows, and is named and launched.
    const auto welcome = [this](const Entry& entry) {
        _add_new_game(entry, true);
        _refresh_list();
        _name_then_launch(entry);
    };
    switch (result.end) {
        case ArchiveImportResult::End::ExtractionFailed:
            platform_.show_error(root_, QStringLiteral("Extraction Failed"), QString::fromStdString(result.error));
            return;
        case ArchiveImportResult::End::NoExecutable:
            platform_.show_error(root_, QStringLiteral("No Executable Found"),
                                 QStringLiteral("No .exe files were found in this archive."));
            return;
        case ArchiveImportResult::End::ClearWinner:
            welcome(result.entry);
            return;
        case ArchiveImportResult::End::NeedsChoice:
            // The picker's callback may run after this function has returned, so it copies
            // `welcome`, which holds only `this`. The entry joins the library only if
            // _take_chosen_exe accepts the choice; otherwise nothing is added.
            new ExePickerModal(root_, result.candidates, entry_string(*result.entry, "extracted_path"), result.entry,
                               [this, welcome](const Entry& e, const fs::path& chosen, const fs::path& dest) {
                                   if (_take_chosen_exe(e, chosen, dest)) {
                                       welcome(e);
                                   }
                               },
                               result.reasons);
            return;
    }
}

}  // namespace tavrin

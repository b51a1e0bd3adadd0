// Importing a game from an archive: the Add Zip command, the worker that
// unpacks and examines the archive, and the end the window gives it.
#include <QFile>
#include <QPointer>
#include <QString>

#include "window/app.h"
#include "dialogs/exe_picker_modal.h"
#include "importing/import_target.h"
#include "library/library_ops.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// "All Files" first: it is the filter in force when the chooser opens.
const QString ARCHIVE_FILTERS = QStringLiteral("All Files (*.*);;Archives (*.zip *.7z *.rar *.tar.gz *.tgz *.jsdos)");

QString file_text(const fs::path& p) { return QFile::decodeName(p.c_str()); }

}  // namespace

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
    // A folder of its own, unless the archive was imported before: then the
    // folder of that game.
    const ArchiveTarget target = archive_target(library, paths_.GAMES_DIR, archive,
                                                [this](const fs::path& f) { return running_imports_->busy(f); });
    // The same archive being imported right now counts as the game it becomes.
    const bool same_running = running_imports_->importing(archive);
    std::optional<RunningImports::Claim> claim =
        same_running ? std::nullopt : running_imports_->claim(target.dest, file_name, archive);
    if (!claim) {
        platform_.show_info(root_, QStringLiteral("Import Running"),
                            QStringLiteral("A game is being imported into the folder '%1' right now.\n"
                                           "Try again when that import has finished.")
                                .arg(same_running ? file_text(stem) : file_text(target.dest.filename())));
        return;
    }
    if (target.earlier &&
        !platform_.ask_yes_no(
            root_, QStringLiteral("Duplicate"),
            QStringLiteral("'%1' is already in your library. Re-import it?").arg(file_text(file_name)))) {
        return;
    }
    std::error_code ec;
    fs::create_directory(paths_.GAMES_DIR, ec);  // a failure shows when the worker makes the game's folder

    const ArchiveImport job{archive, target.dest, stem, platform_.today().toString(Qt::ISODate).toStdString()};
    auto held = std::make_shared<RunningImports::Claim>(std::move(*claim));
    platform_.start_worker(jobs_, [&platform = platform_, app = QPointer<App>(this), paths = paths_,
                                   games = games_database_, job, held](std::stop_token stop) mutable {
        _ingest_thread(platform, stop, app, paths, *games, job);
        held.reset();  // the release shows in the hint
    });
    _show_running_imports();
}

void App::_ingest_thread(ui::Platform& platform, std::stop_token stop, const QPointer<App>& app, const Paths& paths,
                         const GamesDatabase& games, const ArchiveImport& job) {
    ArchiveImportResult result = ingest_archive(job, paths, games, stop);
    // To the window itself, which waits for its workers before it goes and
    // takes in what they handed over when it closes.
    platform.post(app, [app, result = std::move(result)] {
        if (app) {
            app->_finish_archive_import(result);
        }
    });
}

void App::_finish_archive_import(ArchiveImportResult result) {
    if (result.entry) {
        if (const Entry earlier = entry_with_folder(library, entry_string(*result.entry, "extracted_path"))) {
            keep_what_the_user_set(*earlier, result);
        }
    }
    if (closing_) {
        // Nobody is left to name, choose or launch: the game joins as a
        // batch's would, its program chosen at its first launch when unsure.
        if (result.end == ArchiveImportResult::End::ClearWinner || result.end == ArchiveImportResult::End::NeedsChoice) {
            _add_new_game(result.entry, false);
        }
        return;
    }
    // The new game joins, shows, and is named and launched.
    const auto welcome = [this](const Entry& entry) {
        _add_new_game(entry, true);
        _refresh_list();
        _name_then_launch(entry);
    };
    switch (result.end) {
        case ArchiveImportResult::End::Stopped:
            return;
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

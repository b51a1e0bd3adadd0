/*
 * Takes archives, game folders and command-line paths into the library, one at a time or as a
 * batch. A single import claims its folder, examines it on a worker and posts the result back to
 * this object, where a finish method joins the game, asks what is still open and launches it.
 * Several items go to the batch importer, which reaches the library through callbacks and asks
 * nothing per game. `closing_` changes how results end: once `may_close` has set it, finished
 * games join without a box. The claims in `running_` are shared by single imports and batches.
 */
#include "commands/import_commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "archives/extract.h"
#include "common/game_values.h"
#include "detection/exe_detection.h"
#include "dialogs/exe_picker_modal.h"
#include "discs/disc_game.h"
#include "importing/import_target.h"
#include "importing/install.h"
#include "library/library_ops.h"
#include "ui/platform.h"
#include "ui/window_settings.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// Every name an archive Tavrin unpacks may have, in both cases: archives of
// DOS games are often named in capitals.
const QString ARCHIVES_FILTER = QStringLiteral(
    "Archives (*.zip *.7z *.rar *.tar *.tar.* *.gz *.tgz *.jsdos *.ZIP *.7Z *.RAR *.TAR *.TAR.* *.GZ *.TGZ "
    "*.JSDOS)");
// The `;;` is Qt's separator between the chooser's entries, and `add_archive` splits on it again.
// This constant must stay below `ARCHIVES_FILTER`, which it is built from: such constants are
// initialised in the order they stand in the file.
const QString ARCHIVE_FILTERS = ARCHIVES_FILTER + QStringLiteral(";;All Files (*)");

QString file_text(const fs::path& p) { return QFile::decodeName(p.c_str()); }

// What the disc import's worker found in a folder.
struct DiscImportFound {
    std::optional<DiscGameFound> disc;
    // No disc: a game installed in the folder, kept where it is.
    std::optional<ArchiveImportResult> installed;
};

}  // namespace

ImportCommands::ImportCommands(const CommandContext& context, LibraryCommands& library, LaunchCommands& launch,
                               ui::WindowSettings& settings)
    : context_(context), library_(library), launch_(launch), settings_(settings), batches_(_make_batch_importer()) {
    // A folder let go of may be the one a batch item waits for.
    running_->set_on_release([this] {
        // The work is posted instead of done in the callback, so it runs from this object's event
        // loop and not in the middle of a claim's release. The pump goes first: it may start a
        // waiting item, and whether a quit question has become pointless is judged after that.
        context_.platform.post(this, [this] {
            batches_->pump();
            _drop_stale_quit_question();
            emit imports_changed();
        });
    });
}

// The callback holds `this`, while `running_` is shared with the batch importer and claims travel
// with workers. Without the reset, a claim released later would call into a destroyed object.
ImportCommands::~ImportCommands() { running_->set_on_release({}); }

void ImportCommands::add_archive() {
    QString filter = settings_.archive_filter();
    // The remembered filter counts only if it equals one of the chooser's entries as a whole. An
    // empty setting, or one saved from a different list of endings, falls back to the archives
    // filter.
    if (!ARCHIVE_FILTERS.split(QStringLiteral(";;")).contains(filter)) {
        filter = ARCHIVES_FILTER;
    }
    const std::vector<fs::path> chosen = context_.platform.choose_files(
        context_.window, QStringLiteral("Select a game archive"), ARCHIVE_FILTERS, settings_.archive_folder(), filter);
    // A cancelled chooser returns nothing and leaves the remembered folder and filter as they
    // were. With several files chosen, the folder of the first one is remembered.
    if (!chosen.empty()) {
        settings_.set_archive_choice(file_text(chosen.front().parent_path()), filter);
    }
    if (chosen.size() == 1) {
        import_archive(chosen.front());
    } else if (chosen.size() > 1) {
        std::vector<BatchItem> items;
        for (const fs::path& archive : chosen) {
            items.push_back({archive, false});
        }
        start_batch(std::move(items));
    }
}

void ImportCommands::import_archive(const fs::path& archive) {
    ui::Platform& platform = context_.platform;
    QWidget* window = context_.window;
    const std::string file_name = archive.filename().string();
    const std::string stem = archive_folder_name(archive);
    // A file named just ".zip" ends here. An empty stem would make the target the games folder
    // itself, so the check has to come before a target is worked out or claimed.
    if (stem.empty()) {
        // The games folder itself is never an import's folder.
        platform.show_error(window, QStringLiteral("Cannot Import"),
                            QStringLiteral("'%1' has no name in front of its first dot, so it cannot have a "
                                           "game folder of its own.\nRename the archive and try again.")
                                .arg(file_text(file_name)));
        return;
    }
    // A folder of its own, unless the archive was imported before: then the
    // folder of that game.
    const ArchiveTarget target = archive_target(context_.library.games(), context_.paths.GAMES_DIR, archive,
                                                [this](const fs::path& f) { return running_->busy(f); });
    // The same archive being imported right now counts as the game it becomes.
    const bool same_running = running_->importing(archive);
    std::optional<RunningImports::Claim> claim =
        same_running ? std::nullopt : running_->claim(target.dest, file_name, archive);
    // Two cases end here: this very archive is already being imported, or the target folder is
    // claimed by something else. The box names the stem in the first case, since `target` may then
    // be a different folder from the one the running import uses.
    if (!claim) {
        _say_import_running(same_running ? file_text(stem) : file_text(target.dest.filename()));
        return;
    }
    // The folder is claimed before the question is put, so no other import can take it while the
    // box is open. After a No, `claim` goes out of scope with the return and the folder is free
    // again.
    if (target.earlier &&
        !platform.ask_yes_no(
            window, QStringLiteral("Duplicate"),
            QStringLiteral("'%1' is already in your library. Re-import it?").arg(file_text(file_name)))) {
        return;
    }
    std::error_code ec;
    fs::create_directory(context_.paths.GAMES_DIR, ec);  // a failure shows when the worker makes the game's folder

    // The date is read here, before the worker starts, and goes along as text in the form
    // 2024-05-31. The job holds its own copies of everything, so the worker needs nothing from
    // this call's locals.
    const ArchiveImport job{archive, target.dest, stem, platform.today().toString(Qt::ISODate).toStdString()};
    // The claim must outlive this function: the shared pointer carries it into the worker and from
    // there into the posted step, which lets it go at the end.
    auto held = std::make_shared<RunningImports::Claim>(std::move(*claim));
    // The worker gets a copy of the paths and a share in the games database. The platform is held
    // by reference, which is sound because it outlives the commands.
    platform.start_worker(context_.jobs, [this, &platform, paths = context_.paths, games = context_.games_database, job,
                                          held](std::stop_token stop) mutable {
        ArchiveImportResult result = ingest_archive(job, paths, *games, stop);
        // To the commands themselves, which the close waits for and
        // which take in what was handed over when it closes. The folder
        // stays claimed until the game has joined.
        held->work_done();
        platform.post(this, [this, result = std::move(result), held = std::move(held)]() mutable {
            _finish_archive_import(result);
            held.reset();  // the release shows in the hint
        });
    });
    emit imports_changed();
}

void ImportCommands::_say_import_running(const QString& folder) {
    context_.platform.show_info(context_.window, QStringLiteral("Import Running"),
                                QStringLiteral("A game is being imported into the folder '%1' right now.\n"
                                               "Try again when that import has finished.")
                                    .arg(folder));
}

void ImportCommands::_finish_archive_import(ArchiveImportResult result) {
    // A game already in the library with the same folder means a re-import, so what the user set
    // for it is carried into the new result. This stands before the closing check, so that a game
    // joining during the close keeps those settings too.
    if (result.entry) {
        if (const Entry earlier =
                entry_with_folder(context_.library.games(), entry_string(*result.entry, "extracted_path"))) {
            keep_what_the_user_set(*earlier, result);
        }
    }
    // Results that are neither a clear winner nor a choice are dropped here without a box,
    // failures included.
    if (closing_) {
        // Nobody is left to name, choose or launch: the game joins as a
        // batch's would, its program chosen at its first launch when unsure.
        if (result.end == ArchiveImportResult::End::ClearWinner ||
            result.end == ArchiveImportResult::End::NeedsChoice) {
            _add_new_game(result.entry, false);
        }
        return;
    }
    // A game that came as disc or floppy images joins as Add CD's would.
    if (result.entry && result.media_game &&
        (result.end == ArchiveImportResult::End::ClearWinner || result.end == ArchiveImportResult::End::NeedsChoice)) {
        _finish_disc_import({*result.entry, result.disc_choices});
        return;
    }
    // The new game joins, shows, and is named and launched.
    const auto welcome = [this](const Entry& entry) {
        // Joining comes first because it may ask about a game of the same name and because the
        // signals announce a library that already holds the entry. Naming and launching come last,
        // when the list can show the game.
        _add_new_game(entry, true);
        emit games_changed();
        emit game_acted_on(entry);
        launch_.name_then_launch(entry);
    };
    ui::Platform& platform = context_.platform;
    switch (result.end) {
        // A stopped import brings no game and needs no message: the stop was asked for.
        case ArchiveImportResult::End::Stopped:
            return;
        case ArchiveImportResult::End::ExtractionFailed:
            platform.show_error(context_.window, QStringLiteral("Extraction Failed"),
                                QString::fromStdString(result.error));
            return;
        case ArchiveImportResult::End::NoExecutable:
            platform.show_error(
                context_.window, QStringLiteral("No Executable Found"),
                QStringLiteral("No DOS programs (.exe, .com or .bat files) were found in this archive."));
            return;
        case ArchiveImportResult::End::ClearWinner:
            welcome(result.entry);
            return;
        case ArchiveImportResult::End::NeedsChoice:
            // The picker's callback has its own copy of `welcome`, so it can run after this
            // function has returned. The game joins only once `take_chosen_exe` accepts the
            // choice; until then the library does not know it.
            new ExePickerModal(
                context_.window, result.candidates, entry_string(*result.entry, "extracted_path"), result.entry,
                [this, welcome](const Entry& e, const fs::path& chosen, const fs::path& dest) {
                    if (launch_.take_chosen_exe(e, chosen, dest)) {
                        welcome(e);
                    }
                },
                result.reasons);
            return;
    }
}

// Sorts paths into folders and archives and lets the number of usable ones decide the route. Two
// archives and a text file form a batch of two; one folder and a text file are a single folder
// import. Paths of other kinds are skipped silently, which is why `import_command_line` sorts out
// and reports its refusals beforehand.
void ImportCommands::import_paths(const std::vector<fs::path>& paths) {
    std::vector<BatchItem> items;
    for (const fs::path& path : paths) {
        std::error_code ec;
        // The folder test comes first, so a directory called "doom.zip" is treated as a folder.
        // With the error code given, a path that cannot be examined counts as neither kind instead
        // of throwing.
        if (fs::is_directory(path, ec)) {
            items.push_back({path, true});
        } else if (fs::is_regular_file(path, ec) && is_archive_name(path)) {
            items.push_back({path, false});
        }
    }
    if (items.size() > 1) {
        start_batch(std::move(items));
    } else if (items.size() == 1 && items.front().folder) {
        import_cd_folder(items.front().source);
    } else if (items.size() == 1) {
        import_archive(items.front().source);
    }
}

void ImportCommands::import_command_line(const std::vector<fs::path>& given) {
    std::vector<fs::path> importable;
    QStringList refused;
    for (const fs::path& path : given) {
        std::error_code ec;
        // `status` follows symbolic links, so a link whose target is gone is reported as missing.
        // One status serves the three tests below, which therefore agree with each other even if
        // the path changes meanwhile.
        const fs::file_status status = fs::status(path, ec);
        const QString shown = QFile::decodeName(QByteArray::fromStdString(path.string()));
        if (!fs::exists(status)) {
            refused << shown + QStringLiteral("\nThere is no such file or folder.");
        } else if (fs::is_directory(status) || (fs::is_regular_file(status) && is_archive_name(path))) {
            importable.push_back(path);
        } else {
            refused << shown + QStringLiteral("\nThis is neither an archive Tavrin can unpack nor a folder.");
        }
    }
    // The imports start first: they go on while the box is read.
    if (!importable.empty()) {
        import_paths(importable);
    }
    if (!refused.isEmpty()) {
        context_.platform.show_error(context_.window, QStringLiteral("Cannot Import"),
                                     refused.join(QStringLiteral("\n\n")));
    }
}

void ImportCommands::add_cd() {
    const std::optional<fs::path> folder =
        context_.platform.choose_folder(context_.window, QStringLiteral("Select game folder"));
    if (folder) {
        import_cd_folder(*folder);
    }
}

void ImportCommands::import_cd_folder(const fs::path& folder) {
    ui::Platform& platform = context_.platform;
    const std::string stem = folder_name(folder);
    const std::string path_text = folder.string();
    // Counted as running, so that the close waits for its game.
    std::optional<RunningImports::Claim> claim = running_->claim(folder, stem, folder);
    // The claim is refused when this folder is already being imported, for example when it is
    // dropped a second time before the first scan has ended.
    if (!claim) {
        _say_import_running(file_text(stem));
        return;
    }
    for (const Entry& e : context_.library.games()) {
        if (entry_string(*e, "extracted_path") == path_text) {
            if (!platform.ask_yes_no(context_.window, QStringLiteral("Duplicate"),
                                     QStringLiteral("'%1' is already in your library. Re-import it?")
                                         .arg(QString::fromStdString(stem)))) {
                return;
            }
            // One question is enough, even if several entries point at this folder.
            break;
        }
    }
    auto held = std::make_shared<RunningImports::Claim>(std::move(*claim));
    // The stop token has no name because the scan does not look at it: a close that waits for the
    // workers waits until this one has gone through the folder.
    platform.start_worker(context_.jobs, [this, &platform, games = context_.games_database, dest = folder, stem, held,
                                          today = platform.today().toString(Qt::ISODate).toStdString()](
                                             std::stop_token) mutable {
        // The lookup comes first, even for a folder that turns out to hold no disc.
        std::optional<ExodosMatch> match = games->current()->lookup(display_name_from_folder(stem));
        std::optional<Json> record;
        if (match) {
            record = std::move(match->record);
        }
        DiscImportFound found{find_disc_game(dest, stem, record, today), std::nullopt};
        // Programs are looked for only when no disc turned up, so a folder with both counts as a
        // disc game. With neither, both fields of `found` stay empty, and the posted step reads
        // that as nothing found.
        if (!found.disc) {
            ExeDetection installed = detect_exe(dest, stem);
            if (!installed.candidates.empty()) {
                found.installed = game_found({stem, stem, dest.string(), today}, std::move(installed), record);
            }
        }
        held->work_done();
        platform.post(this, [this, found = std::move(found), held = std::move(held)]() mutable {
            // The two finish methods check `closing_` themselves and then join the game quietly.
            // The error box has no such check inside it, so it is tested here: during a close an
            // empty folder ends without a message.
            if (found.disc) {
                _finish_disc_import(*found.disc);
            } else if (found.installed) {
                _finish_archive_import(*found.installed);
            } else if (!closing_) {
                context_.platform.show_error(context_.window, QStringLiteral("No Disc Images Found"),
                                             QStringLiteral("No ISO, BIN, CUE, or IMG files found in that folder."));
            }
            held.reset();
        });
    });
    emit imports_changed();
}

// Ends an import that found disc or floppy images. Settings from an earlier import of the folder
// are merged first, then comes the close, then the question about an installer. Without an
// installer, or when the user runs from disc, the game joins as it was found.
void ImportCommands::_finish_disc_import(const DiscGameFound& found) {
    const Entry entry = make_entry(found.entry);
    if (const Entry earlier = entry_with_folder(context_.library.games(), entry_string(*entry, "extracted_path"))) {
        keep_what_the_user_set(*earlier, *entry);
    }
    // This must come before the installer question: during a close the game joins with its media
    // as they are, and no box opens.
    if (closing_) {
        _add_new_game(entry, false);
        return;
    }
    if (found.installer) {
        const int answer = context_.platform.ask_choice(
            context_.window, QStringLiteral("Install"),
            QStringLiteral("Install %1 now?").arg(QString::fromStdString(entry_name(*entry))),
            {QStringLiteral("Install"), QStringLiteral("Run from disc"), QStringLiteral("Cancel")}, 0);
        // The answer is the position in the list of buttons: 0 installs, 1 goes on to join the
        // game from its disc, and anything else leaves the library untouched.
        if (answer == 0) {
            _install(entry, *found.installer);
            return;
        }
        if (answer != 1) {
            return;  // Cancel, or the box closed
        }
    }
    _join_disc_game(entry, found.choices);
}

// Runs the installer with a freshly made folder as C: and adds the game only after the installer
// has closed and left a program there. The folder belongs to this attempt alone, so it is deleted
// both when the installer cannot be started and when nothing was installed.
void ImportCommands::_install(const Entry& media_entry, const std::string& installer) {
    const std::optional<fs::path> folder =
        make_install_folder(context_.paths.GAMES_DIR, entry_id(*media_entry), context_.library.games());
    if (!folder) {
        context_.platform.show_error(context_.window, QStringLiteral("Install Failed"),
                                     QStringLiteral("No folder could be made for %1 in the games folder:\n%2")
                                         .arg(QString::fromStdString(entry_name(*media_entry)),
                                              file_text(context_.paths.GAMES_DIR)));
        return;
    }
    // C: is the game's own new folder; its media are mounted as they will
    // be when the game runs.
    const Entry installing = make_entry(*media_entry);
    (*installing)["extracted_path"] = folder->string();
    // The callback runs when the installer has closed, possibly long after this function returned,
    // so it holds copies of the entry, the installer's name and the folder. `installed_game` then
    // looks at what the folder contains.
    const bool started = launch_.run_installer(installing, installer, [this, installing, installer, folder = *folder] {
        std::optional<InstalledGame> game = installed_game(*installing, folder, installer);
        if (!game) {
            delete_folder_tree(folder);
            context_.platform.show_error(
                context_.window, QStringLiteral("Nothing Installed"),
                QStringLiteral("%1 was not installed: no program appeared on C: when its installer closed.\n"
                               "The game was not added.")
                    .arg(QString::fromStdString(entry_name(*installing))));
            return;
        }
        _join_disc_game(make_entry(std::move(game->entry)), game->choices);
    });
    if (!started) {
        delete_folder_tree(*folder);
    }
}

// Runs the installer again for a game already in the library, on the folder it has. Unlike a first
// install, a run that leaves no program deletes nothing, because the folder may hold the user's
// files, and the record stays as it was.
void ImportCommands::install_again(const Entry& entry) {
    const std::string installer = entry_string(*entry, "installer");
    const fs::path folder = entry_string(*entry, "extracted_path");
    if (installer.empty()) {
        return;
    }
    launch_.run_installer(entry, installer, [this, entry, installer, folder] {
        // The record is fetched anew: the entry may have been renamed or edited while the
        // installer was open, and writing back the old one would undo that.
        const Entry record = context_.library.current_record(entry);
        std::optional<InstalledGame> game = installed_game(*record, folder, installer);
        if (!game) {
            context_.platform.show_error(context_.window, QStringLiteral("Nothing Installed"),
                                         QStringLiteral("No program of %1 is on C: after its installer closed.")
                                             .arg(QString::fromStdString(entry_name(*record))));
            return;
        }
        // The program chosen before stays while the install kept it.
        const std::string before = entry_string(*record, "cd_exe");
        // If the program set before is among those now on C:, the choice stands. If it is gone, or
        // none was set, the one found by the new install replaces it; that may be empty, and then
        // the picker below opens.
        if (std::find(game->programs.begin(), game->programs.end(), before) == game->programs.end()) {
            (*record)["cd_exe"] = entry_string(game->entry, "cd_exe");
        }
        // The record is stored and saved before the picker opens, so the result of the install is
        // kept even if the user chooses no program.
        context_.library.put_back(record);
        library_.save();
        if (entry_string(*record, "cd_exe").empty()) {
            launch_.pick_disc_exe(record, game->choices);
        }
    });
}

// The common end of a game run from its media and of one just installed. It joins and shows first;
// then it either starts at once, when its program is known or it boots from floppy, or the user
// picks a program from `choices`.
void ImportCommands::_join_disc_game(const Entry& entry, const std::vector<std::string>& choices) {
    _add_new_game(entry, true);
    emit games_changed();
    emit game_acted_on(entry);
    // The program is named: no disc to read, no name to ask for.
    if (!entry_string(*entry, "cd_exe").empty() || boots_from_floppy(*entry)) {
        launch_.show_disc_tip(entry);
        launch_.launch(entry);
        return;
    }
    launch_.pick_disc_exe(entry, choices);
}

// For single imports, which save after each game. The batch importer's callback calls
// `_join_library` directly instead, since that importer saves through a callback of its own.
void ImportCommands::_add_new_game(const Entry& entry, bool ask) {
    _join_library(entry, ask);
    library_.save();
}

void ImportCommands::_join_library(const Entry& entry, bool ask) {
    // The library calls this for a different game with the same name. With `ask` false the test
    // stops before the box and answers no, so both games stay; a batch and a close rely on that.
    // The box has No as its default, because Yes removes the other game.
    context_.library.join(entry, [this, ask](const Entry& other) {
        // Another game of that name: replaced only when the user says so.
        return ask && context_.platform.ask_yes_no(
                          context_.window, QStringLiteral("Same Name"),
                          QStringLiteral("A game named '%1' is already in your library (from %2). Replace it?")
                              .arg(QString::fromStdString(entry_name(*other)),
                                   QString::fromStdString(entry_string(*other, "extracted_path"))),
                          ui::Answer::No);
    });
}

std::unique_ptr<BatchImporter> ImportCommands::_make_batch_importer() {
    // The callbacks hold `this`, and the importer that keeps them is owned by this object. They
    // are its way to the library and the signals, so the batch code needs to know nothing of
    // either.
    BatchImporter::Callbacks callbacks;
    // Nobody is asked in a batch: a game of the same name from another
    // folder stays, and this one gets an id of its own.
    callbacks.add_game = [this](const Entry& entry) {
        _join_library(entry, false);
        emit game_joined();
    };
    callbacks.save = [this] { return context_.library.save(); };
    callbacks.progress = [this] { emit imports_changed(); };
    callbacks.report = [this](const std::string& summary, const std::string& details) {
        // The question goes before the report opens, so the user is not left with a box asking
        // about imports that have already ended.
        _drop_stale_quit_question();
        context_.platform.show_report(context_.window, QStringLiteral("Import Finished"),
                                      QString::fromStdString(summary), QFile::decodeName(details.c_str()));
    };
    return std::make_unique<BatchImporter>(context_.platform, this, context_.jobs, context_.paths,
                                           context_.games_database, context_.library.games(), running_,
                                           std::move(callbacks));
}

void ImportCommands::start_batch(std::vector<BatchItem> items) {
    // One flag for each item, in the same order. The flags are matched to the items by position
    // further down, so `items` must not be reordered or shortened before that.
    const std::vector<bool> known = batches_->known(items);
    const size_t again = static_cast<size_t>(std::count(known.begin(), known.end(), true));
    const QString title = QStringLiteral("Import Games");
    const QString text = QStringLiteral(
                             "Import %1 games?\nEach joins your library as soon as it is ready; none is named "
                             "or launched now.")
                             .arg(items.size());
    ui::Platform& platform = context_.platform;
    if (again == 0) {
        if (!platform.ask_yes_no(context_.window, title, text)) {
            return;
        }
    } else if (again == items.size()) {
        if (!platform.ask_yes_no(context_.window, title,
                                 text + QStringLiteral("\n\nAll of them are already in your library and will be "
                                                       "imported again, without a question for each."))) {
            return;
        }
    } else {
        // Asked once for the whole batch, never for each game.
        const ui::Answer answer = platform.ask_yes_no_cancel(
            context_.window, title,
            text + QStringLiteral("\n\n%1 of them are already in your library.\n\n"
                                  "Yes = import all %2, the %1 again (what you set for them stays)\n"
                                  "No  = import only the %3 new ones")
                       .arg(again)
                       .arg(items.size())
                       .arg(items.size() - again));
        if (answer == ui::Answer::Cancel) {
            return;
        }
        if (answer == ui::Answer::No) {
            // This list cannot end up empty: the branch is reached only when fewer items are known
            // than were given.
            std::vector<BatchItem> fresh;
            for (size_t i = 0; i < items.size(); ++i) {
                if (!known[i]) {
                    fresh.push_back(std::move(items[i]));
                }
            }
            items = std::move(fresh);
        }
    }
    std::error_code ec;
    fs::create_directory(context_.paths.GAMES_DIR, ec);  // a failure shows in the report
    batches_->add(std::move(items));
}

void ImportCommands::stop_batch() { batches_->stop(); }

// Takes back the quit question once nothing is left to stop. It does nothing unless that question
// is open, so it can be called after any release or report.
void ImportCommands::_drop_stale_quit_question() {
    if (asking_to_quit_ && !batches_->active() && running_->labels().empty()) {
        // The flag is cleared before the box is dismissed: `may_close` wakes up from the box and
        // reads the flag to tell a dismissal from the user's own answer.
        asking_to_quit_ = false;
        context_.platform.dismiss_question();
    }
}

// Decides whether the window may go, and on a yes leaves the library complete. False means that it
// stays open and nothing was stopped. With no import running it skips the question and goes
// straight to taking in and saving what has ended.
bool ImportCommands::may_close() {
    if (batches_->active() || !running_->labels().empty()) {
        asking_to_quit_ = true;
        const bool stop = context_.platform.ask_yes_no(context_.window, QStringLiteral("Quit"),
                                                       QStringLiteral("Imports are still running. Stop them and quit?"),
                                                       ui::Answer::No);
        // Dismissed because the imports ended meanwhile: the window stays
        // and shows how they ended.
        const bool still_meant = std::exchange(asking_to_quit_, false);
        // Both conditions are needed: a dismissed box also returns some answer, and whatever that
        // is, it must not count as a wish to quit.
        if (!stop || !still_meant) {
            return false;
        }
        // Each stopped import removes the folder it made; a tool is killed.
        // A running game is no reason to wait: its run stops waiting for it.
        batches_->stop_all();
        context_.jobs.request_stop_all();
        // Waiting comes after the stop requests; the other way round, it would last until each
        // import had ended by itself. Once it returns, the workers have posted what they had to
        // hand over.
        context_.jobs.wait_all();
    }
    // Games whose import had ended join, also one that ended just before the
    // close, so no whole folder is left without its game; then the library
    // is saved once.
    closing_ = true;
    // Runs the steps posted to this object now, since the event loop may not come round again.
    // `closing_` is already set, so the finish methods join their games without opening a box. The
    // flush comes after it, so that games delivered here are taken in first.
    QCoreApplication::sendPostedEvents(this);
    batches_->flush();
    return true;
}

}  // namespace tavrin

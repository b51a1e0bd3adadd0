#include "importing/archive_import.h"

#include <exception>
#include <system_error>

#include "archives/extract.h"
#include "archives/extraction_error.h"
#include "common/fs_paths.h"
#include "common/game_values.h"
#include "importing/stated_title.h"
#include "discs/disc_game.h"
#include "library/library_ops.h"

namespace tavrin {

namespace fs = std::filesystem;

std::string archive_folder_name(const fs::path& archive) {
    const std::string name = archive.filename().string();
    return name.substr(0, name.find('.'));
}

ArchiveImportResult ingest_archive(const ArchiveImport& job, const Paths& paths, const GamesDatabase& database,
                                   std::stop_token stop) {
    ArchiveImportResult result;
    std::error_code ec;
    const bool made_here = !fs::exists(fs::symlink_status(job.dest, ec));
    fs::create_directories(job.dest, ec);
    if (ec) {
        result.error = ec.message() + ": " + job.dest.string();
        return result;
    }
    // A game's folder that is a link to somewhere else would have the archive
    // unpacked there.
    const fs::path games = fs::weakly_canonical(paths.GAMES_DIR, ec);
    const fs::path dest = fs::weakly_canonical(job.dest, ec);
    if (ec || !lies_within(dest.string(), games.string())) {
        result.error = "The game's folder leads out of the games folder: " + job.dest.string();
        return result;
    }
    // What a stopped import made goes: nobody would know the folder.
    const auto stopped = [&] {
        if (made_here) {
            delete_folder_tree(job.dest);
        }
        result.end = ArchiveImportResult::End::Stopped;
        return result;
    };
    try {
        extract_archive(job.archive, job.dest, paths, stop);
    } catch (const std::exception& e) {  // ExtractionError, or a failure of the file system
        if (stop.stop_requested()) {
            return stopped();
        }
        // A folder half unpacked is no game: what this import made goes. One
        // that was there holds an earlier game and stays.
        if (made_here) {
            delete_folder_tree(job.dest);
        }
        // The archive is named first: a member's name alone does not tell
        // which archive failed.
        const auto* extraction = dynamic_cast<const ExtractionError*>(&e);
        const std::string why = extraction != nullptr && !extraction->member.empty()
                                    ? extraction->member + ": " + extraction->reason
                                    : std::string(e.what());
        result.error = "Could not unpack " + job.archive.filename().string() + ": " + why;
        return result;
    }

    ExeDetection found = detect_exe(job.dest, job.stem);
    const std::optional<ConfDiscs> discs = conf_discs(job.dest);
    std::optional<Json> record;
    const auto look_up = [&] {
        if (std::optional<ExodosMatch> match = database.current()->lookup(display_name_from_folder(job.stem))) {
            record = std::move(match->record);
        }
    };
    // A game its configuration runs from a disc image may hold no program;
    // one that came as its disc or floppy images is a disc game.
    if (found.candidates.empty() && !(discs && runs_from_disc(*discs))) {
        look_up();
        if (std::optional<DiscGameFound> disc =
                find_disc_game(job.dest, job.dest.filename().string(), record, job.date_added)) {
            disc->entry["archive_name"] = job.archive.filename().string();
            result = disc_game_found(std::move(*disc));
        } else if (made_here) {
            delete_folder_tree(job.dest);
        }
        if (!result.entry) {
            result.end = ArchiveImportResult::End::NoExecutable;
            return result;
        }
    } else {
        look_up();
    }
    if (stop.stop_requested()) {
        return stopped();
    }
    if (!result.entry) {
        result = game_found({job.dest.filename().string(), job.archive.filename().string(), job.dest.string(),
                             job.date_added, job.stem},
                            std::move(found), record, discs);
    }
    std::error_code path_error;
    (*result.entry)["archive_path"] = fs::absolute(job.archive, path_error).string();
    return result;
}

ArchiveImportResult disc_game_found(DiscGameFound found) {
    ArchiveImportResult result;
    const bool named = !entry_string(found.entry, "cd_exe").empty() || boots_from_floppy(found.entry);
    result.end = named ? ArchiveImportResult::End::ClearWinner : ArchiveImportResult::End::NeedsChoice;
    result.entry = make_entry(std::move(found.entry));
    result.media_game = true;
    result.disc_choices = std::move(found.choices);
    return result;
}

ArchiveImportResult game_found(const NewGame& game, ExeDetection found, const std::optional<Json>& record,
                               const std::optional<ConfDiscs>& discs) {
    ArchiveImportResult result;
    NewGame named = game;
    if (!is_known_record(record) && named.stated_title.empty()) {
        named.stated_title = title_stated_in(game.extracted_path).value_or("");
    }
    result.entry = make_entry(make_import_entry(named, record));
    // The database knows the game better than the configuration it came with.
    if (!is_known_record(record) && found.game_conf) {
        take_game_conf_settings(*result.entry, found.game_conf->conf);
    }
    if (found.game_conf) {
        take_game_conf_dosbox_settings(*result.entry, found.game_conf->conf);
    }
    if (discs) {
        take_conf_discs(*result.entry, *discs);
        if (is_disc_game(*result.entry)) {
            result.end = ArchiveImportResult::End::ClearWinner;
            return result;
        }
    }
    const fs::path exe_path = found.best ? relative_inside(*found.best, game.extracted_path) : fs::path();
    if (!exe_path.empty()) {
        (*result.entry)["exe_path"] = exe_path.string();
        if (!found.best_args.empty()) {
            (*result.entry)["exe_args"] = found.best_args;
        }
        result.end = ArchiveImportResult::End::ClearWinner;
    } else {
        result.end = ArchiveImportResult::End::NeedsChoice;
        result.candidates = std::move(found.candidates);
        result.reasons = std::move(found.reasons);
    }
    return result;
}

}  // namespace tavrin

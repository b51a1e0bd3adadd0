/*
 * Holds the queue of an import batch, words its closing report and examines a game folder for it.
 * `add` stores the items and queues their indices, and `batch_summary` reads the counters kept
 * while the batch runs. `ingest_folder` looks for disc images first and for installed programs
 * second, and gives either outcome back as an `ArchiveImportResult`, so a folder ends in the same
 * terms as an archive.
 */
#include "batches/import_batch.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "common/game_values.h"
#include "discs/disc_game.h"

namespace tavrin {

namespace fs = std::filesystem;

void ImportBatch::add(std::vector<BatchItem> more) {
    for (BatchItem& item : more) {
        // The index is taken before the item goes in: with three items held, two more queue as 3
        // and 4. Indices stay valid when `items` grows and moves its elements; pointers would not.
        waiting.push_back(items.size());
        items.push_back(std::move(item));
    }
}

void lower_thread_priority() {
    // Best effort: at worst the imports keep the priority they had.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
}

// `hardware_concurrency` may answer 0 when the count is unknown; the clamp turns that into 1,
// while 16 cores give 4.
size_t batch_parallelism() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4); }

std::string batch_item_name(const BatchItem& item) {
    return item.folder ? folder_name(item.source) : item.source.filename().string();
}

std::string batch_summary(const ImportBatch& batch) {
    std::string text = "Games added: " + std::to_string(batch.added) +
                       "\nGames whose program is chosen at their first launch: " + std::to_string(batch.needs_program) +
                       "\nFailed: " + std::to_string(batch.failures.size());
    if (!batch.waiting.empty()) {
        text += "\nNot imported, the import was stopped: " + std::to_string(batch.waiting.size());
    }
    if (batch.save_error) {
        text += "\n\nThe library could not be saved: " + *batch.save_error +
                "\nThe games are in the window; the next save that works keeps them.";
    }
    if (!batch.failures.empty()) {
        text += "\n\nThe details name each failure.";
    }
    return text;
}

ArchiveImportResult ingest_folder(const fs::path& folder, const GamesDatabase& database,
                                  const std::string& date_added) {
    const std::string stem = folder_name(folder);
    std::optional<Json> record;
    if (std::optional<ExodosMatch> match = database.current()->lookup(display_name_from_folder(stem))) {
        record = std::move(match->record);
    }
    std::optional<DiscGameFound> found = find_disc_game(folder, stem, record, date_added);
    if (!found) {
        ExeDetection installed = detect_exe(folder, stem);
        if (installed.candidates.empty()) {
            ArchiveImportResult result;
            result.end = ArchiveImportResult::End::NoExecutable;
            result.error = "No disc images and no DOS programs in that folder.";
            return result;
        }
        return game_found({stem, stem, folder.string(), date_added}, std::move(installed), record);
    }
    // Nobody is asked in a batch: only a game with one program settles it.
    if (found->choices.size() == 1) {
        found->entry["cd_exe"] = found->choices.front();
    }
    return disc_game_found(std::move(*found));
}

}  // namespace tavrin

#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "importing/archive_import.h"
#include "metadata/games_database.h"

namespace tavrin {

// One thing a batch imports: an archive, or a game folder kept where it is.
struct BatchItem {
    std::filesystem::path source;
    bool folder = false;
};

// A batch of imports: what waits, what runs, and how the finished ones ended.
struct ImportBatch {
    std::vector<BatchItem> items;
    std::vector<size_t> waiting;  // indices into `items` not started yet, oldest first
    size_t running = 0;
    size_t started = 0;  // items taken from `waiting`, started or refused at once
    std::string latest;  // the name of the item started last
    bool stopping = false;

    int added = 0;                      // joined with their program
    int needs_program = 0;              // joined without one: chosen at their first launch
    std::vector<std::string> failures;  // "doom.zip: reason", in the order they ended
    // Why the library could not be saved, while no later save has worked.
    std::optional<std::string> save_error;

    void add(std::vector<BatchItem> more);
    size_t total() const { return items.size(); }
    size_t finished() const { return started - running; }
    // Nothing runs and nothing more will start.
    bool over() const { return running == 0 && (waiting.empty() || stopping); }
};

// How many imports of a batch run at once: one a core, at most four.
size_t batch_parallelism();

// Lowers the calling thread's scheduling priority (and that of the programs
// it starts): a batch's imports then leave the processor to the window first.
void lower_thread_priority();

// The name a batch item goes by in its progress and its failures.
std::string batch_item_name(const BatchItem& item);

// The batch's closing report: the counts, a line for what a stop left out,
// and the library file's failure when the last save failed.
std::string batch_summary(const ImportBatch& batch);

// A game folder of a batch, away from the window: a folder holding disc
// images becomes a disc game (its program from `database`, or the disc's
// only one), any other a game installed in place. Touches neither the
// library nor its file.
ArchiveImportResult ingest_folder(const std::filesystem::path& folder, const GamesDatabase& database,
                                  const std::string& date_added);

}  // namespace tavrin

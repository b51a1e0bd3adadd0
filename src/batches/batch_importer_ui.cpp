/*
 * Runs the batches from the UI thread. pump() is the centre: it hands waiting items to workers
 * while slots and folders are free, then saves for, removes and reports the batches that are over.
 * A worker posts its result back to item_done(), which counts it, lets the game join and pumps
 * again, so each finished import can start the next. Workers touch none of the importer's members,
 * which is why there are no locks. Saves are spaced out by save_when_due() and its timer.
 */
#include "batches/batch_importer.h"

#include <QString>
#include <algorithm>

#include "common/game_values.h"
#include "importing/import_target.h"
#include "library/library_ops.h"
#include "ui/platform.h"

namespace tavrin {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The platform, the runner and the library are held by reference and must outlive the importer.
// Lookups in the library therefore see the games that joined in the meantime.
BatchImporter::BatchImporter(ui::Platform& platform, QObject* context, JobRunner& jobs, Paths paths,
                             std::shared_ptr<const GamesDatabase> games, const Library& library,
                             std::shared_ptr<RunningImports> running, Callbacks callbacks)
    : platform_(platform),
      context_(context),
      jobs_(jobs),
      paths_(std::move(paths)),
      games_(std::move(games)),
      library_(library),
      running_(std::move(running)),
      callbacks_(std::move(callbacks)) {}

void BatchImporter::add(std::vector<BatchItem> items) {
    if (batches_.empty() || batches_.back().stopping) {
        batches_.emplace_back().id = next_id_++;
    }
    batches_.back().add(std::move(items));
    pump();
}

void BatchImporter::stop() {
    // The pump starts nothing for a stopping batch, but it refreshes the display and lets a batch
    // that is already over leave and report.
    if (!batches_.empty()) {
        batches_.back().stopping = true;
        pump();
    }
}

// Does not pump: with `quitting_` set, pump() returns at once, so no import starts and no report
// appears. Games that still join wait for flush() to be saved.
void BatchImporter::stop_all() {
    quitting_ = true;
    for (Batch& batch : batches_) {
        batch.stopping = true;
    }
}

void BatchImporter::flush() {
    if (unsaved_ > 0) {
        save_now();
    }
}

std::vector<bool> BatchImporter::known(const std::vector<BatchItem>& items) const {
    // Built once for the whole list and asked for each archive. Folders are looked up in the
    // library by their own path instead.
    const EarlierImports earlier(library_, paths_.GAMES_DIR);
    std::vector<bool> out;
    out.reserve(items.size());
    for (const BatchItem& item : items) {
        out.push_back(item.folder ? entry_with_folder(library_, item.source) != nullptr
                                  : !archive_folder_name(item.source).empty() && earlier.of(item.source) != nullptr);
    }
    return out;
}

void BatchImporter::pump() {
    if (quitting_) {
        return;
    }
    const std::string today = platform_.today().toString(Qt::ISODate).toStdString();
    // Counts the running imports of stopping batches too, so the limit holds across all batches: a
    // new batch gets only the slots an older one has left.
    size_t running = 0;
    for (const Batch& batch : batches_) {
        running += batch.running;
    }
    for (Batch& batch : batches_) {
        for (auto it = batch.waiting.begin();
             it != batch.waiting.end() && !batch.stopping && running < batch_parallelism();) {
            const BatchItem item = batch.items[*it];
            const std::string name = batch_item_name(item);
            const bool archive_unnamed = !item.folder && archive_folder_name(item.source).empty();
            if (archive_unnamed) {
                // Fails without a worker or a slot, but counts as started because it has left the
                // waiting list.
                batch.failures.push_back(name + ": the name has nothing in front of its first dot");
                it = batch.waiting.erase(it);
                ++batch.started;
                continue;
            }
            const auto busy = [this](const fs::path& f) { return running_->busy(f); };
            // A folder is imported where it stands. An archive's folder is chosen with the busy
            // ones in view, and only now, since the answer depends on which games have joined and
            // which imports are running.
            const fs::path dest =
                item.folder ? item.source : archive_target(library_, paths_.GAMES_DIR, item.source, busy).dest;
            // The same archive is not imported twice at once, whatever folder it would get.
            // Otherwise the claim decides, and gives nothing when the folder is taken.
            std::optional<RunningImports::Claim> claim =
                running_->importing(item.source) ? std::nullopt : running_->claim(dest, name, item.source);
            if (!claim) {
                // Its folder or its archive is busy: a later item goes first,
                // and this one once they are free.
                ++it;
                continue;
            }
            it = batch.waiting.erase(it);
            ++batch.started;
            ++batch.running;
            ++running;
            batch.latest = name;
            auto held = std::make_shared<RunningImports::Claim>(std::move(*claim));
            // The worker gets copies, and the batch's id instead of a reference, since the batch
            // may be gone from the list by the time the result arrives. `self` is only used in the
            // posted call, back on the UI thread. The claim is shared so that it can pass from the
            // worker to that call.
            platform_.start_worker(jobs_, [&platform = platform_, context = context_, self = this, id = batch.id,
                                           item, dest, stem = archive_folder_name(item.source), name, today,
                                           paths = paths_, games = games_, held](std::stop_token stop) mutable {
                lower_thread_priority();
                ArchiveImportResult result =
                    item.folder ? ingest_folder(item.source, *games, today)
                                : ingest_archive({item.source, dest, stem, today}, paths, *games, stop);
                // The folder stays claimed until the game has joined: an
                // item of the same archive then finds it in the library.
                held->work_done();
                platform.post(context, [self, id, name, result = std::move(result), held = std::move(held)]() mutable {
                    self->item_done(id, name, std::move(result));
                    held.reset();
                });
            });
        }
    }

    // Batches that are over leave before they report: a report's box lets
    // posted work run, which may pump again.
    const bool ending = std::any_of(batches_.begin(), batches_.end(), [](const Batch& b) { return b.over(); });
    // Saves before the batches are moved out, because save_now() records its outcome only in those
    // still listed. A failed save is tried again here even with `unsaved_` at 0, as save_now()
    // clears that count whether or not the save works.
    if (ending && (unsaved_ > 0 || std::any_of(batches_.begin(), batches_.end(),
                                         [](const Batch& b) { return b.over() && b.save_error; }))) {
        save_now();
    }
    // Batches report in the order they were made: one whose last import
    // ends before an earlier batch's waits for it.
    std::vector<Batch> over;
    while (!batches_.empty() && batches_.front().over()) {
        over.push_back(std::move(batches_.front()));
        batches_.pop_front();
    }
    callbacks_.progress();
    for (const Batch& batch : over) {
        std::string details;
        for (const std::string& failure : batch.failures) {
            details += (details.empty() ? "" : "\n") + failure;
        }
        callbacks_.report(batch_summary(batch), details);
    }
}

void BatchImporter::item_done(int batch_id, const std::string& name, ArchiveImportResult result) {
    Batch* batch = nullptr;
    for (Batch& b : batches_) {
        batch = b.id == batch_id ? &b : batch;
    }
    if (batch == nullptr) {
        return;
    }
    // Frees the slot for every outcome; the pump at the end can then fill it.
    --batch->running;
    switch (result.end) {
        // A stopped import is neither a failure nor an added game, so it leaves no line in the
        // report.
        case ArchiveImportResult::End::Stopped:
            break;
        case ArchiveImportResult::End::ExtractionFailed:
            batch->failures.push_back(name + ": " + result.error);
            break;
        case ArchiveImportResult::End::NoExecutable:
            batch->failures.push_back(name + ": " +
                                      (result.error.empty()
                                           ? "No DOS programs (.exe, .com or .bat files) were found in this archive."
                                           : result.error));
            break;
        case ArchiveImportResult::End::ClearWinner:
        case ArchiveImportResult::End::NeedsChoice:
            // Looked up before add_game(), which puts the new game in place of the old one;
            // afterwards the user's own settings could no longer be carried over.
            if (const Entry earlier = entry_with_folder(library_, entry_string(*result.entry, "extracted_path"))) {
                keep_what_the_user_set(*earlier, result);
            }
            ++(result.end == ArchiveImportResult::End::ClearWinner ? batch->added : batch->needs_program);
            callbacks_.add_game(result.entry);
            if (quitting_) {
                ++unsaved_;  // saved once by flush()
            } else {
                game_joined();
            }
            break;
    }
    pump();
}

void BatchImporter::game_joined() {
    ++unsaved_;
    save_when_due();
}

void BatchImporter::save_when_due() {
    size_t total = 0;
    for (const Batch& batch : batches_) {
        total += batch.total();
    }
    // A save covers a tenth of the batch at least, unless the last one is
    // SAVE_MAX_AGE old: a long batch is not saved a hundred times, and a
    // stalled one still keeps what joined.
    const Clock::duration since = Clock::now() - last_save_;
    // With 200 items in all batches together, 20 unsaved games make a save due after 500 ms; with
    // 19 it is due after 5000 ms.
    const Clock::duration due = unsaved_ * 10 >= total ? SAVE_INTERVAL : SAVE_MAX_AGE;
    if (since >= due) {
        save_now();
    } else if (!save_timer_armed_) {
        // Looked at again once SAVE_INTERVAL has passed, as a tenth may have
        // joined by then, or else when the last save is SAVE_MAX_AGE old.
        save_timer_armed_ = true;
        // With 19 of 200 waiting and the last save 200 ms old, the timer runs 300 ms. If there is
        // still less than a tenth then, the next wait is about 4500 ms. Rounding up keeps the
        // timer from being set shorter than the time left.
        const Clock::duration next = (since < SAVE_INTERVAL ? Clock::duration(SAVE_INTERVAL) : due) - since;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next);
        platform_.start_timer(context_, static_cast<int>(wait.count()), [this] {
            // Cleared first, so that save_when_due() can arm the timer again. A save made in the
            // meantime leaves nothing to do.
            save_timer_armed_ = false;
            if (unsaved_ > 0) {
                save_when_due();
            }
        });
    }
}

void BatchImporter::save_now() {
    unsaved_ = 0;
    last_save_ = Clock::now();
    const std::optional<std::string> error = callbacks_.save();
    // Each save overwrites the last outcome in every listed batch, so a later success clears an
    // earlier error.
    for (Batch& batch : batches_) {
        batch.save_error = error;
    }
}

}  // namespace tavrin

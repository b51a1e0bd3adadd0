#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/job_runner.h"
#include "common/paths.h"
#include "batches/import_batch.h"
#include "importing/running_imports.h"
#include "library/entry.h"
#include "metadata/games_database.h"

class QObject;

namespace tavrin {

namespace ui {
class Platform;
}

// Batches of archives or game folders imported in the background: a few at
// a time, each into a folder of its own and never two into one folder, each
// game joining the library as soon as it is ready. The library file is
// saved at most every SAVE_INTERVAL while games join, once a tenth of the
// batch (or SAVE_MAX_AGE) is waiting, and once at each batch's end. A
// stopped batch starts nothing more; what is added after a stop forms a new
// batch. Works on the UI thread; its imports are jobs of the runner it is
// given.
class BatchImporter {
public:
    struct Callbacks {
        // A finished game joins the library (in place of the game of its
        // folder) and shows; the importer saves.
        std::function<void(const Entry&)> add_game;
        // Writes the library file; the reason when it could not be written.
        std::function<std::optional<std::string>()> save;
        // What the window shows of the batches changed.
        std::function<void()> progress;
        // A batch is over: its report (the counts, and the failures one a line).
        std::function<void(const std::string& summary, const std::string& details)> report;
    };

    static constexpr std::chrono::milliseconds SAVE_INTERVAL{500};
    static constexpr std::chrono::milliseconds SAVE_MAX_AGE{5000};

    // `context` lives as long as the importer: what workers hand back runs
    // only while it exists. `library` is read to find where each game goes;
    // every import looks its game up in `games`.
    BatchImporter(ui::Platform& platform, QObject* context, JobRunner& jobs, Paths paths,
                  std::shared_ptr<const GamesDatabase> games, const Library& library,
                  std::shared_ptr<RunningImports> running, Callbacks callbacks);

    // Joins the newest batch unless it is stopping; otherwise starts a batch.
    void add(std::vector<BatchItem> items);
    // Stops the newest batch: its running imports finish, nothing more starts.
    void stop();
    // Starts what may start now (a folder an item waits for may have been
    // released) and reports the batches that are over, in the order they were
    // made.
    void pump();
    // At quit: every batch stops and reports nothing more; games whose
    // import had ended still join.
    void stop_all();
    // Saves now when games joined since the last save.
    void flush();

    // True while any batch has items running or waiting.
    bool active() const { return !batches_.empty(); }
    // The batch the window shows (the newest), or null.
    const ImportBatch* shown() const { return batches_.empty() ? nullptr : &batches_.back(); }
    // For each item, whether it is in the library already: the game of the
    // same archive file or of the same game folder.
    std::vector<bool> known(const std::vector<BatchItem>& items) const;

private:
    void item_done(int batch_id, const std::string& name, ArchiveImportResult result);
    // A game joined: saved now when the last save is SAVE_INTERVAL old, else
    // by a timer when that time is up.
    void game_joined();
    void save_when_due();
    void save_now();

    ui::Platform& platform_;
    QObject* context_;
    JobRunner& jobs_;
    Paths paths_;
    std::shared_ptr<const GamesDatabase> games_;
    const Library& library_;
    std::shared_ptr<RunningImports> running_;
    Callbacks callbacks_;

    struct Batch : ImportBatch {
        int id = 0;
    };
    std::list<Batch> batches_;  // oldest first; only the newest may be not stopping
    int next_id_ = 1;
    bool quitting_ = false;

    size_t unsaved_ = 0;  // games joined since the last save
    bool save_timer_armed_ = false;
    std::chrono::steady_clock::time_point last_save_{};
};

}  // namespace tavrin

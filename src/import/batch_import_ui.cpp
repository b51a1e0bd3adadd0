// A batch of archives or game folders, imported in the background: a few at
// a time, never two into one folder, each game joining the library as soon
// as it is ready, with the progress shown under the buttons and one report
// at the end.
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "app/app.h"
#include "ui/style.h"

namespace tavrin {

namespace fs = std::filesystem;

// Builds the bar hidden. _start_batch shows it and _pump_batch updates it and hides it again, so
// this must have run before either of them.
QWidget* App::_build_batch_bar() {
    batch_bar = new QWidget(root_);
    auto* layout = new QHBoxLayout(batch_bar);
    layout->setContentsMargins(14, 6, 14, 0);
    layout->setSpacing(6);
    batch_progress = new QProgressBar(batch_bar);
    batch_progress->setTextVisible(false);
    batch_progress->setFixedHeight(10);
    batch_progress->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: 1px solid %2; }"
                                                 "QProgressBar::chunk { background: %3; }")
                                      .arg(ui::LIST_BG, ui::BORDER, ui::MATCH_GREEN));
    btn_stop_batch = ui::pill_button(QStringLiteral("\u25a0  Stop"), batch_bar);
    layout->addWidget(batch_progress, 1);
    layout->addWidget(btn_stop_batch);
    connect(btn_stop_batch, &QPushButton::clicked, this, [this] { _stop_batch(); });
    batch_bar->hide();
    return batch_bar;
}

// Asks once for the whole selection, then queues it. Refusing leaves a batch that is already
// running as it was.
void App::_start_batch(std::vector<BatchItem> items) {
    // A folder is known by its full path, an archive by its file name alone, matching what the
    // single import compares.
    const auto known = [this](const BatchItem& item) {
        return std::any_of(library.begin(), library.end(), [&](const Entry& e) {
            return item.folder ? entry_string(*e, "extracted_path") == item.source.string()
                               : entry_string(*e, "archive_name") == item.source.filename().string();
        });
    };
    // Counts against the library only, not within the selection. With five items chosen and two of
    // them known, the question names 5 games and adds that 2 will be imported again.
    const auto again = std::count_if(items.begin(), items.end(), known);
    QString text = QStringLiteral(
                       "Import %1 games?\nEach joins your library as soon as it is ready; none is named "
                       "or launched now.")
                       .arg(items.size());
    if (again > 0) {
        text += QStringLiteral(
                    "\n\n%1 of them are already in your library and will be imported again, "
                    "without a question for each.")
                    .arg(again);
    }
    if (!platform_.ask_yes_no(root_, QStringLiteral("Import Games"), text)) {
        return;
    }
    std::error_code ec;
    fs::create_directory(paths_.GAMES_DIR, ec);  // a failure shows in the report
    // Items chosen while a batch is under way join it, so one bar and one report cover both
    // selections.
    if (!batch_) {
        batch_.emplace();
        batch_bar->show();
    }
    batch_->add(std::move(items));
    _pump_batch();
}

// Only keeps further items from starting: imports already running go on, and their games still
// join through _batch_item_done. The pump is called at once so that a batch with nothing left to
// wait for can end here.
void App::_stop_batch() {
    if (batch_) {
        batch_->stopping = true;
        _pump_batch();
    }
}

// Starts what can start, updates the bar and ends the batch when it is over. It is called whenever
// that may have changed: items added, a stop, an item done, or a single import freeing its folder.
// Without a batch it does nothing.
void App::_pump_batch() {
    if (!batch_) {
        return;
    }
    ImportBatch& batch = *batch_;
    const std::string today = platform_.today().toString(Qt::ISODate).toStdString();
    // `waiting` holds indexes into `items`. The body moves the iterator itself, since erase
    // already returns the next one. With room for two, "doom.zip", "doom.7z" and "keen.zip" start
    // as doom.zip and keen.zip; doom.7z stays waiting until the folder "doom" is free.
    for (auto it = batch.waiting.begin();
         it != batch.waiting.end() && !batch.stopping && batch.running < batch_parallelism();) {
        const BatchItem item = batch.items[*it];
        const std::string name = batch_item_name(item);
        const std::string stem = item.folder ? name : archive_folder_name(item.source);
        if (stem.empty()) {
            // Settled without a worker, so `started` goes up but `running` does not.
            batch.failures.push_back(name + ": the name has nothing in front of its first dot");
            it = batch.waiting.erase(it);
            ++batch.started;
            continue;
        }
        // A game folder is imported where it lies; only an archive gets a folder under GAMES_DIR.
        const fs::path dest = item.folder ? item.source : paths_.GAMES_DIR / stem;
        std::optional<RunningImports::Claim> claim = running_imports_->claim(dest, name);
        if (!claim) {
            ++it;  // that folder is busy: a later item goes first
            continue;
        }
        it = batch.waiting.erase(it);
        ++batch.started;
        ++batch.running;
        batch.latest = name;
        auto held = std::make_shared<RunningImports::Claim>(std::move(*claim));
        // The worker receives copies, including the date read on this side, and never touches the
        // batch. Counters and lists change only in the posted call.
        platform_.start_worker([&platform = platform_, app = QPointer<App>(this), paths = paths_, item, dest, stem,
                                name, today, held]() mutable {
            lower_thread_priority();
            ArchiveImportResult result = item.folder ? ingest_folder(item.source, paths, today)
                                                     : ingest_archive({item.source, dest, stem, today}, paths);
            held.reset();  // the folder is free before the next item may take it
            platform.post(qApp, [app, name, result = std::move(result)] {
                if (app) {
                    app->_batch_item_done(name, result);
                }
            });
        });
    }
    batch_progress->setRange(0, static_cast<int>(batch.total()));
    batch_progress->setValue(static_cast<int>(batch.finished()));
    if (!batch.over()) {
        _show_running_imports();
        return;
    }
    // Over: the report, with the window back as it was before the batch.
    const ImportBatch done = std::move(batch);
    // `batch` refers into `batch_` and must not be used from here on; `done` has the contents.
    // Clearing before the report also means that a pump arriving while it is shown finds no batch
    // and cannot report twice.
    batch_.reset();
    batch_bar->hide();
    _show_running_imports();
    QString details;
    for (const std::string& failure : done.failures) {
        // The lines begin with file names kept as raw bytes, hence decodeName. The newline after
        // the last one is trimmed below.
        details += QFile::decodeName(failure.c_str()) + QLatin1Char('\n');
    }
    platform_.show_report(root_, QStringLiteral("Import Finished"), QString::fromStdString(batch_summary(done)),
                          details.trimmed());
}

// Gives back the item's slot first, so that the pump at the end can fill it with a waiting item.
void App::_batch_item_done(const std::string& name, const ArchiveImportResult& result) {
    if (!batch_) {
        return;
    }
    --batch_->running;
    switch (result.end) {
        case ArchiveImportResult::End::ExtractionFailed:
            batch_->failures.push_back(name + ": " + result.error);
            break;
        case ArchiveImportResult::End::NoExecutable:
            batch_->failures.push_back(
                name + ": " + (result.error.empty() ? "No .exe files were found in this archive." : result.error));
            break;
        case ArchiveImportResult::End::ClearWinner:
        case ArchiveImportResult::End::NeedsChoice:
            // Both kinds join the library and differ only in the counter. A game that needs a
            // choice is added without its program, and no picker opens.
            ++(result.end == ArchiveImportResult::End::ClearWinner ? batch_->added : batch_->needs_program);
            // Nobody is asked in a batch: a game of the same name from
            // another folder stays, and this one gets an id of its own.
            _add_new_game(result.entry, false);
            _refresh_keeping_view();
            break;
    }
    _pump_batch();
}

}  // namespace tavrin

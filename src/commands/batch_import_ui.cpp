// The window's side of batch imports (the batches themselves are the
// BatchImporter's): the question before a batch, the progress shown under
// the buttons, Stop, and the report at each batch's end.
#include <QFile>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "window/app.h"
#include "ui/style.h"

namespace tavrin {

namespace fs = std::filesystem;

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

std::unique_ptr<BatchImporter> App::_make_batch_importer() {
    BatchImporter::Callbacks callbacks;
    // Nobody is asked in a batch: a game of the same name from another
    // folder stays, and this one gets an id of its own.
    callbacks.add_game = [this](const Entry& entry) {
        _join_library(entry, false);
        _refresh_keeping_view();
    };
    callbacks.save = [this] { return _write_library(); };
    callbacks.progress = [this] {
        const ImportBatch* batch = batches_->shown();
        batch_bar->setVisible(batch != nullptr);
        if (batch != nullptr) {
            batch_progress->setRange(0, static_cast<int>(batch->total()));
            batch_progress->setValue(static_cast<int>(batch->finished()));
        }
        _show_running_imports();
    };
    callbacks.report = [this](const std::string& summary, const std::string& details) {
        platform_.show_report(root_, QStringLiteral("Import Finished"), QString::fromStdString(summary),
                              QFile::decodeName(details.c_str()));
    };
    return std::make_unique<BatchImporter>(platform_, this, jobs_, paths_, games_database_, library,
                                           running_imports_, std::move(callbacks));
}

void App::_start_batch(std::vector<BatchItem> items) {
    const size_t again = batches_->known(items);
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
    batches_->add(std::move(items));
}

void App::_stop_batch() { batches_->stop(); }

}  // namespace tavrin

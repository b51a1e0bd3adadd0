#pragma once

#include <QObject>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "batches/batch_importer.h"
#include "commands/command_context.h"
#include "commands/launch_commands.h"
#include "commands/library_commands.h"
#include "discs/disc_game.h"
#include "importing/archive_import.h"
#include "importing/running_imports.h"

namespace tavrin {

namespace ui {
class WindowSettings;
}

// The commands that bring games in: Add Zip, Add CD, archives and folders
// dropped or given on the command line, batches of them, and what the
// window's close means while imports run.
class ImportCommands : public QObject {
    Q_OBJECT

public:
    // Add Zip's chooser opens where `settings` remember it.
    ImportCommands(const CommandContext& context, LibraryCommands& library, LaunchCommands& launch,
                   ui::WindowSettings& settings);
    ~ImportCommands() override;

    void add_archive();
    void import_archive(const std::filesystem::path& archive);
    // One archive is imported as Add Zip imports it, one folder as Add CD;
    // several form a batch. Anything else is left alone.
    void import_paths(const std::vector<std::filesystem::path>& paths);
    // Paths the program was started with: imported as dropped, with an
    // error box naming each one that is neither an archive nor a folder.
    void import_command_line(const std::vector<std::filesystem::path>& given);
    void add_cd();
    void import_cd_folder(const std::filesystem::path& folder);
    // A batch of archives or game folders, imported in the background. Asks
    // once; joins a batch that runs unless it is stopping.
    void start_batch(std::vector<BatchItem> items);
    // Lets the running imports of the shown batch finish and starts no new one.
    void stop_batch();

    // Closing the window while imports run: asks, then stops them and waits
    // for their workers; games whose import has ended join the library
    // quietly. False when the window stays open.
    bool may_close();

    // What the window shows of the imports.
    std::vector<std::string> running_labels() const { return running_->labels(); }
    const ImportBatch* shown_batch() const { return batches_->shown(); }

signals:
    // A game joined: the list is made anew, with no row selected.
    void games_changed();
    // The game joined is the one the user works on now.
    void game_acted_on(const Entry& entry);
    // A game of a batch joined: the list keeps what it shows.
    void game_joined();
    // The running imports or a batch's progress changed.
    void imports_changed();

private:
    // The box saying that an import into `folder` runs already.
    void _say_import_running(const QString& folder);
    void _finish_archive_import(ArchiveImportResult result);
    // A new disc game joins in place of any earlier one with its id, keeping
    // what the user set on the game of its folder, then its program is taken
    // or chosen.
    void _finish_disc_import(const DiscGameFound& found);
    // An imported game joins the library last, in place of the entry of its
    // folder or of its id, and is saved. Another game's entry with its id is
    // replaced only when `ask` is set and the user agrees; otherwise the new
    // game takes an id of its own (doom-2).
    void _add_new_game(const Entry& entry, bool ask);
    void _join_library(const Entry& entry, bool ask);
    std::unique_ptr<BatchImporter> _make_batch_importer();
    // The question whether to stop the imports and quit means nothing once
    // they have all ended: it closes, and the window shows what came of them.
    void _drop_stale_quit_question();

    CommandContext context_;
    LibraryCommands& library_;
    LaunchCommands& launch_;
    ui::WindowSettings& settings_;
    std::shared_ptr<RunningImports> running_ = RunningImports::create();
    std::unique_ptr<BatchImporter> batches_;
    // The window is closing: an import that ends now adds its game without
    // asking or launching anything.
    bool closing_ = false;
    // The close asks whether to stop the imports.
    bool asking_to_quit_ = false;
};

}  // namespace tavrin

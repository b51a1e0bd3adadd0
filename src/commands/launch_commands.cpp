#include "commands/launch_commands.h"

#include <QString>
#include <algorithm>

#include "common/fs_paths.h"
#include "detection/exe_detection.h"
#include "dialogs/exe_picker_modal.h"
#include "discs/disc_game.h"
#include "importing/import_target.h"
#include "launch/launch_command.h"
#include "launch/setup_program.h"
#include "ui/platform.h"

namespace tavrin {

namespace {

const QString DOSBOX_NOT_FOUND_TEXT = QStringLiteral(
    "DOSBox Staging not found.\n"
    "Unpack the DOSBox Staging release (dosbox-staging-linux-x86_64-v0.82.2) in the folder next to tavrin_linux,\n"
    "or install dosbox-staging or dosbox so that it is on the search path,\n"
    "or download from: https://www.dosbox-staging.org/");

}  // namespace

LaunchCommands::LaunchCommands(const CommandContext& context, LibraryCommands& library)
    : context_(context), library_(library) {}

void LaunchCommands::launch(const Entry& entry) {
    ui::Platform& platform = context_.platform;
    switch (launch_refusal(context_.dosbox, *entry)) {
        case LaunchRefusal::NoEmulator:
            platform.show_error(context_.window, QStringLiteral("DOSBox Not Found"), DOSBOX_NOT_FOUND_TEXT);
            return;
        case LaunchRefusal::NoDiscExe:
            platform.show_warning(context_.window, QStringLiteral("No Disc Exe Set"),
                                  QStringLiteral("No executable set for this CD game.\n"
                                                 "Remove and re-add via Add CD to scan the disc."));
            return;
        case LaunchRefusal::NoExePath:
            change_exe(entry);
            return;
        case LaunchRefusal::None:
            break;
    }
    _start_run(entry, compose_launch_command(*context_.dosbox, *entry, context_.paths.DOSBOX_CONF), true);
}

void LaunchCommands::_start_run(const Entry& entry, const std::vector<std::string>& cmd, bool game,
                                std::function<void()> then) {
    ui::Platform& platform = context_.platform;
    const Paths& paths = context_.paths;
    // A game whose set-up never ran here and that has a set-up program is
    // pointed to it once a session, at its launch.
    const bool hint = game && entry_string(*entry, "setup_exe").empty() && hinted_.insert(entry_id(*entry)).second;
    // The run works on its own copy of the entry: the record may change in
    // the window while the game runs. It reaches the commands only through
    // what it posts; a stop leaves the emulator running by itself.
    platform.start_worker(context_.jobs, [this, &platform, cmd, entry, copy = Json(*entry), game, hint, then,
                                          runs = context_.emulator_runs, location = *context_.dosbox,
                                          places = RunPlaces{paths.CONTROLLER_MAPS_DIR, paths.BUNDLED_MAPPERS_DIR,
                                                             paths.RUNS_DIR}](std::stop_token stop) {
        if (hint && !find_setup_programs(copy).fitting.empty()) {
            platform.post(this, [this, name = entry_name(copy)] {
                emit status(QStringLiteral("%1 has a set-up program for its sound and controls: "
                                           "right-click it \u2192 Run Set-up")
                                .arg(QString::fromStdString(name)));
            });
        }
        run_emulator(
            *runs, location, cmd, copy, places,
            [&platform, &stop](const std::vector<std::string>& command) {
                return platform.run_emulator(command, stop);
            },
            [this, &platform, &entry, &stop, game](const ProcessResult& run) {
                // A run stopped with the window did not fail: the game goes on.
                // A game booted from its floppy, or a set-up program, has no
                // program to choose.
                if (game && run.started && !run.succeeded() && !stop.stop_requested() && !boots_from_floppy(*entry)) {
                    platform.post(this, [this, entry] { change_exe(context_.library.current_record(entry)); });
                }
            });
        if (then && !stop.stop_requested()) {
            platform.post(this, then);
        }
    });
}

bool LaunchCommands::run_installer(const Entry& entry, const std::string& installer, std::function<void()> then) {
    if (!context_.dosbox) {
        context_.platform.show_error(context_.window, QStringLiteral("DOSBox Not Found"), DOSBOX_NOT_FOUND_TEXT);
        return false;
    }
    _start_run(entry, compose_setup_command(*context_.dosbox, *entry, installer, context_.paths.DOSBOX_CONF), false,
               std::move(then));
    return true;
}

void LaunchCommands::run_setup(const Entry& entry) {
    if (!context_.dosbox) {
        context_.platform.show_error(context_.window, QStringLiteral("DOSBox Not Found"), DOSBOX_NOT_FOUND_TEXT);
        return;
    }
    // The game's folder and first disc are read on a worker.
    context_.platform.start_worker(context_.jobs, [this, &platform = context_.platform, entry,
                                                   copy = Json(*entry)](std::stop_token) {
        SetupPrograms programs = find_setup_programs(copy);
        platform.post(this, [this, entry, programs = std::move(programs)] { _choose_setup(entry, programs); });
    });
}

void LaunchCommands::_choose_setup(const Entry& entry, const SetupPrograms& programs) {
    const Entry record = context_.library.current_record(entry);
    if (const std::optional<std::string> settled = settled_setup_program(*record, programs)) {
        _run_setup(record, *settled);
        return;
    }
    if (programs.all.empty()) {
        context_.platform.show_error(context_.window, QStringLiteral("No Set-up Program"),
                                     QStringLiteral("%1 has no program to run as its set-up.")
                                         .arg(QString::fromStdString(entry_name(*record))));
        return;
    }
    // The set-up programs first, then every other program of the game.
    std::vector<std::string> choices = programs.fitting;
    for (const std::string& program : programs.all) {
        if (std::find(choices.begin(), choices.end(), program) == choices.end()) {
            choices.push_back(program);
        }
    }
    new IsoExePickerModal(
        context_.window, std::move(choices), record,
        [this](const Entry& e, const std::string& setup) { _run_setup(context_.library.current_record(e), setup); },
        {QStringLiteral("Select Set-up Program"),
         QStringLiteral("Select the program that sets up the game's sound and controls:")});
}

void LaunchCommands::_run_setup(const Entry& record, const std::string& setup) {
    // Kept, so that the next Run Set-up asks nothing.
    if (entry_string(*record, "setup_exe") != setup) {
        (*record)["setup_exe"] = setup;
        context_.library.put_back(record);
        library_.save();
    }
    _start_run(record, compose_setup_command(*context_.dosbox, *record, setup, context_.paths.DOSBOX_CONF), false);
}

void LaunchCommands::change_exe(const Entry& entry) {
    // A disc game runs the program chosen from its disc, not one in its folder.
    if (is_disc_game(*entry)) {
        _change_disc_exe(entry);
        return;
    }
    const std::filesystem::path dest = entry_string(*entry, "extracted_path");
    ExeDetection found = detect_exe(dest, game_key(*entry));
    std::vector<std::filesystem::path> exes = std::move(found.candidates);
    if (exes.empty()) {
        context_.platform.show_error(context_.window, QStringLiteral("Error"),
                                     QStringLiteral("No executables found in game directory."));
        return;
    }
    // The game is in the library: what the choice is stored in is the
    // library's record for it at that moment.
    new ExePickerModal(
        context_.window, std::move(exes), dest, entry,
        [this](const Entry& e, const std::filesystem::path& chosen, const std::filesystem::path& d) {
            store_chosen_exe(context_.library.current_record(e), chosen, d);
        },
        found.reasons);
}

void LaunchCommands::store_chosen_exe(const Entry& entry, const std::filesystem::path& chosen,
                                      const std::filesystem::path& dest) {
    if (take_chosen_exe(entry, chosen, dest)) {
        _store_and_name(entry);
    }
}

bool LaunchCommands::take_chosen_exe(const Entry& entry, const std::filesystem::path& chosen,
                                     const std::filesystem::path& dest) {
    const std::filesystem::path relative = relative_inside(chosen, dest);
    if (relative.empty()) {
        // Reached through a link that leads out of the game folder: such a
        // path cannot be stored relative to it, and nothing outside the game
        // folder is ever run.
        context_.platform.show_error(context_.window, QStringLiteral("Error"),
                                     QStringLiteral("The chosen executable lies outside the game folder:\n%1")
                                         .arg(QString::fromStdString(chosen.string())));
        return false;
    }
    (*entry)["exe_path"] = relative.string();
    return true;
}

void LaunchCommands::_store_and_name(const Entry& record) {
    context_.library.put_last(record);
    library_.save();
    emit games_changed();
    name_then_launch(record);
}

void LaunchCommands::name_then_launch(const Entry& record) {
    library_.rename(record, [this, record] { launch(record); });
}

void LaunchCommands::pick_disc_exe(const Entry& entry, std::vector<std::string> choices) {
    if (choices.empty()) {
        context_.platform.show_warning(context_.window, QStringLiteral("No Exe Found in Disc"),
                                       QStringLiteral("Could not detect a game executable inside the disc image.\n"
                                                      "Right-click the game \u2192 Game Settings to set the exe "
                                                      "manually."));
        return;
    }
    new IsoExePickerModal(context_.window, std::move(choices), entry,
                          [this](const Entry& e, const std::string& cd_exe) { _store_disc_exe(e, cd_exe); });
}

void LaunchCommands::_change_disc_exe(const Entry& entry) {
    // Reading a disc image takes a while: the scan runs on a worker, and the
    // picker opens when it hands the programs back.
    const std::filesystem::path folder = entry_string(*entry, "extracted_path");
    context_.platform.start_worker(
        context_.jobs, [this, &platform = context_.platform, entry, folder, isos = entry_string_list(*entry, "cd_isos"),
                        floppies = entry_string_list(*entry, "floppies"), stem = entry_id(*entry)](std::stop_token) {
            std::vector<std::string> exes = media_game_choices(installed_programs(folder, stem), isos, floppies);
            platform.post(this,
                          [this, entry, exes = std::move(exes)]() mutable { pick_disc_exe(entry, std::move(exes)); });
        });
}

void LaunchCommands::_store_disc_exe(const Entry& entry, const std::string& cd_exe) {
    const Entry record = context_.library.current_record(entry);
    (*record)["cd_exe"] = cd_exe;
    context_.library.put_back(record);
    library_.save();
    // The message is modal: the rename dialog waits until it is dismissed.
    show_disc_tip(record);
    name_then_launch(record);
}

void LaunchCommands::show_disc_tip(const Entry& entry) {
    if (const std::optional<std::string> text = multi_disc_message(*entry)) {
        context_.platform.show_info(context_.window, QStringLiteral("Multi-Disc Game"), QString::fromStdString(*text));
    }
}

}  // namespace tavrin

#include "commands/launch_commands.h"

#include <QString>
#include <algorithm>
#include <chrono>

#include "common/fs_paths.h"
#include "common/held_file.h"
#include "detection/exe_detection.h"
#include "dialogs/exe_picker_modal.h"
#include "discs/disc_game.h"
#include "importing/import_target.h"
#include "launch/captures.h"
#include "launch/launch_command.h"
#include "launch/run_report.h"
#include "launch/setup_program.h"
#include "ui/platform.h"

namespace tavrin {

namespace {

const QString DOSBOX_NOT_FOUND_TEXT = QStringLiteral(
    "DOSBox Staging not found.\n"
    "Unpack the DOSBox Staging release (dosbox-staging-linux-x86_64-v0.82.2) in the folder next to tavrin_linux,\n"
    "or install dosbox-staging or dosbox so that it is on the search path,\n"
    "or download from: https://www.dosbox-staging.org/");

QString qtext(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QString emulator_title(DosboxFlavor flavor) {
    return flavor == DosboxFlavor::Staging ? QStringLiteral("DOSBox Staging") : QStringLiteral("classic DOSBox");
}

LaunchCommands::LaunchCommands(const CommandContext& context, LibraryCommands& library, RunningGames& running)
    : context_(context), library_(library), running_(running) {}

void LaunchCommands::launch(const Entry& entry, std::optional<DosboxFlavor> instead) {
    ui::Platform& platform = context_.platform;
    const std::string id = entry_id(*entry);
    if (running_.running(id)) {
        // A second emulator on the same files would have two programs
        // writing the same saved games.
        platform.show_info(context_.window, QStringLiteral("Game Running"),
                           QStringLiteral("'%1' is running already: its DOSBox window is open.\n"
                                          "Switch to that window to play, or close it to start the game anew.")
                               .arg(qtext(entry_name(*entry))));
        return;
    }
    const Preferences& preferences = context_.preferences.current();
    std::vector<EmulatorLocation> candidates = emulator_candidates(preferences.own_dosbox, context_.emulators);
    const bool own_first = candidates.size() > context_.emulators.size();
    const std::optional<EmulatorLocation> any =
        candidates.empty() ? std::nullopt : std::optional<EmulatorLocation>(candidates.front());
    switch (launch_refusal(any, *entry)) {
        case LaunchRefusal::NoEmulator:
            platform.show_error(context_.window, QStringLiteral("DOSBox Not Found"), DOSBOX_NOT_FOUND_TEXT);
            return;
        // Without its program the game's picker opens: a disc game's offers
        // its disc's programs and those installed beside it.
        case LaunchRefusal::NoDiscExe:
        case LaunchRefusal::NoExePath:
            change_exe(entry);
            return;
        case LaunchRefusal::None:
            break;
    }
    if (const std::optional<std::string> missing = missing_game_files(*entry)) {
        _report_failed_run(entry, QStringLiteral("'%1' cannot start.").arg(qtext(entry_name(*entry))), qtext(*missing));
        return;
    }
    const Paths& paths = context_.paths;
    const std::optional<DosboxFlavor> wanted =
        instead ? instead : wanted_emulator(entry_string_in_place(*entry, "emulator"), preferences.emulator);
    const RunOptions options{.fullscreen = preferences.fullscreen,
                             .soundfont = find_soundfont(preferences.soundfont, DEBIAN_SOUNDFONTS)};
    running_.started(id);
    emit running_changed();
    const std::string launched_at = platform.now().toString(Qt::ISODate).toStdString();
    const RunPlaces places{paths.CONTROLLER_MAPS_DIR, paths.BUNDLED_MAPPERS_DIR, paths.RUNS_DIR,
                           captures_folder(*entry, paths.GAMES_DIR, paths.CAPTURES_DIR)};
    // The run works on its own copy of the entry: the record may change in
    // the window while the game runs. It reaches the commands only through
    // what it posts; a stop leaves the emulator running by itself. Which
    // DOSBox is which may take asking them, so the choice is made there too.
    // A game whose set-up never ran here and that has a set-up program is
    // pointed to it once a session, at its launch.
    const bool hint = entry_string(*entry, "setup_exe").empty() && hinted_.insert(id).second;
    platform.start_worker(context_.jobs, [this, &platform, entry, copy = Json(*entry), wanted, options, own_first,
                                          candidates = std::move(candidates), runs = context_.emulator_runs,
                                          conf = paths.DOSBOX_CONF, launched_at, places, hint](std::stop_token stop) {
        if (hint && !find_setup_programs(copy).fitting.empty()) {
            platform.post(this, [this, name = entry_name(copy)] {
                emit status(QStringLiteral("%1 has a set-up program for its sound and controls: "
                                           "right-click it \u2192 Run Set-up")
                                .arg(qtext(name)));
            });
        }
        const std::optional<EmulatorLocation> location =
            choose_emulator(candidates, wanted, [&](const EmulatorLocation& l) { return runs->flavor(l); }, own_first);
        if (!location) {
            platform.post(this, [this, entry, wanted] {
                running_.ended(entry_id(*entry));
                emit running_changed();
                // Only a family asked for can be missing: without one any DOSBox will do.
                if (wanted) {
                    _offer_other_emulator(entry, *wanted);
                }
            });
            return;
        }
        // What DOSBox prints, kept while the run lasts.
        const HeldFile output(places.runs_dir, "output-", ".txt", "");
        run_emulator(
            *runs, *location, compose_launch_command(*location, copy, conf), copy, places,
            [&platform, &stop, &output](const std::vector<std::string>& command) {
                return platform.run_emulator(command, output.path(), stop);
            },
            [this, &platform, &entry, &stop, &output, &launched_at](const ProcessResult& run) {
                std::string said = run.out + run.err;
                if (said.empty()) {
                    said = file_tail(output.path());
                }
                platform.post(this, [this, entry, run, said = std::move(said), launched_at,
                                     stopped = stop.stop_requested()] {
                    _run_ended(entry, run, said, stopped, launched_at);
                });
            },
            options);
    });
}

void LaunchCommands::_offer_other_emulator(const Entry& entry, DosboxFlavor missing) {
    const DosboxFlavor other = missing == DosboxFlavor::Staging ? DosboxFlavor::Classic : DosboxFlavor::Staging;
    const QString text =
        QStringLiteral("'%1' is set to run in %2, which was not found.\nLooked for: %3.\n\nRun it in %4 this time?")
            .arg(qtext(entry_name(*entry)), emulator_title(missing),
                 qtext(emulator_places(context_.paths, context_.preferences.current().own_dosbox)),
                 emulator_title(other));
    if (context_.platform.ask_yes_no(context_.window, QStringLiteral("%1 Not Found").arg(emulator_title(missing)),
                                     text)) {
        launch(context_.library.current_record(entry), other);
    }
}

void LaunchCommands::_run_ended(const Entry& entry, const ProcessResult& run, const std::string& said, bool stopped,
                                const std::string& launched_at) {
    running_.ended(entry_id(*entry));
    emit running_changed();
    // A run stopped with the window has not ended: the game goes on, and
    // nobody is left to note how long it ran.
    if (run.started && !stopped) {
        library_.store_play(context_.library.current_record(entry), launched_at,
                            std::chrono::round<std::chrono::seconds>(run.ran).count());
    }
    // A run stopped with the window did not fail: the game goes on. A game
    // booted from its floppy ends only when its window is closed, and has no
    // program to choose.
    if (stopped || boots_from_floppy(*entry) || !run_went_wrong(run, run.ran, said)) {
        return;
    }
    const QString name = qtext(entry_name(*entry));
    if (!run.started) {
        _report_failed_run(entry, QStringLiteral("'%1' did not start.").arg(name),
                           QStringLiteral("DOSBox could not be started: %1").arg(qtext(run.start_error)));
        return;
    }
    const QString ended = QStringLiteral("'%1' ended after %2.").arg(name, qtext(run_length_text(run.ran)));
    if (const std::optional<std::string> missing = missing_game_files(*entry)) {
        _report_failed_run(entry, ended, qtext(*missing));
        return;
    }
    QString why;
    for (const std::string& line : last_words(said)) {
        why += QStringLiteral("\n    ") + QString::fromUtf8(line.c_str());
    }
    why = why.isEmpty() ? QStringLiteral(
                              "DOSBox printed nothing about it: what the game printed showed in its "
                              "window.")
                        : QStringLiteral("DOSBox printed last:") + why;
    if (run.started && !run.exited_normally) {
        why = QStringLiteral("DOSBox did not exit by itself.\n") + why;
    }
    _report_failed_run(entry, ended, why);
}

bool LaunchCommands::_start_run(const Entry& entry, const std::string& program, std::function<void()> then) {
    const Preferences& preferences = context_.preferences.current();
    std::vector<EmulatorLocation> candidates = emulator_candidates(preferences.own_dosbox, context_.emulators);
    if (candidates.empty()) {
        context_.platform.show_error(context_.window, QStringLiteral("DOSBox Not Found"), DOSBOX_NOT_FOUND_TEXT);
        return false;
    }
    ui::Platform& platform = context_.platform;
    const Paths& paths = context_.paths;
    const bool own_first = candidates.size() > context_.emulators.size();
    const std::optional<DosboxFlavor> wanted =
        wanted_emulator(entry_string_in_place(*entry, "emulator"), preferences.emulator);
    const RunOptions options{.fullscreen = preferences.fullscreen,
                             .soundfont = find_soundfont(preferences.soundfont, DEBIAN_SOUNDFONTS)};
    const RunPlaces places{paths.CONTROLLER_MAPS_DIR, paths.BUNDLED_MAPPERS_DIR, paths.RUNS_DIR,
                           captures_folder(*entry, paths.GAMES_DIR, paths.CAPTURES_DIR)};
    // A set-up or an installer works on the game's files as the game does.
    running_.started(entry_id(*entry));
    emit running_changed();
    platform.start_worker(context_.jobs, [this, &platform, entry, copy = Json(*entry), program, then, wanted, options,
                                          own_first, candidates = std::move(candidates), runs = context_.emulator_runs,
                                          conf = paths.DOSBOX_CONF, places](std::stop_token stop) {
        // The game's DOSBox, or any when that one is missing.
        const EmulatorLocation location =
            choose_emulator(candidates, wanted, [&](const EmulatorLocation& l) { return runs->flavor(l); }, own_first)
                .value_or(candidates.front());
        const HeldFile output(places.runs_dir, "output-", ".txt", "");
        run_emulator(
            *runs, location, compose_setup_command(location, copy, program, conf), copy, places,
            [&platform, &stop, &output](const std::vector<std::string>& command) {
                return platform.run_emulator(command, output.path(), stop);
            },
            [](const ProcessResult&) {}, options);
        platform.post(this, [this, entry, then, stopped = stop.stop_requested()] {
            running_.ended(entry_id(*entry));
            emit running_changed();
            if (then && !stopped) {
                then();
            }
        });
    });
    return true;
}

bool LaunchCommands::run_installer(const Entry& entry, const std::string& installer, std::function<void()> then) {
    return _start_run(entry, installer, std::move(then));
}

void LaunchCommands::run_setup(const Entry& entry) {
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
                                         .arg(qtext(entry_name(*record))));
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
    if (running_.running(entry_id(*record))) {
        context_.platform.show_info(context_.window, QStringLiteral("Game Running"),
                                    QStringLiteral("'%1' is running: close its DOSBox window first.")
                                        .arg(qtext(entry_name(*record))));
        return;
    }
    // Kept, so that the next Run Set-up asks nothing.
    if (entry_string(*record, "setup_exe") != setup) {
        (*record)["setup_exe"] = setup;
        context_.library.put_back(record);
        library_.save();
    }
    _start_run(record, setup, {});
}

void LaunchCommands::_report_failed_run(const Entry& entry, const QString& what_happened, const QString& why) {
    const QStringList buttons{QStringLiteral("Change EXE"), QStringLiteral("Game Settings"), QStringLiteral("Close")};
    const int chosen = context_.platform.ask_choice(
        context_.window, QStringLiteral("Game Did Not Run"),
        QStringLiteral("%1\n\n%2\n\nChange EXE chooses another program of the game; Game Settings changes how "
                       "DOSBox runs it.")
            .arg(what_happened, why),
        buttons, 2);
    const Entry record = context_.library.current_record(entry);
    if (chosen == 0) {
        change_exe(record);
    } else if (chosen == 1 && context_.library.holds(record)) {
        library_.game_settings(record);
    }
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
    // Arguments belong to the program they were given to.
    if (entry_string(*entry, "exe_path") != relative.string()) {
        entry->erase("exe_args");
    }
    (*entry)["exe_path"] = relative.string();
    return true;
}

void LaunchCommands::_store_and_name(const Entry& record) {
    context_.library.put_last(record);
    library_.save();
    emit games_changed();
    emit game_acted_on(record);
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
    context_.platform.start_worker(context_.jobs, [this, &platform = context_.platform, entry, folder,
                                                   isos = entry_string_list(*entry, "cd_isos"),
                                                   floppies = entry_string_list(*entry, "floppies"),
                                                   stem = entry_id(*entry)](std::stop_token) {
        std::vector<std::string> exes = media_game_choices(installed_programs(folder, stem), isos, floppies);
        platform.post(this, [this, entry, exes = std::move(exes)]() mutable { pick_disc_exe(entry, std::move(exes)); });
    });
}

void LaunchCommands::_store_disc_exe(const Entry& entry, const std::string& cd_exe) {
    const Entry record = context_.library.current_record(entry);
    if (entry_string(*record, "cd_exe") != cd_exe) {
        record->erase("exe_args");  // they were the other program's
    }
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

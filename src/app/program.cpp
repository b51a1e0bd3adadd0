/*
 * Builds the program's parts in order of need, then joins them in two directions. Signals from the
 * commands refresh the window, and the window's request callbacks call back into the commands. The
 * parts live as long as the Program, and its end stops the workers before the first of them is
 * destroyed.
 */
#include "app/program.h"

#include "app/about.h"
#include "ui/platform.h"

namespace tavrin {

// Members are initialized in the order the header declares them, so `paths` has to stay first: the
// stores after it read from the member, as `paths_given` has been moved from.
Program::Program(Paths paths_given, ui::Platform& platform)
    : paths(std::move(paths_given)),
      library(paths.LIBRARY_FILE),
      preferences(paths.PREFERENCES_FILE),
      games_database(std::make_shared<const GamesDatabase>(paths.USER_EXODOS_FILE, paths.EXODOS_FILE)),
      window_settings(paths.WINDOW_FILE) {
    // Read before the window is built: the memory the reading used and gave
    // back then serves the widgets and fonts, instead of adding to them.
    library.load();
    preferences.load();
    emulators = find_emulators(paths);
    window = std::make_unique<App>(paths, library, running_games, window_settings);
    // Made only now because it takes the window's root and the list of emulators found above.
    const CommandContext context{library,        platform,       jobs,           paths,          emulators,
                                 preferences,    emulator_runs,  games_database, window->root()};
    // Each of the next two takes the commands built before it. The header declares them in this
    // same order, so they are destroyed in reverse and none outlives one it was given.
    library_commands = std::make_unique<LibraryCommands>(context, running_games);
    launch_commands = std::make_unique<LaunchCommands>(context, *library_commands, running_games);
    import_commands = std::make_unique<ImportCommands>(context, *library_commands, *launch_commands, window_settings);
    preferences_commands = std::make_unique<PreferencesCommands>(context);

    App& shown = *window;
    // The list always shows what the search box says.
    const auto show_games = [&shown] { shown.refresh_list(shown.search_text()); };
    QObject::connect(library_commands.get(), &LibraryCommands::games_changed, &shown, show_games);
    QObject::connect(launch_commands.get(), &LaunchCommands::games_changed, &shown, show_games);
    QObject::connect(import_commands.get(), &ImportCommands::games_changed, &shown, show_games);
    // For changes that leave the search as it is: the view is kept, where show_games runs the
    // search text again.
    const auto keep_view = [&shown] { shown.refresh_keeping_view(); };
    QObject::connect(import_commands.get(), &ImportCommands::game_joined, &shown, keep_view);
    QObject::connect(library_commands.get(), &LibraryCommands::game_changed, &shown, keep_view);
    QObject::connect(launch_commands.get(), &LaunchCommands::running_changed, &shown, keep_view);
    QObject::connect(import_commands.get(), &ImportCommands::game_acted_on, &shown, &App::select_game);
    QObject::connect(launch_commands.get(), &LaunchCommands::game_acted_on, &shown, &App::select_game);
    QObject::connect(launch_commands.get(), &LaunchCommands::status, &shown,
                     [&shown](const QString& text) { shown.show_status(text); });
    ImportCommands& imports = *import_commands;
    // The signal only says that something changed; the labels and the batch are asked for anew
    // each time.
    QObject::connect(&imports, &ImportCommands::imports_changed, &shown,
                     [&shown, &imports] { shown.show_imports(imports.running_labels(), imports.shown_batch()); });

    // Capturing these references by reference binds the lambdas to the command objects, not to the
    // local names, so they stay valid after the constructor returns.
    LibraryCommands& edits = *library_commands;
    LaunchCommands& launches = *launch_commands;
    WindowRequests& requests = shown.requests;
    requests.launch = [&launches](const Entry& e) { launches.launch(e); };
    requests.change_exe = [&launches](const Entry& e) { launches.change_exe(e); };
    requests.open_folder = [&edits](const Entry& e) { edits.open_folder(e); };
    requests.rename = [&edits](const Entry& e) { edits.rename(e); };
    requests.game_settings = [&edits](const Entry& e) { edits.game_settings(e); };
    requests.controller = [&edits](const Entry& e) { edits.controller(e); };
    requests.remove = [&edits](const std::vector<Entry>& games) { edits.remove_games(games); };
    requests.run_setup = [&launches](const Entry& e) { launches.run_setup(e); };
    requests.install_again = [&imports](const Entry& e) { imports.install_again(e); };
    requests.add_archive = [&imports] { imports.add_archive(); };
    requests.add_cd = [&imports] { imports.add_cd(); };
    requests.stop_batch = [&imports] { imports.stop_batch(); };
    requests.import_paths = [&imports](const std::vector<std::filesystem::path>& p) { imports.import_paths(p); };
    // The one request that returns an answer to the window.
    requests.may_close = [&imports] { return imports.may_close(); };
    requests.preferences = [this] { preferences_commands->open(); };

    // What About and the details name: the DOSBox a game without a choice of
    // its own looks to first.
    const std::optional<EmulatorLocation> first_found =
        emulators.empty() ? std::nullopt : std::optional<EmulatorLocation>(emulators.front());
    // `first_found` is a local and so is copied in; `platform` is the caller's and has to outlive
    // this object.
    requests.about = [this, &platform, first_found] {
        platform.show_info(window->root(), QStringLiteral("About Tavrin"), about_text(paths, first_found));
    };

    shown.set_emulator_name(first_found
                                ? QStringLiteral("DOSBox: %1").arg(QString::fromStdString(first_found->program))
                                : QStringLiteral("no DOSBox found"));
}

Program::~Program() {
    // Nothing a worker hands over may outlive what it reports to: the
    // workers end first (an emulator run stops waiting and leaves the game
    // running).
    jobs.request_stop_all();
    // Waiting belongs here, while every member still exists: `jobs` is declared before the window
    // and the commands, so on its own it would be destroyed after them.
    jobs.wait_all();
}

}  // namespace tavrin

/*
 * Turns the program's locations and the given paths into one of three outcomes: a new window, a
 * hand-over to the window already open, or an error message and a stop. The steps depend on their
 * order: the folder of the user's files is made first, then the toolkit's settings are pointed
 * into it, then the library is claimed, and only a start that does not find it held elsewhere goes
 * on to build the program. The caller tells the outcomes apart by whether `program` is set and,
 * when it is not, by `exit_code`.
 */
#include "app/startup.h"

#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QWidget>

#include "launch/emulator_run.h"
#include "ui/platform.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

const QString TITLE = QStringLiteral("Tavrin");

// The result has neither a window nor a lock, and exit code 1. The message gets a null parent
// because each caller stops before a window exists.
Started stop_with(ui::Platform& platform, const QString& text) {
    platform.show_error(nullptr, TITLE, text);
    Started stopped;
    stopped.exit_code = 1;
    return stopped;
}

QString qpath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

// Why a later start could not hand its paths to the window open on the
// library.
QString hand_over_failure(SingleWindow::HandOver handed, const Paths& paths, const fs::path& socket) {
    const QString library = qpath(paths.BASE_DIR);
    switch (handed) {
        case SingleWindow::HandOver::NoWindow:
            return QStringLiteral("Tavrin is already open on your library (%1), but that window cannot be reached "
                                  "from here. Use the open window (Add Zip and Add CD import from there); if it "
                                  "hangs, end it, then start Tavrin again.")
                .arg(library);
        case SingleWindow::HandOver::OtherUser:
            // Both values go in with one arg() call, so a library folder whose own name contains
            // "%2" is shown as it is and not filled with the socket's path.
            return QStringLiteral("Tavrin is already open on your library (%1), but the program listening at %2 "
                                  "runs as another user. Nothing was handed to it.")
                .arg(library, qpath(socket));
        // Taken never gets here, as start_app() returns before asking for a message; it is listed
        // so that the switch names each outcome without a default.
        case SingleWindow::HandOver::Taken:
        case SingleWindow::HandOver::NoAnswer:
            break;
    }
    return QStringLiteral("Tavrin is already open on your library (%1) but does not answer. Close it, or end it if "
                          "it hangs, then start Tavrin again.")
        .arg(library);
}

}  // namespace

Started start_app(const ProgramPaths& located, const std::vector<fs::path>& given, ui::Platform& platform,
                  int hand_over_timeout_ms) {
    if (!located.paths) {
        return stop_with(platform, QString::fromStdString(located.problem));
    }
    const Paths& paths = *located.paths;
    // Must come before the claim, since the lock is a file in this folder.
    if (const std::optional<std::string> problem = make_base_dir(paths)) {
        return stop_with(platform, QString::fromStdString(*problem));
    }
    // What the toolkit keeps of its own (the file chooser's history) goes
    // into the folder of the user's files too, never into ~/.config.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        // QSettings objects that already exist keep their old path, so this has to run before the
        // program and its window are built.
        QSettings::setPath(format, QSettings::UserScope, qpath(paths.BASE_DIR / "toolkit"));
    }

    Started started;
    started.single_window = std::make_unique<SingleWindow>(paths);
    const SingleWindow::Claim claim = started.single_window->claim();
    if (claim == SingleWindow::Claim::HeldElsewhere) {
        const SingleWindow::HandOver handed = started.single_window->hand_over(given, hand_over_timeout_ms);
        if (handed == SingleWindow::HandOver::Taken) {
            // An empty result: no window, and exit code 0 because the paths were delivered.
            return {};
        }
        return stop_with(platform, hand_over_failure(handed, paths, started.single_window->socket_path()));
    }

    // A run cut short when the program was last killed has files to remove.
    clean_up_left_behind_runs(paths.RUNS_DIR);
    started.program = std::make_unique<Program>(paths, platform);
    Program& program = *started.program;
    program.window->root()->show();
    // An Unguarded start opens its window too but does not listen, as it holds no lock.
    if (claim == SingleWindow::Claim::Owner) {
        // When this fails the window works alone; a later start says so.
        started.single_window->listen(
            [window = QPointer<App>(program.window.get()), imports = program.import_commands.get()](
                const std::vector<fs::path>& handed) {
                // The QPointer turns null once the window is destroyed, and this one check also
                // guards the plain `imports` pointer.
                if (window) {
                    window->bring_to_front();
                    imports->import_command_line(handed);
                }
            });
    }
    if (!given.empty()) {
        // The closure carries its own copy of `given`, so it does not rely on the caller's vector
        // when it runs.
        platform.post(program.import_commands.get(),
                      [imports = program.import_commands.get(), given] { imports->import_command_line(given); });
    }
    return started;
}

}  // namespace tavrin

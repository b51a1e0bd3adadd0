#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QString>

#include "ui/platform.h"

namespace tavrin::test {

// A platform whose message boxes and choosers answer from a script and are
// recorded, for window tests. Workers and posting are real unless a test
// asks otherwise.
class ScriptedPlatform : public ui::Platform {
public:
    // Waits for the workers it started, which hold on to it.
    ~ScriptedPlatform() override;

    struct Message {
        std::string kind;  // error, warning, info, yes_no, yes_no_cancel
        QString title;
        QString text;
        ui::Answer default_answer = ui::Answer::Yes;  // of the questions
        QString details = {};                         // of a report
        QStringList buttons = {};                     // of a choice
        QString default_button = {};                  // the one Return presses
        QString folder = {};                          // where a file chooser opened
        QString filter = {};                          // the filter in force when it opened
        bool over_open_question = false;              // shown while a question was still open
    };

    std::vector<Message> messages;
    // Called while each message box is open (a box is modal: the window
    // goes on only once it is dismissed). The message it is given lasts only
    // until the next box shows.
    std::function<void(const Message&)> while_box_open;
    std::deque<ui::Answer> answers;  // for yes/no (Yes/No) and yes/no/cancel
    std::deque<int> choices;         // for the choices, by button index; -1 closes the box
    // Questions dismissed while they were open: such a box answers as closed.
    int questions_dismissed = 0;
    // What the file chooser answers: the next set of files when there is
    // one, else the next single file.
    std::deque<std::vector<std::filesystem::path>> chosen_file_sets;
    std::deque<std::optional<std::filesystem::path>> chosen_files;
    std::deque<std::optional<std::filesystem::path>> chosen_folders;
    // The filter the user switches to in the file chooser; none keeps it.
    std::optional<QString> chosen_filter;

    // Emulator runs: the commands seen, and how each run is carried out
    // (by default the real process, its output written to the run's file as
    // the program's own platform writes it).
    std::function<ProcessResult(const std::vector<std::string>&)> emulator;
    // How long each run is said to have lasted, so that a fake emulator does
    // not count as a game that stopped at once; none keeps the real length.
    std::optional<std::chrono::milliseconds> run_length = std::chrono::minutes(5);
    std::vector<std::vector<std::string>> emulator_commands() const;
    int workers_started() const;
    int workers_finished() const;

    // Timers wait until the test runs them, oldest first: `delay_ms` shows
    // what the program asked for, and no test waits for real time.
    struct Timer {
        int delay_ms = 0;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    std::deque<Timer> timers;
    // Runs the oldest pending timer (nothing happens when its context is
    // gone); false when none was pending.
    bool run_next_timer();

    // Controller polls answer from this script, in order; with the script
    // used up they poll the real controller 0.
    std::deque<std::optional<ControllerPollResult>> polls;
    int polls_made = 0;
    // The connected pad's name; none unless a test connects one.
    std::optional<std::string> pad_name;

    void show_error(QWidget* parent, const QString& title, const QString& text) override;
    void show_warning(QWidget* parent, const QString& title, const QString& text) override;
    void show_info(QWidget* parent, const QString& title, const QString& text) override;
    void show_report(QWidget* parent, const QString& title, const QString& text, const QString& details) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text,
                    ui::Answer default_answer) override;
    ui::Answer ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text,
                                 ui::Answer default_answer) override;
    int ask_choice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons,
                   int default_index) override;
    void dismiss_question() override;
    std::vector<std::filesystem::path> choose_files(QWidget* parent, const QString& title, const QString& filters,
                                                    const QString& folder, QString& filter) override;
    std::optional<std::filesystem::path> choose_folder(QWidget* parent, const QString& title) override;
    std::stop_source start_worker(JobRunner& owner, JobRunner::Work work) override;
    void post(QObject* context, std::function<void()> fn) override;
    ProcessResult run_emulator(const std::vector<std::string>& command, const std::filesystem::path& output_file,
                               std::stop_token stop) override;
    void start_timer(QObject* context, int delay_ms, std::function<void()> fn) override;
    std::optional<ControllerPollResult> poll_controller() override;
    std::optional<std::string> connected_pad_name() override { return pad_name; }
    bool open_folder(const std::filesystem::path& folder) override {
        opened_folders.push_back(folder);
        return true;
    }
    QDate today() override { return today_date; }
    QDateTime now() override { return now_time; }

    // The titles and filters the file and folder choosers were opened with.
    std::vector<Message> choosers;
    // The folders shown in the file manager.
    std::vector<std::filesystem::path> opened_folders;
    QDate today_date{2024, 3, 9};
    QDateTime now_time{QDate(2024, 3, 9), QTime(20, 15, 30)};

    // While held, started workers wait in line instead of running, so a test
    // can look at the window while work is under way; release_workers()
    // starts them.
    bool hold_workers = false;
    void release_workers();
    // Waits until every worker that runs has ended, without running what
    // they posted to the UI thread.
    void wait_for_workers();

private:
    struct Held {
        JobRunner* owner;
        std::stop_source stop;
        JobRunner::Work work;
    };
    std::deque<Held> held_;
    void run_worker(JobRunner& owner, std::stop_source stop, JobRunner::Work work);
    void show(Message message, bool question = false);
    // Shows a question; false when it was dismissed while open.
    bool ask(Message message);
    ui::Answer next_answer();
    int open_questions_ = 0;
    int dismissed_open_ = 0;  // of the open questions
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> emulator_commands_;
    std::condition_variable worker_done_;
    int workers_started_ = 0;
    int workers_finished_ = 0;
};

// Processes events until `done` holds or `timeout_ms` passes; true when it held.
bool wait_until(const std::function<bool()>& done, int timeout_ms = 20000);

// Runs every callback posted to the UI thread so far, and those they post in
// turn: after a worker has finished, everything it handed over has run.
void run_posted_work();

}  // namespace tavrin::test

/*
 * Stands in for the user, the clock of timers and the controller in window tests, so a window's
 * code runs through its dialogs without anyone clicking. Message boxes pass through show(), which
 * records them and lets the test act while they are open; questions then take their answer from a
 * queue, unless they were dismissed meanwhile. Workers run through their JobRunner and are counted
 * under mutex_, which lets a test or the destructor wait for them. Timers and posted callbacks run
 * later, when the test or the event loop gets to them.
 */
#include "support/scripted_platform.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>

namespace tavrin::test {

ui::Answer ScriptedPlatform::next_answer() {
    if (answers.empty()) {
        return ui::Answer::Cancel;  // as if the box was closed
    }
    const ui::Answer a = answers.front();
    answers.pop_front();
    return a;
}

void ScriptedPlatform::show(Message message, bool question) {
    // Compared before this box is counted, so a question doesn't count itself, and one already
    // dismissed no longer counts as open.
    message.over_open_question = open_questions_ > dismissed_open_;
    messages.push_back(std::move(message));
    open_questions_ += question ? 1 : 0;
    if (while_box_open) {
        // The callback may open further boxes, whose push_back can move the vector's elements; the
        // reference it gets is good only until then.
        while_box_open(messages.back());
    }
    open_questions_ -= question ? 1 : 0;
}

void ScriptedPlatform::show_error(QWidget*, const QString& title, const QString& text) {
    show({"error", title, text});
}

void ScriptedPlatform::show_warning(QWidget*, const QString& title, const QString& text) {
    show({"warning", title, text});
}

void ScriptedPlatform::show_info(QWidget*, const QString& title, const QString& text) {
    show({"info", title, text});
}

void ScriptedPlatform::show_report(QWidget*, const QString& title, const QString& text, const QString& details) {
    show({"report", title, text, ui::Answer::Yes, details});
}

bool ScriptedPlatform::ask(Message message) {
    show(std::move(message), true);
    // show() has already taken this question off the count, so a higher dismissed_open_ means it
    // was dismissed. With two nested questions dismissed together the mark is 2: the inner one
    // returns at count 1 and lowers it to 1, the outer returns at count 0 and lowers it to 0. A
    // question opened after the dismissal returns at count 1 with the mark at 1, and is answered
    // normally.
    if (dismissed_open_ > open_questions_) {
        dismissed_open_ = open_questions_;
        return false;
    }
    return true;
}

void ScriptedPlatform::dismiss_question() {
    if (open_questions_ > dismissed_open_) {
        // Counts dismissals that had an effect: one call closing two nested questions adds 1, and
        // a repeated call adds nothing.
        ++questions_dismissed;
        dismissed_open_ = open_questions_;
    }
}

bool ScriptedPlatform::ask_yes_no(QWidget*, const QString& title, const QString& text, ui::Answer default_answer) {
    // A dismissed question takes no answer from the queue, which stays for the next one.
    return ask({"yes_no", title, text, default_answer}) && next_answer() == ui::Answer::Yes;
}

ui::Answer ScriptedPlatform::ask_yes_no_cancel(QWidget*, const QString& title, const QString& text,
                                               ui::Answer default_answer) {
    return ask({"yes_no_cancel", title, text, default_answer}) ? next_answer() : ui::Answer::Cancel;
}

int ScriptedPlatform::ask_choice(QWidget*, const QString& title, const QString& text, const QStringList& buttons,
                                 int default_index) {
    if (!ask({"choice", title, text, ui::Answer::Yes, {}, buttons, buttons.value(default_index)}) || choices.empty()) {
        return -1;
    }
    const int chosen = choices.front();
    choices.pop_front();
    return chosen;
}

std::vector<std::filesystem::path> ScriptedPlatform::choose_files(QWidget*, const QString& title,
                                                                  const QString& filters, const QString& folder,
                                                                  QString& filter) {
    // Recorded before chosen_filter replaces it, so the entry keeps the filter the caller passed
    // in.
    choosers.push_back({"file", title, filters, ui::Answer::Yes, {}, {}, {}, folder, filter});
    if (chosen_filter) {
        filter = *chosen_filter;
    }
    std::vector<std::filesystem::path> out;
    if (!chosen_file_sets.empty()) {
        out = std::move(chosen_file_sets.front());
        chosen_file_sets.pop_front();
    } else if (!chosen_files.empty()) {
        // An empty entry plays a cancelled chooser: it is used up and gives no files.
        if (chosen_files.front()) {
            out.push_back(*chosen_files.front());
        }
        chosen_files.pop_front();
    }
    return out;
}

std::optional<std::filesystem::path> ScriptedPlatform::choose_folder(QWidget*, const QString& title) {
    choosers.push_back({"folder", title, {}});
    if (chosen_folders.empty()) {
        return std::nullopt;
    }
    auto f = chosen_folders.front();
    chosen_folders.pop_front();
    return f;
}

ScriptedPlatform::~ScriptedPlatform() {
    // Held workers count as started but will never finish; with 3 started and 1 held, the wait
    // ends at 2 finished.
    const int never_run = static_cast<int>(held_.size());  // still held: dropped
    std::unique_lock lock(mutex_);
    worker_done_.wait_for(lock, std::chrono::seconds(60),
                          [&] { return workers_finished_ + never_run == workers_started_; });
}

void ScriptedPlatform::wait_for_workers() {
    std::unique_lock lock(mutex_);
    worker_done_.wait(lock, [&] { return workers_finished_ + static_cast<int>(held_.size()) == workers_started_; });
}

std::stop_source ScriptedPlatform::start_worker(JobRunner& owner, JobRunner::Work work) {
    {
        std::lock_guard lock(mutex_);
        ++workers_started_;
    }
    // Copies of a stop_source share one state, so a stop requested through the returned copy also
    // reaches a worker still held.
    std::stop_source stop;
    if (hold_workers) {
        held_.push_back({&owner, stop, std::move(work)});
        return stop;
    }
    run_worker(owner, stop, std::move(work));
    return stop;
}

void ScriptedPlatform::release_workers() {
    // Cleared first, so that workers started from here on run at once instead of joining the line.
    hold_workers = false;
    while (!held_.empty()) {
        Held held = std::move(held_.front());
        held_.pop_front();
        run_worker(*held.owner, std::move(held.stop), std::move(held.work));
    }
}

void ScriptedPlatform::run_worker(JobRunner& owner, std::stop_source stop, JobRunner::Work work) {
    owner.start(
        [this, work = std::move(work)](std::stop_token token) {
            work(std::move(token));
            std::lock_guard lock(mutex_);
            ++workers_finished_;
            // Notified with the mutex held: the destructor can't get past its wait, and destroy
            // the condition variable, before this call is over.
            worker_done_.notify_all();
        },
        std::move(stop));
}

void ScriptedPlatform::post(QObject* context, std::function<void()> fn) {
    // Queued even when called on the context's own thread, so fn never runs inside post().
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

ProcessResult ScriptedPlatform::run_emulator(const std::vector<std::string>& command,
                                             const std::filesystem::path& output_file, std::stop_token stop) {
    {
        // Locked only for the recording, so emulator_commands() can be read while a run is under
        // way.
        std::lock_guard lock(mutex_);
        emulator_commands_.push_back(command);
    }
    ProcessResult run = emulator ? emulator(command) : run_process_to_file(command, output_file, std::move(stop));
    if (run_length) {
        run.ran = *run_length;
    }
    return run;
}

void ScriptedPlatform::start_timer(QObject* context, int delay_ms, std::function<void()> fn) {
    timers.push_back({delay_ms, context, std::move(fn)});
}

bool ScriptedPlatform::run_next_timer() {
    if (timers.empty()) {
        return false;
    }
    // Taken off the queue before it runs, since fn may start another timer, which then goes to the
    // back.
    const Timer timer = timers.front();
    timers.pop_front();
    if (timer.context) {
        timer.fn();
    }
    return true;
}

std::optional<ControllerPollResult> ScriptedPlatform::poll_controller() {
    ++polls_made;
    if (polls.empty()) {
        return read_xinput();
    }
    // An empty entry is handed on as an empty result, unlike an empty script, which polls the real
    // controller.
    std::optional<ControllerPollResult> poll = polls.front();
    polls.pop_front();
    return poll;
}

std::vector<std::vector<std::string>> ScriptedPlatform::emulator_commands() const {
    std::lock_guard lock(mutex_);
    return emulator_commands_;
}

int ScriptedPlatform::workers_started() const {
    std::lock_guard lock(mutex_);
    return workers_started_;
}

int ScriptedPlatform::workers_finished() const {
    std::lock_guard lock(mutex_);
    return workers_finished_;
}

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
    return QTest::qWaitFor(done, timeout_ms);
}

// Covers the calling thread's events and doesn't wait for workers, so let them finish first, as
// with wait_for_workers().
void run_posted_work() { QCoreApplication::sendPostedEvents(); }

}  // namespace tavrin::test

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/job_runner.h"
#include "common/process.h"
#include "controller/gamepad_poll.h"

class QObject;
class QWidget;

namespace tavrin::ui {

enum class Answer { Yes, No, Cancel };

// Everything the windows do that a test must be able to script: modal
// message boxes, file and folder choosers, worker threads, the hand-over of
// work to the UI thread, starting the emulator, the date and time, timers and
// the game controller.
class Platform {
public:
    virtual ~Platform() = default;

    virtual void show_error(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void show_warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void show_info(QWidget* parent, const QString& title, const QString& text) = 0;
    // An information box whose `details` the user can unfold.
    virtual void show_report(QWidget* parent, const QString& title, const QString& text, const QString& details) = 0;
    // Closing the box counts as No. `default_answer` is the button that
    // Return presses.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text,
                            Answer default_answer = Answer::Yes) = 0;
    // Closing the box counts as Cancel.
    virtual Answer ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text,
                                     Answer default_answer = Answer::Yes) = 0;
    // A question with buttons of its own: the index in `buttons` of the one
    // pressed, or -1 when the box was closed. Return presses
    // `buttons[default_index]`.
    virtual int ask_choice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons,
                           int default_index) = 0;
    // Closes the question open now, if any, as if the user had closed it:
    // what it asked no longer means anything.
    virtual void dismiss_question() = 0;

    // `filters` in Qt's form ("Archives (*.zip *.7z);;All files (*)"). The
    // chooser opens in `folder` with `filter` in force; `filter` gives back
    // the one in force when it closed. The user may choose several files;
    // none when the chooser is cancelled.
    virtual std::vector<std::filesystem::path> choose_files(QWidget* parent, const QString& title,
                                                            const QString& filters, const QString& folder,
                                                            QString& filter) = 0;
    virtual std::optional<std::filesystem::path> choose_folder(QWidget* parent, const QString& title) = 0;

    // Runs `work` as a job of `owner`, which can stop it and waits for it;
    // gives back the job's stop request.
    virtual std::stop_source start_worker(JobRunner& owner, JobRunner::Work work) = 0;
    // Runs `fn` on the UI thread, after everything posted before it; dropped
    // when `context` is gone by then.
    virtual void post(QObject* context, std::function<void()> fn) = 0;

    // Starts the emulator with its argument list and waits for it to end,
    // or until `stop` is requested: the emulator then goes on by itself.
    // What it prints goes to `output_file`, or comes back in the result.
    virtual ProcessResult run_emulator(const std::vector<std::string>& command,
                                       const std::filesystem::path& output_file, std::stop_token stop) = 0;

    // Shows a folder in the desktop's file manager; false when none could
    // be asked to.
    virtual bool open_folder(const std::filesystem::path& folder) = 0;

    // Today's local date.
    virtual QDate today() = 0;
    // The local date and time now.
    virtual QDateTime now() = 0;

    // Runs `fn` on the UI thread once `delay_ms` milliseconds have passed;
    // dropped when `context` is gone by then.
    virtual void start_timer(QObject* context, int delay_ms, std::function<void()> fn) = 0;
    // Polls game controller 0; returns at once.
    virtual std::optional<ControllerPollResult> poll_controller() = 0;
    // The name of the pad DOSBox will see as joystick 0; nothing when none is
    // connected. It may wait for the controller support to be set up: call it
    // on a worker.
    virtual std::optional<std::string> connected_pad_name() = 0;
};

}  // namespace tavrin::ui

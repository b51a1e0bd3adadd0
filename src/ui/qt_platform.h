#pragma once

#include <QMessageBox>
#include <QPointer>

#include "ui/platform.h"

namespace tavrin::ui {

// The real platform: Qt's message boxes and choosers, the jobs of a runner,
// queued calls to the UI thread, child processes, the system clock.
class QtPlatform : public Platform {
public:
    void show_error(QWidget* parent, const QString& title, const QString& text) override;
    void show_warning(QWidget* parent, const QString& title, const QString& text) override;
    void show_info(QWidget* parent, const QString& title, const QString& text) override;
    void show_report(QWidget* parent, const QString& title, const QString& text, const QString& details) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text, Answer default_answer) override;
    Answer ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text,
                             Answer default_answer) override;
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
    std::optional<std::string> connected_pad_name() override;
    bool open_folder(const std::filesystem::path& folder) override;
    QDate today() override;
    QDateTime now() override;

private:
    int _ask(QMessageBox& box);
    // The question open now; questions open one over another when a box is
    // asked while another waits.
    QPointer<QMessageBox> open_question_;
};

}  // namespace tavrin::ui

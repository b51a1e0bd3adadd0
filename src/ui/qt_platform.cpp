/*
 * Carries out the windows' requests to the desktop through Qt's boxes, choosers, timers and queued
 * calls, and passes jobs, processes and pads on to the project's helpers. The three question
 * methods build a box and give it to `_ask`, which runs it in a nested event loop with
 * `open_question_` pointing at it. Since that loop goes on serving events, `dismiss_question` can
 * be called while a question waits. Error, warning, information and report boxes do not pass
 * through `_ask`, so `dismiss_question` leaves them open.
 */
#include "ui/qt_platform.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace tavrin::ui {

void QtPlatform::show_error(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
}

void QtPlatform::show_warning(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

void QtPlatform::show_info(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

void QtPlatform::show_report(QWidget* parent, const QString& title, const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setDetailedText(details);
    box.exec();
}

namespace {

QMessageBox::StandardButton button_of(Answer answer) {
    switch (answer) {
        case Answer::Yes:
            return QMessageBox::Yes;
        case Answer::No:
            return QMessageBox::No;
        // Cancel leaves the switch, so the return at the end serves it and every path gives a
        // value.
        case Answer::Cancel:
            break;
    }
    return QMessageBox::Cancel;
}

}  // namespace

// Gives back what exec returns. For standard buttons that is the button's own value; for the
// custom buttons of `ask_choice` it says nothing useful, so that method asks the box which button
// was clicked.
int QtPlatform::_ask(QMessageBox& box) {
    // A question asked while another waits stands over it; once answered,
    // the one below is the open question again.
    const QPointer<QMessageBox> below = open_question_;
    open_question_ = &box;
    const int answer = box.exec();
    // `below` is a QPointer: if the lower box was destroyed meanwhile it reads null, and no
    // dangling pointer is put back.
    open_question_ = below;
    return answer;
}

bool QtPlatform::ask_yes_no(QWidget* parent, const QString& title, const QString& text, Answer default_answer) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(button_of(default_answer));
    // Whatever is not Yes counts as no, including the Cancel result `dismiss_question` gives a box
    // that has no Cancel button.
    return _ask(box) == QMessageBox::Yes;
}

Answer QtPlatform::ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text,
                                     Answer default_answer) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(button_of(default_answer));
    switch (_ask(box)) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        // Covers the Cancel button, the closed box and a dismissed question.
        default:
            return Answer::Cancel;
    }
}

int QtPlatform::ask_choice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons,
                           int default_index) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    std::vector<QPushButton*> added;
    for (const QString& label : buttons) {
        added.push_back(box.addButton(label, QMessageBox::AcceptRole));
    }
    // An index out of range sets no default here and leaves the choice to Qt.
    if (default_index >= 0 && static_cast<size_t>(default_index) < added.size()) {
        box.setDefaultButton(added[static_cast<size_t>(default_index)]);
    }
    // Escape closes the box as its close control does.
    QPushButton* hidden_escape = box.addButton(QMessageBox::Cancel);
    // Hidden, it still is the box's escape button. With several AcceptRole buttons and no such
    // button, Qt would ignore both Escape and the close control.
    hidden_escape->hide();
    _ask(box);
    // With buttons A, B and C, pressing B gives 1. The hidden button is not in `added`, so closing
    // the box gives -1.
    const auto pressed = std::find(added.begin(), added.end(), box.clickedButton());
    return pressed == added.end() ? -1 : static_cast<int>(pressed - added.begin());
}

void QtPlatform::dismiss_question() {
    // Only the topmost question ends; one waiting below it becomes the open question again through
    // `_ask`.
    if (open_question_) {
        open_question_->done(QMessageBox::Cancel);
    }
}

std::vector<std::filesystem::path> QtPlatform::choose_files(QWidget* parent, const QString& title,
                                                            const QString& filters, const QString& folder,
                                                            QString& filter) {
    std::vector<std::filesystem::path> out;
    for (const QString& file : QFileDialog::getOpenFileNames(parent, title, folder, filters, &filter)) {
        // encodeName gives the bytes the file system uses for the name.
        out.emplace_back(QFile::encodeName(file).toStdString());
    }
    return out;
}

std::optional<std::filesystem::path> QtPlatform::choose_folder(QWidget* parent, const QString& title) {
    const QString folder = QFileDialog::getExistingDirectory(parent, title);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(QFile::encodeName(folder).toStdString());
}

std::stop_source QtPlatform::start_worker(JobRunner& owner, JobRunner::Work work) {
    return owner.start(std::move(work));
}

void QtPlatform::post(QObject* context, std::function<void()> fn) {
    // Queued even when the caller is already on the UI thread, so `fn` never runs inside this
    // call.
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

ProcessResult QtPlatform::run_emulator(const std::vector<std::string>& command,
                                       const std::filesystem::path& output_file, std::stop_token stop) {
    return run_process_to_file(command, output_file, std::move(stop));
}

bool QtPlatform::open_folder(const std::filesystem::path& folder) {
    // fromLocalFile keeps characters such as `#` and `%` as part of the folder's name, where
    // parsing the path as a URL would read them as syntax.
    return QDesktopServices::openUrl(
        QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(folder.string()))));
}

QDate QtPlatform::today() { return QDate::currentDate(); }

QDateTime QtPlatform::now() { return QDateTime::currentDateTime(); }

void QtPlatform::start_timer(QObject* context, int delay_ms, std::function<void()> fn) {
    QTimer::singleShot(delay_ms, context, std::move(fn));
}

std::optional<ControllerPollResult> QtPlatform::poll_controller() { return read_xinput(); }

std::optional<std::string> QtPlatform::connected_pad_name() {
    // The name is the same whichever driver reads the pad.
    const std::optional<ConnectedPad> pad = connected_pad(DosboxFlavor::Staging);
    return pad ? std::optional(pad->name) : std::nullopt;
}

}  // namespace tavrin::ui

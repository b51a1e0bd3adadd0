/*
 * Offers a game's candidate executables as a list and hands the chosen one to a callback. Both
 * constructors move their arguments into members, make one text row per candidate in the same
 * order, and let open_picker build and show the dialog. That shared order is what lets `_confirm`
 * turn the selected row back into a candidate, so rows must not be skipped, sorted or merged on
 * one side alone.
 */
#include "dialogs/exe_picker_modal.h"

#include <QFile>
#include <QListWidget>

#include "common/fs_paths.h"
#include "dialogs/dialog_layout.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// An executable as the user knows it: below the game folder when it lies
// there, otherwise its whole path.
QString exe_row_text(const fs::path& exe, const fs::path& dest) {
    fs::path shown = relative_inside(exe, dest);
    if (shown.empty()) {
        shown = exe;
    }
    // `shown` is a local copy, so changing its separators for display leaves the stored path as it
    // was.
    return QFile::decodeName(shown.make_preferred().c_str());
}

}  // namespace

ExePickerModal::ExePickerModal(QWidget* parent, std::vector<fs::path> exes, fs::path dest, Entry entry,
                               OnConfirm on_confirm, const std::vector<std::string>& reasons)
    : QDialog(parent),
      exes_(std::move(exes)),
      dest_(std::move(dest)),
      entry_(std::move(entry)),
      on_confirm_(std::move(on_confirm)) {
    QStringList rows;
    for (size_t i = 0; i < exes_.size(); ++i) {
        QString row = exe_row_text(exes_[i], dest_);
        // Reasons are matched by index and may be fewer than the executables. With three
        // executables and the reasons {"largest", ""}, the first row ends in "(largest)" and the
        // other two stay bare.
        if (i < reasons.size() && !reasons[i].empty()) {
            row += QStringLiteral("   (%1)").arg(QString::fromStdString(reasons[i]));
        }
        rows << row;
    }
    // `list_` is set when open_picker returns, and `_confirm` dereferences it, so no confirmation
    // may run before then.
    list_ = ui::open_picker(*this,
                            {.title = QStringLiteral("Choose Executable"),
                             .width = 460,
                             .height = 320,
                             .prompt = QStringLiteral("Multiple executables found.\nSelect the correct one to launch:"),
                             .space_above_prompt = 16,
                             .space_below_prompt = 8},
                            11, rows, [this] { _confirm(); });
}

void ExePickerModal::_confirm() {
    // The callback gets the path itself, not the text of its row.
    ui::accept_with_selected_row(*this, *list_,
                                 [on_confirm = on_confirm_, entry = entry_, exes = exes_, dest = dest_](size_t row) {
                                     // `entry`, `exes` and `dest` are the lambda's own copies, so
                                     // they outlast the closed dialog. The index is in range
                                     // because each executable got exactly one row.
                                     on_confirm(entry, exes[row], dest);
                                 });
}

IsoExePickerModal::IsoExePickerModal(QWidget* parent, std::vector<std::string> exe_candidates, Entry entry,
                                     OnConfirm on_confirm, const Texts& texts)
    : QDialog(parent),
      exe_candidates_(std::move(exe_candidates)),
      entry_(std::move(entry)),
      on_confirm_(std::move(on_confirm)) {
    QStringList rows;
    for (const std::string& name : exe_candidates_) {
        rows << QString::fromStdString(name);
    }
    list_ = ui::open_picker(
        *this,
        {.title = texts.title,
         .width = 420,
         .height = 300,
         .prompt = texts.prompt,
         .space_above_prompt = 16,
         .space_below_prompt = 8,
         .prompt_wrap_width = 380},
        12, rows, [this] { _confirm(); });
}

void IsoExePickerModal::_confirm() {
    ui::accept_with_selected_row(*this, *list_,
                                 [on_confirm = on_confirm_, entry = entry_, names = exe_candidates_](size_t row) {
                                     // Equal names stay distinct choices up to here, since the row
                                     // number and not the text picks the candidate.
                                     on_confirm(entry, names[row]);
                                 });
}

}  // namespace tavrin

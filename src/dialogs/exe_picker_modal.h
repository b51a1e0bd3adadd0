#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "library/entry.h"

class QListWidget;

namespace tavrin {

// Lets the user choose the game's executable among those found in its
// folder, shown relative to the folder, each with the short reason (when
// given) that detection ranks it by. Launch (Return, double-click)
// confirms the selected one; Cancel (Escape) and the close box call nothing.
class ExePickerModal : public QDialog {
    Q_OBJECT

public:
    using OnConfirm = std::function<void(const Entry& entry, const std::filesystem::path& chosen,
                                         const std::filesystem::path& dest)>;

    ExePickerModal(QWidget* parent, std::vector<std::filesystem::path> exes, std::filesystem::path dest, Entry entry,
                   OnConfirm on_confirm, const std::vector<std::string>& reasons = {});

    QListWidget* list() const { return list_; }

private:
    void _confirm();

    std::vector<std::filesystem::path> exes_;
    std::filesystem::path dest_;
    Entry entry_;
    OnConfirm on_confirm_;
    QListWidget* list_ = nullptr;
};

// The disc picker's title and the prompt above its list.
struct DiscPickerTexts {
    QString title = QStringLiteral("Select Game Executable");
    QString prompt = QStringLiteral("Executables found on disc \u2014 select the one that runs the game:");
};

// Lets the user choose the executable among the file names found on a disc
// image, shown as they are; also a game's set-up program among its programs.
class IsoExePickerModal : public QDialog {
    Q_OBJECT

public:
    using OnConfirm = std::function<void(const Entry& entry, const std::string& chosen)>;

    using Texts = DiscPickerTexts;

    IsoExePickerModal(QWidget* parent, std::vector<std::string> exe_candidates, Entry entry, OnConfirm on_confirm,
                      const Texts& texts = {});

    QListWidget* list() const { return list_; }

private:
    void _confirm();

    std::vector<std::string> exe_candidates_;
    Entry entry_;
    OnConfirm on_confirm_;
    QListWidget* list_ = nullptr;
};

}  // namespace tavrin

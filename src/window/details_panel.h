#pragma once

#include <QFrame>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

#include "library/entry.h"

class QLabel;
class QPushButton;

namespace tavrin::ui {

// Below the list: the current game's latest screenshot (its title in the
// picture's place when it has none), what it is and runs with, and Open Game
// Folder. Its height is fixed, so it never makes the window taller.
class DetailsPanel : public QFrame {
    Q_OBJECT

public:
    static constexpr int PICTURE_WIDTH = 128;
    static constexpr int PICTURE_HEIGHT = 96;

    explicit DetailsPanel(QWidget* parent);

    // `emulator` names the DOSBox that runs the games.
    void show_game(const Json& entry, const std::optional<std::filesystem::path>& screenshot, const QString& emulator);
    void show_none();

    // Asked by Open Game Folder.
    std::function<void()> open_folder;

    QLabel* picture = nullptr;  // the screenshot, or the title
    QLabel* title = nullptr;
    QLabel* lines = nullptr;  // the rest, one a line
    QPushButton* btn_open_folder = nullptr;
    // The screenshot shown, empty when none.
    std::filesystem::path shown_screenshot;
};

}  // namespace tavrin::ui

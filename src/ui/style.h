#pragma once

#include <QString>

class QApplication;
class QDialog;
class QFont;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QWidget;

namespace tavrin::ui {

// The palette every window uses.
inline const QString BG = QStringLiteral("#f0ece8");
inline const QString LIST_BG = QStringLiteral("#ffffff");
inline const QString ALT_ROW_BG = QStringLiteral("#f7f7f7");
inline const QString SEL_BG = QStringLiteral("#e8f0fe");
inline const QString BTN_BG = QStringLiteral("#e8e4e0");
inline const QString BTN_ACTIVE = QStringLiteral("#d4cfc9");
inline const QString BORDER = QStringLiteral("#d0ccc8");
inline const QString TEXT = QStringLiteral("#1a1a1a");
inline const QString MUTED = QStringLiteral("#999999");
inline const QString MATCH_GREEN = QStringLiteral("#4a9960");

// Sets up, once for the whole program, the flat theme with the Pill button
// style and the scroll bar style.
void install_app_style(QApplication& app);

// The default UI font at a point size, optionally bold.
QFont ui_font(int point_size, bool bold = false);

// A flat single-line entry with a one-pixel BORDER frame while it lacks the
// focus; `extra_height` pixels of inner space above and below the text.
void style_entry(QLineEdit& entry, int font_points, int extra_height);

// A list in a two-pixel BORDER frame: LIST_BG rows, SEL_BG selection, no
// focus highlight, single selection. Returns the frame holding it.
QWidget* framed_list(QListView& list, int font_points, QWidget* parent);

// A flat Pill button (the look comes from the application's style).
QPushButton* pill_button(const QString& label, QWidget* parent);

// Appends a row showing `text` after two spaces, on the background its
// position calls for: LIST_BG for even rows, ALT_ROW_BG for odd ones.
void add_row(QListWidget& list, const QString& text);

// The background of a list row: LIST_BG for even rows, ALT_ROW_BG for odd.
const QString& row_background(int row);

// A dialog window: BG background, fixed size, and the buttons of the button
// boxes it makes afterwards in the program's order (see button_box). Each
// opening builds a new dialog, so a closed one is deleted.
void style_dialog(QDialog& dialog, int width, int height);

// Opens a dialog modal to its parent's window, whose keys and buttons wait
// until it closes, raised and with the keyboard focus.
void present_dialog(QDialog& dialog);

}  // namespace tavrin::ui

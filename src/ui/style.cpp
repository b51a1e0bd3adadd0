#include "ui/style.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace tavrin::ui {

void install_app_style(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Pill buttons: flat BTN_BG with 16/8 pixels of inner spacing, BTN_ACTIVE
    // under the pointer; the button with the keyboard focus is framed in the
    // toolkit's focus colour, in a frame that is otherwise invisible and
    // part of the inner spacing. Scroll bars: BTN_BG bar and arrows on a
    // LIST_BG trough, no border.
    app.setStyleSheet(QStringLiteral(
                          "QPushButton { background: %1; color: %2; border: 1px solid transparent; padding: 7px 15px;"
                          " font-size: 11pt; }"
                          "QPushButton:hover { background: %3; }"
                          "QPushButton:focus { border-color: palette(highlight); }"
                          "QPushButton:disabled { color: %4; }"
                          "QScrollBar:vertical { background: %5; border: none; width: 14px; margin: 14px 0 14px 0; }"
                          "QScrollBar::handle:vertical { background: %1; border: none; min-height: 24px; }"
                          "QScrollBar::add-line:vertical { background: %1; border: none; height: 14px;"
                          " subcontrol-position: bottom; subcontrol-origin: margin; }"
                          "QScrollBar::sub-line:vertical { background: %1; border: none; height: 14px;"
                          " subcontrol-position: top; subcontrol-origin: margin; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: %5; }"
                          "QScrollBar:horizontal { height: 0px; }")
                          .arg(BTN_BG, TEXT, BTN_ACTIVE, MUTED, LIST_BG));
}

QFont ui_font(int point_size, bool bold) {
    QFont font = QApplication::font();
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

void style_entry(QLineEdit& entry, int font_points, int extra_height) {
    entry.setFont(ui_font(font_points));
    entry.setFrame(false);
    entry.setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; padding: %3px 2px; }"
                                       "QLineEdit:focus { border: 1px solid palette(highlight); }")
                            .arg(LIST_BG, BORDER)
                            .arg(extra_height));
    QPalette pal = entry.palette();
    pal.setColor(QPalette::Text, QColor(TEXT));
    entry.setPalette(pal);
}

QWidget* framed_list(QListView& list, int font_points, QWidget* parent) {
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("listFrame"));
    frame->setAttribute(Qt::WA_StyledBackground, true);
    frame->setStyleSheet(QStringLiteral("#listFrame { background: %1; }").arg(BORDER));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(&list);
    list.setParent(frame);
    list.setFont(ui_font(font_points));
    list.setFrameShape(QFrame::NoFrame);
    list.setFocusPolicy(Qt::StrongFocus);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setAttribute(Qt::WA_MacShowFocusRect, false);
    list.setStyleSheet(QStringLiteral("QListView { background: %1; color: %2; border: none; outline: 0; }"
                                      "QListView::item { color: %2; }"
                                      "QListView::item:selected { background: %3; color: %2; }")
                           .arg(LIST_BG, TEXT, SEL_BG));
    return frame;
}

QPushButton* pill_button(const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Unhinted, as on a high-density screen. The labels' symbols come from
    // fallback fonts, and hinting the full-width plus of a CJK font sets
    // FreeType's auto-hinter measuring dozens of ideographs first: megabytes
    // of that font read at every start, for one glyph. At this size the
    // labels look the same either way.
    QFont font = button->font();
    font.setHintingPreference(QFont::PreferNoHinting);
    button->setFont(font);
    return button;
}

void add_row(QListWidget& list, const QString& text) {
    auto* item = new QListWidgetItem(QStringLiteral("  ") + text, &list);
    item->setBackground(QColor(row_background(list.row(item))));
}

const QString& row_background(int row) { return row % 2 == 0 ? LIST_BG : ALT_ROW_BG; }

void style_dialog(QDialog& dialog, int width, int height) {
    dialog.setAttribute(Qt::WA_DeleteOnClose, true);
    dialog.setObjectName(QStringLiteral("dialog"));
    dialog.setAttribute(Qt::WA_StyledBackground, true);
    // The Windows order of dialog buttons is the program's, whatever the
    // desktop's. A button box reads it when it is made, so it is set here,
    // before the dialog makes its box.
    dialog.setStyleSheet(QStringLiteral("#dialog { background: %1; } QDialogButtonBox { button-layout: %2; }")
                             .arg(BG)
                             .arg(QDialogButtonBox::WinLayout));
    dialog.setFixedSize(width, height);
}

void present_dialog(QDialog& dialog) {
    dialog.open();
    dialog.raise();
    dialog.activateWindow();
}

}  // namespace tavrin::ui

/*
 * Builds the fixed-height panel for one game and fills its labels on request. The constructor
 * creates the widgets once and ends in the empty state; after that show_game and show_none switch
 * between a game and no game by rewriting the same widgets. Both also set shown_screenshot, so it
 * matches what the picture label holds. The button's click goes out through the open_folder
 * callback.
 */
#include "window/details_panel.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "launch/game_details.h"
#include "ui/style.h"

namespace tavrin::ui {

namespace {

// The extra 8 are the layout's margins, 4 above and 4 below the picture: 96 + 8 = 104. Change them
// together, or the picture no longer fits.
constexpr int PANEL_HEIGHT = DetailsPanel::PICTURE_HEIGHT + 8;

// Reads the bytes as UTF-8, as fromStdString does.
QString text_of(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

DetailsPanel::DetailsPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("details"));
    setFixedHeight(PANEL_HEIGHT);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);

    picture = new QLabel(this);
    picture->setFixedSize(PICTURE_WIDTH, PICTURE_HEIGHT);
    picture->setAlignment(Qt::AlignCenter);
    picture->setWordWrap(true);
    picture->setFont(ui_font(9, true));
    picture->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border: 1px solid %3;").arg(LIST_BG, MUTED, BORDER));
    layout->addWidget(picture);

    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    title = new QLabel(this);
    title->setFont(ui_font(11, true));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(TEXT));
    // Long names and paths are cut at the panel's edge, never widen the window.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(title, 1);
    btn_open_folder = new QPushButton(QStringLiteral("\U0001f4c2  Open Game Folder"), this);
    btn_open_folder->setFlat(true);
    btn_open_folder->setFont(ui_font(9));
    btn_open_folder->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                                  "padding: 2px 8px; } QPushButton:hover { background: %3; }")
                                       .arg(BTN_BG, TEXT, BTN_ACTIVE));
    // The callback is looked up at each click, so it can be set or replaced after construction;
    // while it is empty a click does nothing.
    connect(btn_open_folder, &QPushButton::clicked, this, [this] {
        if (open_folder) {
            open_folder();
        }
    });
    top->addWidget(btn_open_folder);
    column->addLayout(top);
    lines = new QLabel(this);
    lines->setFont(ui_font(9));
    lines->setStyleSheet(QStringLiteral("color: %1;").arg(TEXT));
    // Names and paths may hold characters that look like markup; plain text shows them as they are
    // and keeps the line breaks show_game puts in.
    lines->setTextFormat(Qt::PlainText);
    lines->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lines->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column->addWidget(lines, 1);
    layout->addLayout(column, 1);
    // Must come last, as it writes to the labels and the button made above.
    show_none();
}

void DetailsPanel::show_game(const Json& entry, const std::optional<std::filesystem::path>& screenshot,
                             const QString& emulator) {
    const GameDetails details = game_details(entry);
    title->setText(text_of(details.title));
    QStringList shown{text_of(details.program), text_of(details.folder)};
    // Without a date added, the source stands alone, with no dangling separator.
    shown << (details.added.empty() ? text_of(details.source) : text_of(details.source + " \u00b7 " + details.added));
    shown << text_of(details.played);
    shown << text_of(details.settings) + QStringLiteral(" \u00b7 ") + emulator;
    lines->setText(shown.join(QLatin1Char('\n')));
    btn_open_folder->show();

    QPixmap image;
    // A file that is missing or can't be decoded makes load return false, and the title is shown
    // as if there were no screenshot.
    if (screenshot && image.load(QFile::decodeName(QByteArray::fromStdString(screenshot->string())))) {
        picture->setPixmap(image.scaled(picture->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        shown_screenshot = *screenshot;
    } else {
        // No picture yet (DOSBox's screenshot key makes one): the title in its place.
        picture->setPixmap({});
        picture->setText(text_of(details.title));
        shown_screenshot.clear();
    }
}

void DetailsPanel::show_none() {
    title->setText(QString());
    lines->setText(QStringLiteral("Select a game to see its details."));
    picture->setPixmap({});
    picture->setText(QString());
    btn_open_folder->hide();
    shown_screenshot.clear();
}

}  // namespace tavrin::ui

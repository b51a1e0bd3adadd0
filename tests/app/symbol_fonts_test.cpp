// Every symbol the windows put in a label is drawn by an installed font: a
// symbol that no font has shows as an empty box.
#include <algorithm>

#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "ui/style.h"
#include "support/app_fixture.h"

namespace tavrin {
namespace {

// True when the character, laid out in the font (with the fonts Qt falls
// back on), gets a glyph of its own: glyph 0 is a font's "missing" box.
bool has_glyph(char32_t c, const QFont& font) {
    QTextLayout layout(QString::fromUcs4(&c, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return !runs.isEmpty() && std::all_of(runs.begin(), runs.end(), [](const QGlyphRun& run) {
        const QList<quint32> glyphs = run.glyphIndexes();
        return !glyphs.isEmpty() && std::none_of(glyphs.begin(), glyphs.end(), [](quint32 g) { return g == 0; });
    });
}

// The characters of the text that no font draws.
QString undrawn_characters(const QString& text, const QFont& font) {
    QString missing;
    for (const char32_t c : text.toUcs4()) {
        if (c != U' ' && !has_glyph(c, font)) {
            missing += QString::fromUcs4(&c, 1);
        }
    }
    return missing;
}

TEST(SymbolFonts, EverySymbolOfTheLabelsHasAGlyph) {
    // Buttons, menu entries, dialog texts: play, full-width plus, disc,
    // game pad, waste basket, pencil, gear, arrows in a circle, floppy,
    // check mark, arrow, dash, middle dot, wrench, hammer and wrench.
    const QString symbols[] = {"\u25b6",     "\uff0b", "\U0001f4bf", "\U0001f3ae", "\U0001f5d1",
                               "\u270f",     "\u2699", "\U0001f504", "\U0001f4be", "\u2713",
                               "\u2192",     "\u2014", "\u00b7",     "\U0001f527", "\U0001f6e0"};
    for (const QString& symbol : symbols) {
        for (const QFont& font : {ui::ui_font(11), ui::ui_font(9, true)}) {
            EXPECT_EQ(undrawn_characters(symbol, font).toStdString(), "")
                << "U+" << QString::number(symbol.toUcs4().front(), 16).toUpper().toStdString()
                << " has no font among " << QFontDatabase::families().join(", ").toStdString();
        }
    }
}

class WindowLabels : public test::AppFixture {};

TEST_F(WindowLabels, ButtonsMenuAndHintDrawEveryCharacter) {
    start(game_json("g", "Doom", (paths().GAMES_DIR / "g").string()).insert(0, "[").append("]"));
    std::vector<std::pair<QString, QFont>> labels;
    for (QPushButton* b : {app->btn_launch, app->btn_add_zip, app->btn_add_cd, app->btn_controller, app->btn_remove}) {
        labels.emplace_back(b->text(), b->font());
    }
    const auto* hint = app->root()->findChild<QLabel*>(QStringLiteral("hint"));
    ASSERT_NE(hint, nullptr);
    labels.emplace_back(hint->text(), hint->font());
    right_click_row(0);
    ASSERT_TRUE(app->context_menu);
    for (QAction* action : app->context_menu->actions()) {
        labels.emplace_back(action->text(), app->context_menu->font());
    }
    app->context_menu->close();
    for (const auto& [text, font] : labels) {
        EXPECT_EQ(undrawn_characters(text, font).toStdString(), "") << text.toStdString();
    }
}

}  // namespace
}  // namespace tavrin

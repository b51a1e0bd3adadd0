/*
 * Ends the rename dialog in five ways and checks which callbacks follow, in which order, and that
 * the window is hidden before they run. Each case builds its own entry, record and dialog, types
 * into the name field, and then ends the dialog. The callbacks refer to variables of the loop
 * body, so each dialog must be deleted before its case is over.
 */
#include "dialogs/rename_modal.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "support/dialog_driver.h"

namespace tavrin {
namespace {

using test::button;

// The trace prints the number of the ending, counted from 0: Ok is 0 and CloseBox is 4.
enum class Ending { Ok, Return, Skip, Escape, CloseBox };

TEST(RenameDialog, EveryEndingClosesTheWindowThenCallsWhatItShould) {
    struct Case {
        std::optional<QString> typed;  // replaces the selected name; empty: erased
        Ending ending;
        std::vector<std::string> calls;
    };
    // Spaces around a name are cut, so "  Doom II  " is saved as "Doom II", and a name of spaces
    // alone falls back to the current one, which is still saved. Skip and Escape run only the
    // follow-up, and the close box runs neither callback.
    const Case cases[] = {
        {"  Doom II  ", Ending::Return, {"save Doom II", "then"}},
        {"   ", Ending::Ok, {"save Doom", "then"}},
        {"", Ending::Ok, {"save Doom", "then"}},
        {std::nullopt, Ending::Ok, {"save Doom", "then"}},
        {"Heretic", Ending::Escape, {"then"}},
        {"Heretic", Ending::Skip, {"then"}},
        {"Heretic", Ending::CloseBox, {}},
    };
    QWidget parent;
    parent.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.value_or("(nothing typed)").toStdString() + " / " +
                     std::to_string(static_cast<int>(c.ending)));
        const Entry entry = make_entry(Json{{"id", "doom"}, {"name", "Doom"}});
        std::vector<std::string> calls;
        QPointer<RenameModal> dialog;
        // Holds dialog by reference, so it sees the pointer assigned further down, and it copes
        // with null in case a callback runs before that.
        auto note = [&](std::string call) {
            calls.push_back(dialog && dialog->isVisible() ? call + " while open" : call);
        };
        dialog = new RenameModal(
            &parent, entry,
            [&](const Entry& e, const std::string& name) { note((e == entry ? "save " : "save other ") + name); },
            [&] { note("then"); });
        ASSERT_TRUE(test::wait_active(dialog));
        ASSERT_EQ(QApplication::focusWidget(), dialog->name_entry());
        // The whole name is selected at the start, so the first key typed replaces it.
        EXPECT_EQ(dialog->name_entry()->selectedText(), "Doom");

        // Typing no characters would press no key and leave Doom in place; Backspace deletes the
        // selection instead.
        if (c.typed && c.typed->isEmpty()) {
            test::press_key(Qt::Key_Backspace);
        } else if (c.typed) {
            test::type_text(*c.typed);
        }
        switch (c.ending) {
            case Ending::Ok:
                QTest::mouseClick(button(dialog, "OK"), Qt::LeftButton);
                break;
            case Ending::Skip:
                QTest::mouseClick(button(dialog, "Skip"), Qt::LeftButton);
                break;
            case Ending::Return:
                test::press_key(Qt::Key_Return);
                break;
            case Ending::Escape:
                test::press_key(Qt::Key_Escape);
                break;
            case Ending::CloseBox:
                dialog->close();
                break;
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(entry_name(*entry), "Doom");  // storing the name is the callback's work
        EXPECT_FALSE(dialog->isVisible());
        test::delete_closed_windows();
        EXPECT_TRUE(dialog.isNull());
    }
}

}  // namespace
}  // namespace tavrin

/*
 * Builds the preferences dialog from the store's current values and gives it two callbacks, one
 * that picks a file and one that hands the edited preferences to store(). That method saves them
 * and shows a box only on failure. The save callback holds a bare this, so this object must
 * outlive its use.
 */
#include "commands/preferences_commands.h"

#include <QString>

#include "dialogs/preferences_modal.h"
#include "launch/run_config.h"
#include "ui/platform.h"

namespace tavrin {

PreferencesCommands::PreferencesCommands(const CommandContext& context) : context_(context) {}

void PreferencesCommands::open() {
    const PreferencesStore& kept = context_.preferences;
    ui::Platform& platform = context_.platform;
    // Capturing the reference binds to the platform object, not to the local name, so the picker
    // can run after open() returns.
    new PreferencesModal(
        context_.window, kept.current(), kept.unreadable(), find_soundfont("", DEBIAN_SOUNDFONTS),
        [&platform, window = context_.window](const QString& title) -> std::optional<std::filesystem::path> {
            QString filter = QStringLiteral("All Files (*)");
            const std::vector<std::filesystem::path> chosen =
                platform.choose_files(window, title, filter, QString(), filter);
            // An empty choice becomes nullopt; of several files only the first counts.
            if (chosen.empty()) {
                return std::nullopt;
            }
            return chosen.front();
        },
        [this](const Preferences& preferences) { this->store(preferences); });
}

void PreferencesCommands::store(const Preferences& preferences) {
    // The condition does the saving: a returned string means failure.
    if (const std::optional<std::string> error = context_.preferences.save(preferences)) {
        context_.platform.show_error(
            context_.window, QStringLiteral("Preferences Not Saved"),
            QStringLiteral("Your preferences could not be saved to\n%1\n\n%2\n\nThey hold until Tavrin closes.")
                .arg(QString::fromStdString(context_.preferences.file().string()), QString::fromStdString(*error)));
    }
}

}  // namespace tavrin

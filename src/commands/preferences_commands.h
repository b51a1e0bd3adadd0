#pragma once

#include <QObject>

#include "commands/command_context.h"

namespace tavrin {

// The Preferences dialog and the keeping of what it saves.
class PreferencesCommands : public QObject {
    Q_OBJECT

public:
    explicit PreferencesCommands(const CommandContext& context);

    void open();
    // Keeps the preferences for this run and writes them; a box says why
    // when the file could not be written.
    void store(const Preferences& preferences);

private:
    CommandContext context_;
};

}  // namespace tavrin

// The main window's Game Settings command and the store of its result.
#include <algorithm>

#include "window/app.h"
#include "settings/game_settings_modal.h"

namespace tavrin {

void App::_show_game_settings(const Entry& entry) {
    new GameSettingsModal(root_, entry, games_database_,
                          [this, entry](const Entry& edited) { _on_settings_saved(entry, edited); });
}

void App::_on_settings_saved(const Entry& entry, const Entry& edited) {
    // Only the fields the dialog edits go into the game's current record: a
    // rename or a controller map saved while the dialog was open stays. A
    // game removed meanwhile stays removed; the file is written all the same.
    const Entry record = _current_record(entry);
    if (std::find(library.begin(), library.end(), record) != library.end()) {
        for (const char* field : GameSettingsModal::edited_fields(*edited)) {
            if (const auto it = edited->find(field); it != edited->end()) {
                (*record)[field] = *it;
            }
        }
    }
    _save_library();
}

}  // namespace tavrin

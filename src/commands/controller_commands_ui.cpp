// The main window's Controller button.
#include <QApplication>
#include <QPointer>

#include "window/app.h"
#include "controller/controller_setup_modal.h"

namespace tavrin {

void App::_show_controller_setup() {
    const Entry entry = _get_selected_entry();
    if (!entry) {
        platform_.show_info(root_, QStringLiteral("Select a Game"),
                            QStringLiteral("Select a game from the list first, then click Controller."));
        return;
    }
    auto* dialog = new ControllerSetupModal(
        root_, platform_, entry, [this](const Entry& e, const Json& ctrl_map) { _on_controller_saved(e, ctrl_map); });
    if (!dosbox) {
        return;
    }
    // Whether DOSBox Staging ships a map for the game: its folders are looked
    // through, and the emulator may be asked which family it is.
    platform_.start_worker(jobs_, [&platform = platform_, dialog = QPointer(dialog), runs = emulator_runs,
                                   location = *dosbox, bundled = paths_.BUNDLED_MAPPERS_DIR,
                                   game = Json(*entry)](std::stop_token) {
        std::optional<std::filesystem::path> shipped =
            shipped_map_for(game, bundled, location, [&] { return runs->flavor(location); });
        if (!shipped) {
            return;
        }
        platform.post(qApp, [dialog, file = std::move(*shipped)] {
            if (dialog != nullptr) {
                dialog->show_shipped_map(file);
            }
        });
    });
}

}  // namespace tavrin

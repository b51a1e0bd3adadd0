// The main window's Controller button.
#include "app/app.h"
#include "controller/controller_setup_modal.h"

namespace tavrin {

// Opens the controller dialog for the selected entry, or asks the user to select one first. A
// saved map comes back through _on_controller_saved().
void App::_show_controller_setup() {
    const Entry entry = _get_selected_entry();
    if (!entry) {
        platform_.show_info(root_, QStringLiteral("Select a Game"),
                            QStringLiteral("Select a game from the list first, then click Controller."));
        return;
    }
    // The callback captures `this`, so the App must still exist whenever it runs.
    new ControllerSetupModal(root_, platform_, entry,
                             [this](const Entry& e, const Json& ctrl_map) { _on_controller_saved(e, ctrl_map); });
}

}  // namespace tavrin

// The main window's commands that open the small dialogs.
#include "window/app.h"
#include "dialogs/rename_modal.h"

namespace tavrin {

void App::_rename_game(const Entry& entry) {
    new RenameModal(root_, entry, [this](const Entry& e, const std::string& name) { _on_rename_saved(e, name); });
}

}  // namespace tavrin

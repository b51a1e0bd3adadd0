// Disc games: the images Add CD finds in a folder, the programs it offers
// from a disc image, and the game it makes of a folder's media.
#include "discs/cd_source.h"
#include "discs/disc_game.h"
#include "discs/iso_scan.h"
#include "inspect/commands.h"

namespace tavrin::inspect {

int inspect_cd_images(const Args& args) {
    if (args.size() != 1) {
        throw UserError("usage: tavrin_inspect cd-images DIR");
    }
    return print_json(Json(detect_cd_source(args[0])));
}

int inspect_cd_scan(const Args& args) {
    if (args.size() != 1) {
        throw UserError("usage: tavrin_inspect cd-scan IMAGE");
    }
    // An image the scan cannot read lists nothing, as it does for Add CD.
    return print_json(Json(scan_iso_for_exes(args[0])));
}

int inspect_disc_game(const Args& args) {
    if (args.size() != 1) {
        throw UserError("usage: tavrin_inspect disc-game DIR");
    }
    const std::optional<DiscGameFound> found = find_disc_game(args[0], folder_name(args[0]), std::nullopt, "");
    if (!found) {
        return print_json(Json(nullptr));
    }
    Json out = Json::object();
    out["entry"] = found->entry;
    out["choices"] = found->choices;
    out["installer"] = found->installer ? Json(*found->installer) : Json(nullptr);
    return print_json(out);
}

}  // namespace tavrin::inspect

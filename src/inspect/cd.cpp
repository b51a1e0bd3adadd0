// Disc games: the images Add CD finds in a folder, and the programs it
// offers from a disc image.
#include "discs/cd_source.h"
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

}  // namespace tavrin::inspect

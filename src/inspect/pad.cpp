// tavrin_inspect pad: the pad connected now, as each DOSBox's joystick
// driver sees it, and the binding texts a generated mapper file would hold
// for its 22 inputs.
#include "controller/gamepad_poll.h"
#include "inspect/commands.h"

namespace tavrin::inspect {

int inspect_pad(const Args& given) {
    Args args = given;
    const std::optional<std::string> virtual_pad = take_option(args, "--virtual-pad");
    if (!args.empty()) {
        throw UserError("usage: tavrin_inspect pad [--virtual-pad SDL_MAPPING]");
    }
    if (virtual_pad && !attach_virtual_pad(*virtual_pad)) {
        throw UserError("SDL cannot make a virtual pad with the mapping " + *virtual_pad);
    }
    Json doc = Json::object();
    for (const DosboxFlavor flavor : {DosboxFlavor::Classic, DosboxFlavor::Staging}) {
        const std::optional<ConnectedPad> pad = connected_pad(flavor);
        const PadBindings bindings = pad_bindings_of(pad);
        Json texts = Json::object();
        for (size_t i = 0; i < CTRL_INPUTS.size(); ++i) {
            texts[std::string(CTRL_INPUTS[i].key)] = bindings[i];
        }
        Json seen = pad ? Json{{"name", pad->name}, {"guid", pad->guid}, {"mapping", pad->mapping}} : Json(nullptr);
        doc[std::string(flavor_name(flavor))] = Json{{"pad", std::move(seen)}, {"bindings", std::move(texts)}};
    }
    return print_json(doc);
}

}  // namespace tavrin::inspect

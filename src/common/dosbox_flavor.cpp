/*
 * Sorts DOSBox builds into two families by their version text, and turns a family into a word and
 * back; parsing compares with what flavor_name gives, so both directions share one spelling.
 */
#include "common/dosbox_flavor.h"

#include "common/text.h"
#include "common/utf8.h"

namespace tavrin {

DosboxFlavor flavor_from_version_text(std::string_view text) {
    const std::string lower = utf8_lower(text);
    const bool staging =
        lower.find("dosbox-staging") != std::string::npos || lower.find("dosbox staging") != std::string::npos;
    return staging ? DosboxFlavor::Staging : DosboxFlavor::Classic;
}

std::string_view flavor_name(DosboxFlavor flavor) { return flavor == DosboxFlavor::Staging ? "staging" : "classic"; }

bool parse_flavor(std::string_view text, DosboxFlavor& flavor) {
    // `flavor` is written only on a match; otherwise it keeps the caller's value.
    for (const DosboxFlavor f : {DosboxFlavor::Classic, DosboxFlavor::Staging}) {
        if (text == flavor_name(f)) {
            flavor = f;
            return true;
        }
    }
    return false;
}

}  // namespace tavrin

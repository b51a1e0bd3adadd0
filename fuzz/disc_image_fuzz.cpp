// A disc image as the CD import finds it in a game folder: the executables
// on its ISO 9660 file system. Built twice, for an image named .iso and one
// named .bin (raw 2352-byte sectors); the reader tells them by content.

#include <cstddef>
#include <cstdint>

#include "disc_checks.h"
#include "fuzz_support.h"
#include "discs/cd_source.h"
#include "discs/iso_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrin;
    const std::filesystem::path image = fuzz::scratch_dir() / DISC_IMAGE_NAME;
    fuzz::write_file(image, fuzz::as_text(data, size));
    fuzz::check_disc_exes(scan_iso_for_exes(image));
    (void)is_disc_image(image);
    return 0;
}

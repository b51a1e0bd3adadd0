// A CUE sheet and the data file beside it, as the CD import finds them: the
// input is the sheet's text, a NUL byte, then the bytes of TRACK01.BIN
// (the name the seed sheets give their data file).

#include <cstddef>
#include <cstdint>

#include "disc_checks.h"
#include "fuzz_support.h"
#include "discs/cue_sheet.h"
#include "discs/iso_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrin;
    const auto [sheet, track] = fuzz::split_at(fuzz::as_text(data, size), '\0');
    const std::filesystem::path cue = fuzz::scratch_dir() / "game.cue";
    fuzz::write_file(cue, sheet);
    fuzz::write_file(fuzz::scratch_dir() / "TRACK01.BIN", track);
    if (const std::optional<std::filesystem::path> file = cue_data_file(cue)) {
        // The data file is only ever looked for beside the sheet.
        TAVRIN_FUZZ_CHECK(file->parent_path() == cue.parent_path());
    }
    fuzz::check_disc_exes(scan_iso_for_exes(cue));
    // The copy DOSBox mounts names the track files beside the sheet.
    if (const std::optional<std::string> mended = cue_sheet_for_dosbox(cue)) {
        TAVRIN_FUZZ_CHECK(mended->find(fuzz::scratch_dir().string()) != std::string::npos);
    }
    return 0;
}

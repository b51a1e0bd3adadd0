// The texts the program reads from files it did not write, one rule each:
// member names of archives, folder and file names, numbers typed into a
// library file, a cycles setting, names recorded on a disc, and what DOSBox
// prints for --version. The input's first line is the name; the whole input
// is the tool's output and, line by line, the names on a disc.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dosbox_flavor.h"
#include "common/game_values.h"
#include "common/utf8.h"
#include "disc_checks.h"
#include "fuzz_support.h"
#include "archives/archive_reader.h"
#include "discs/cd_source.h"
#include "detection/exe_detection.h"
#include "archives/extract.h"
#include "discs/iso_scan.h"
#include "metadata/exodos.h"

namespace fs = std::filesystem;

namespace {

using namespace tavrin;

bool only_key_chars(const std::string& key) {
    return key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos;
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::as_text(data, size);
    const auto [first_line, rest] = fuzz::split_at(input, '\n');
    const std::string name(first_line);

    // An archive member lands inside the destination, wherever it points.
    const fs::path member = member_path_inside(name);
    TAVRIN_FUZZ_CHECK(!member.has_root_path());
    for (const fs::path& part : member) {
        TAVRIN_FUZZ_CHECK(!part.empty() && part != "." && part != "..");
    }

    TAVRIN_FUZZ_CHECK(is_valid_utf8(display_name_from_folder(name)));
    TAVRIN_FUZZ_CHECK(only_key_chars(exodos_key(name)));
    TAVRIN_FUZZ_CHECK(only_key_chars(_simple_key(name)));
    if (is_valid_utf8(name)) {
        TAVRIN_FUZZ_CHECK(utf8_encode(utf8_decode(name)) == name);
    }
    (void)utf8_lower(name);

    // A memory size typed into the library file reaches the emulator snapped.
    if (const std::optional<long long> megabytes = parse_whole_number(name)) {
        const int snapped = snap_memsize(*megabytes);
        TAVRIN_FUZZ_CHECK(snapped >= 1 && snapped <= 384);
    }
    (void)is_cd_image_name(name);

    const fs::path game = fuzz::scratch_dir() / "game";
    (void)score_exe(game / name, game, rest);

    fuzz::check_disc_exes(rank_disc_exes(lines_of(input)));
    (void)flavor_from_version_text(input);
    return 0;
}

// A ZIP archive as Add Zip unpacks it: its member names (the ones marked as
// UTF-8 that are not included), folded into the destination, links judged.
// Whatever the archive holds, nothing lands outside the destination and no
// link inside leads out of it.

#include <cstddef>
#include <cstdint>
#include <system_error>

#include "common/fs_paths.h"
#include "fuzz_support.h"
#include "archives/archive_reader.h"
#include "archives/extract.h"

namespace fs = std::filesystem;

namespace {

void check_stays_inside(const fs::path& dest) {
    const fs::path root = fs::canonical(dest);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dest, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_symlink(ec)) {
            const fs::path target = fs::weakly_canonical(it->path(), ec);
            TAVRIN_FUZZ_CHECK(ec || tavrin::lies_within(target.native(), root.native()));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrin;
    const fs::path& scratch = fuzz::scratch_dir();
    const fs::path archive = scratch / "game.zip";
    const fs::path dest = scratch / "games" / "game";
    fuzz::write_file(archive, fuzz::as_text(data, size));
    try {
        unpack_in_process(archive, dest, InProcessFormat::Zip);
    } catch (const ExtractionError&) {
        // A damaged archive is reported to the user; what was written stays.
    }
    std::error_code ec;
    if (fs::exists(dest, ec)) {
        check_stays_inside(dest);
    }
    // Nothing beside the destination: only the archive and the games folder.
    for (const fs::directory_entry& item : fs::directory_iterator(scratch, ec)) {
        TAVRIN_FUZZ_CHECK(item.path() == archive || item.path() == dest.parent_path());
    }
    for (const fs::directory_entry& item : fs::directory_iterator(dest.parent_path(), ec)) {
        TAVRIN_FUZZ_CHECK(item.path() == dest);
    }
    fs::remove_all(dest.parent_path(), ec);
    return 0;
}

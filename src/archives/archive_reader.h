#pragma once

// ZIP and tar archives, unpacked in process with libarchive.

#include <filesystem>
#include <stop_token>
#include <string_view>

namespace tavrin {

enum class InProcessFormat {
    Zip,
    // Plain, gzip, bzip2 or xz, recognised by content.
    Tar,
};

// Where an archive member lands, relative to the destination: a drive letter
// and leading separators are removed, empty, "." and ".." components dropped
// ("a/../../b" gives "a/b"). "/" and "\" both separate folders. Empty when
// nothing is left.
std::filesystem::path member_path_inside(std::string_view name);

// Unpacks every member into `dest` (created when missing) under its name as
// member_path_inside() gives it. Links whose target would leave `dest` are
// not created, no member is written through a link, and devices, pipes and
// sockets are skipped; afterwards every link in `dest` that leads out, an
// earlier one included, is removed. Throws ExtractionError with the reader's
// text when the archive cannot be read, and with the member's name and the
// reason when a member cannot be written whole (a full disc) or fails its
// check (a bad CRC). Once `stop` is requested no further data is unpacked,
// and a member cut short is removed.
void unpack_in_process(const std::filesystem::path& archive, const std::filesystem::path& dest,
                       InProcessFormat format, const std::stop_token& stop = {});

}  // namespace tavrin

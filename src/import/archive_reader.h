#pragma once

// ZIP and tar archives, unpacked in process with libarchive.

#include <filesystem>

namespace tavrin {

enum class InProcessFormat {
    Zip,
    // Plain, gzip, bzip2 or xz, recognised by content.
    Tar,
};

// Unpacks every member into `dest` (created when missing) under its name as
// member_path_inside() gives it. Links whose target would leave `dest` are
// not created, no member is written through a link, and devices, pipes and
// sockets are skipped. Throws ExtractionError with the reader's text when the
// archive cannot be read, or the system's text when a member cannot be
// written.
void unpack_in_process(const std::filesystem::path& archive, const std::filesystem::path& dest,
                       InProcessFormat format);

}  // namespace tavrin

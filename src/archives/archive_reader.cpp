#include "archives/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

#include "common/fs_paths.h"
#include "archives/dest_guard.h"
#include "archives/extraction_error.h"
#include "common/thread_utf8_locale.h"
#include "archives/zip_names.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// Large reads keep the number of system calls per megabyte small.
constexpr size_t READ_BLOCK_BYTES = 1 << 20;

// Paths handed to the writer are absolute paths below the resolved
// destination. SECURE_SYMLINKS refuses to write through any link on the way
// (it would refuse every member if the destination itself were reached
// through a link, hence the resolved form), and with UNLINK a link standing
// where a folder is needed is replaced by the folder rather than followed.
// Times, owners and permissions beyond the owner's are not restored.
constexpr int WRITE_FLAGS =
    ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_UNLINK;

using Archive = std::unique_ptr<archive, int (*)(archive*)>;

// libarchive's own text, with the system's reason when it gives one. On
// this system libarchive reports a malformed archive as EILSEQ and a misuse
// as EINVAL; neither is a reason worth adding.
std::string error_text(archive* a) {
    const char* message = archive_error_string(a);
    std::string text = message != nullptr ? message : "";
    const int err = archive_errno(a);
    if (err > 0 && err != EILSEQ && err != EINVAL) {
        const std::string reason = std::error_code(err, std::generic_category()).message();
        text = text.empty() ? reason : text + ": " + reason;
    }
    return text.empty() ? std::string("Unknown archive error") : text;
}

[[noreturn]] void fail(archive* a) {
    throw ExtractionError(error_text(a));
}

// A member that could not be written whole, or whose data fails its check.
[[noreturn]] void fail_member(archive* a, const fs::path& member) {
    throw ExtractionError(member.generic_string(), error_text(a));
}

// A warning on a header (such as a name that does not fit the locale) still
// gives a usable member; ARCHIVE_RETRY and worse do not.
bool read_ok(int rc) {
    return rc == ARCHIVE_OK || rc == ARCHIVE_WARN;
}

// DOS and Windows archivers separate folders with "\\".
bool is_separator(char c) {
    return c == '/' || c == '\\';
}

bool has_drive_letter(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// Calls `visit` with each part of a member name between separators.
template <typename Visit>
void for_each_part(std::string_view name, Visit visit) {
    for (size_t i = 0; i <= name.size();) {
        size_t j = i;
        while (j < name.size() && !is_separator(name[j])) {
            ++j;
        }
        visit(name.substr(i, j - i));
        i = j + 1;
    }
}

// A hard link's target as written is absolute or climbs above the archive's
// top with "..".
bool name_leaves(std::string_view name) {
    if (name.empty() || is_separator(name[0]) || has_drive_letter(name)) {
        return true;
    }
    int depth = 0;
    bool leaves = false;
    for_each_part(name, [&](std::string_view part) {
        if (part == "..") {
            leaves = leaves || --depth < 0;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
    });
    return leaves;
}

bool lstat_ok(const fs::path& p, struct stat& st) {
    return ::lstat(p.c_str(), &st) == 0;
}

class Unpacker {
public:
    Unpacker(fs::path dest, archive* writer, std::vector<std::optional<std::string>> stored_names,
             const std::stop_token& stop)
        : dest_(std::move(dest)), writer_(writer), stored_names_(std::move(stored_names)), stop_(stop) {}

    // The member whose data a stop cut short, once the writer is closed: not
    // whole, it goes.
    void remove_cut_member() const {
        if (!cut_member_.empty()) {
            std::error_code ec;
            fs::remove(cut_member_, ec);
        }
    }

    void unpack(archive* reader, archive_entry* entry) {
        // A ZIP name marked as UTF-8 that is not is written with its bytes
        // as stored, as the archiver meant them.
        const size_t index = members_seen_++;
        const std::optional<std::string>& stored = index < stored_names_.size() ? stored_names_[index] : NO_NAME;
        const char* name = archive_entry_pathname(entry);
        if (name == nullptr && !stored) {
            fail(reader);  // a name that could not be decoded; the reader says why
        }
        const fs::path rel = member_path_inside(stored ? std::string_view(*stored) : std::string_view(name));
        if (rel.empty()) {
            return;
        }
        const fs::path target = dest_ / rel;
        const fs::path folder = target.parent_path();
        if (const char* hardlink = archive_entry_hardlink(entry); hardlink != nullptr) {
            const std::optional<fs::path> original = hardlink_original(hardlink, folder);
            if (!original || *original == target) {
                return;
            }
            archive_entry_set_hardlink(entry, original->c_str());
        } else {
            switch (archive_entry_filetype(entry)) {
            case AE_IFREG:
                archive_entry_set_perm(entry, archive_entry_perm(entry) | 0600);
                break;
            case AE_IFDIR:
                archive_entry_set_perm(entry, archive_entry_perm(entry) | 0700);
                break;
            case AE_IFLNK: {
                const char* link_target = archive_entry_symlink(entry);
                if (link_target == nullptr || !link_target_stays_inside(dest_, folder, link_target)) {
                    return;
                }
                break;
            }
            default:
                return;  // devices, pipes and sockets have no place in a game
            }
        }
        archive_entry_set_pathname(entry, target.c_str());
        if (archive_write_header(writer_, entry) < ARCHIVE_WARN) {
            fail_member(writer_, rel);
        }
        if (!copy_data(reader, rel)) {
            cut_member_ = target;
            return;
        }
        if (archive_write_finish_entry(writer_) < ARCHIVE_WARN) {
            fail_member(writer_, rel);
        }
    }


private:
    // Reading and writing the data only warn when a checksum fails, the
    // data runs past the member's size, or the disc is full; each of those
    // leaves a member that is not whole, so each ends the extraction. A
    // stop is looked at between blocks, as a member may be large: false
    // when it came first.
    bool copy_data(archive* reader, const fs::path& member) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        while (true) {
            if (stop_.stop_requested()) {
                return false;
            }
            const int rc = archive_read_data_block(reader, &block, &size, &offset);
            if (rc == ARCHIVE_EOF) {
                return true;
            }
            if (rc != ARCHIVE_OK) {
                fail_member(reader, member);
            }
            if (archive_write_data_block(writer_, block, size, offset) != ARCHIVE_OK) {
                fail_member(writer_, member);
            }
        }
    }

    // A hard link names a member written before it, by its name in the
    // archive. Made only when that name stays inside as written, and the
    // member is there, reached through real folders (the system would
    // follow a link on the way). A hard link to a symbolic link is one more
    // symbolic link, checked like the others.
    std::optional<fs::path> hardlink_original(std::string_view name, const fs::path& new_folder) {
        if (name_leaves(name)) {
            return std::nullopt;
        }
        const fs::path rel = member_path_inside(name);
        if (rel.empty()) {
            return std::nullopt;
        }
        struct stat st {};
        fs::path original = dest_;
        for (const fs::path& part : rel.parent_path()) {
            original /= part;
            if (!lstat_ok(original, st) || !S_ISDIR(st.st_mode)) {
                return std::nullopt;
            }
        }
        original /= rel.filename();
        if (!lstat_ok(original, st) || S_ISDIR(st.st_mode)) {
            return std::nullopt;
        }
        if (S_ISLNK(st.st_mode)) {
            std::error_code ec;
            const fs::path link_target = fs::read_symlink(original, ec);
            if (ec || !link_target_stays_inside(dest_, new_folder, link_target.native())) {
                return std::nullopt;
            }
        }
        return original;
    }

    fs::path dest_;
    archive* writer_;
    // Per member in the reader's order: a ZIP name marked as UTF-8 that is
    // not, as stored.
    std::vector<std::optional<std::string>> stored_names_;
    size_t members_seen_ = 0;
    const std::stop_token& stop_;
    fs::path cut_member_;
    static inline const std::optional<std::string> NO_NAME;
};

}  // namespace

fs::path member_path_inside(std::string_view name) {
    if (has_drive_letter(name)) {
        name.remove_prefix(2);
    }
    fs::path rel;
    for_each_part(name, [&](std::string_view part) {
        if (!part.empty() && part != "." && part != "..") {
            rel /= part;
        }
    });
    return rel;
}

void unpack_in_process(const fs::path& archive_file, const fs::path& dest, InProcessFormat format,
                       const std::stop_token& stop) {
    const ThreadUtf8Locale utf8_names;
    Archive reader(archive_read_new(), archive_read_free);
    if (format == InProcessFormat::Zip) {
        archive_read_support_format_zip(reader.get());
        // Names not marked as UTF-8 are in the DOS code page.
        archive_read_set_format_option(reader.get(), "zip", "hdrcharset", "CP437");
    } else {
        archive_read_support_format_tar(reader.get());
        archive_read_support_filter_gzip(reader.get());
        archive_read_support_filter_bzip2(reader.get());
        archive_read_support_filter_xz(reader.get());
    }
    if (archive_read_open_filename(reader.get(), archive_file.c_str(), READ_BLOCK_BYTES) != ARCHIVE_OK) {
        fail(reader.get());
    }
    archive_entry* entry = nullptr;
    int rc = archive_read_next_header(reader.get(), &entry);
    if (rc != ARCHIVE_EOF && !read_ok(rc)) {
        fail(reader.get());
    }

    std::error_code ec;
    fs::create_directories(dest, ec);
    if (ec) {
        throw ExtractionError(ec.message() + ": " + dest.string());
    }
    Archive writer(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(writer.get(), WRITE_FLAGS);
    Unpacker unpacker(resolved(dest), writer.get(),
                      format == InProcessFormat::Zip ? zip_names_marked_utf8_wrongly(archive_file)
                                                     : std::vector<std::optional<std::string>>(),
                      stop);
    while (rc != ARCHIVE_EOF && !stop.stop_requested()) {
        if (!read_ok(rc)) {
            fail(reader.get());
        }
        unpacker.unpack(reader.get(), entry);
        // Stopped: not even the rest of the member is read past.
        if (stop.stop_requested()) {
            break;
        }
        rc = archive_read_next_header(reader.get(), &entry);
    }
    const int closed = archive_write_close(writer.get());
    unpacker.remove_cut_member();
    if (closed < ARCHIVE_WARN) {
        fail(writer.get());
    }
    // Links made early can be redirected by links made later (a folder
    // replaced by a link changes where ".." goes), and so can links left by
    // an earlier extraction into the same folder: every link in the folder
    // is judged again once all are in place.
    sweep_destination(dest);
}

}  // namespace tavrin

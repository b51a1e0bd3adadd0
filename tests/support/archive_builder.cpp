/*
 * Writes archives with libarchive from a list of members, in list order. The factory functions
 * build Member values whose data field holds file content or a link target, depending on the kind.
 * write_archive sets the locale, then write_members turns each value into an entry; libarchive
 * failures surface as std::runtime_error.
 */
#include "support/archive_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <stdexcept>

#include "common/thread_utf8_locale.h"

namespace tavrin::test {

Member file_member(std::string name, std::string content, int mode) {
    return {Member::Kind::File, std::move(name), std::move(content), mode};
}
Member folder_member(std::string name, int mode) { return {Member::Kind::Folder, std::move(name), {}, mode}; }
Member symlink_member(std::string name, std::string target) {
    return {Member::Kind::Symlink, std::move(name), std::move(target), 0777};
}
Member hardlink_member(std::string name, std::string target) {
    return {Member::Kind::Hardlink, std::move(name), std::move(target), 0644};
}
Member fifo_member(std::string name) { return {Member::Kind::Fifo, std::move(name), {}, 0644}; }

namespace {

void check(archive* a, int rc) {
    // libarchive codes fall as severity rises: ARCHIVE_WARN is -20 and passes, while
    // ARCHIVE_FAILED, -25, throws.
    if (rc < ARCHIVE_WARN) {
        throw std::runtime_error(std::string("archive writer: ") + archive_error_string(a));
    }
}

void write_members(const std::filesystem::path& file, ArchiveKind kind, const std::vector<Member>& members) {
    std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
    archive* w = a.get();
    if (kind == ArchiveKind::Zip) {
        check(w, archive_write_set_format_zip(w));
    } else {
        // Every kind but Zip is a tar; a kind that matches no filter below stays uncompressed.
        check(w, archive_write_set_format_pax_restricted(w));
    }
    if (kind == ArchiveKind::TarGz) {
        check(w, archive_write_add_filter_gzip(w));
    } else if (kind == ArchiveKind::TarBz2) {
        check(w, archive_write_add_filter_bzip2(w));
    } else if (kind == ArchiveKind::TarXz) {
        check(w, archive_write_add_filter_xz(w));
    }
    check(w, archive_write_open_filename(w, file.c_str()));
    for (const Member& m : members) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(e.get(), m.name.c_str());
        archive_entry_set_perm(e.get(), static_cast<mode_t>(m.mode));
        archive_entry_set_mtime(e.get(), 1700000000, 0);
        switch (m.kind) {
        case Member::Kind::File:
            archive_entry_set_filetype(e.get(), AE_IFREG);
            // The header is written before the data, so the size must be set by now: 3 for "abc".
            archive_entry_set_size(e.get(), static_cast<la_int64_t>(m.data.size()));
            break;
        case Member::Kind::Folder:
            archive_entry_set_filetype(e.get(), AE_IFDIR);
            break;
        case Member::Kind::Symlink:
            archive_entry_set_filetype(e.get(), AE_IFLNK);
            archive_entry_set_symlink(e.get(), m.data.c_str());
            break;
        case Member::Kind::Hardlink:
            archive_entry_set_filetype(e.get(), AE_IFREG);
            archive_entry_set_hardlink(e.get(), m.data.c_str());
            break;
        case Member::Kind::Fifo:
            archive_entry_set_filetype(e.get(), AE_IFIFO);
            break;
        }
        check(w, archive_write_header(w, e.get()));
        // Links keep their target in data too, so the kind test stops that text being written as
        // content.
        if (m.kind == Member::Kind::File && !m.data.empty()) {
            // The result is a byte count or a negative code; any negative one, even a warning, is
            // raised as fatal.
            if (archive_write_data(w, m.data.data(), m.data.size()) < 0) {
                check(w, ARCHIVE_FATAL);
            }
        }
    }
    // Closing writes the end of the archive and can fail; the deleter would drop that result.
    check(w, archive_write_close(w));
}

}  // namespace

void write_archive(const std::filesystem::path& file, ArchiveKind kind, const std::vector<Member>& members) {
    // Must stay alive until write_members returns, because libarchive interprets these char names
    // in the current locale.
    const ThreadUtf8Locale utf8_names;  // the names are UTF-8
    write_members(file, kind, members);
}

}  // namespace tavrin::test

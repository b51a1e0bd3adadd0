#include "discs/iso_scan.h"

#include <cdio/iso9660.h>
#include <cdio/logging.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "common/text.h"
#include "discs/cue_sheet.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

constexpr size_t BLOCK = ISO_BLOCKSIZE;
constexpr lsn_t PRIMARY_DESCRIPTOR_LSN = 16;
// How far into a raw sector the reader looks for the volume descriptor
// (16 bytes of sync and header in mode 1, 24 in mode 2).
constexpr uint16_t SECTOR_HEADER_FUZZ = 24;
// Blocks read at once: the folders of an image mostly lie one after the
// other, so one read serves many of them.
constexpr long READ_CHUNK_BLOCKS = 64;
// ISO 9660 keeps folders at most eight levels deep; deeper ones, which only
// a damaged or crafted image claims, are not walked.
constexpr size_t MAX_FOLDER_DEPTH = 8;

// Offsets in a directory record and in the primary volume descriptor.
constexpr size_t REC_EXTENT = 2;
constexpr size_t REC_SIZE = 10;
constexpr size_t REC_FLAGS = 25;
constexpr size_t REC_NAME_LEN = 32;
constexpr size_t REC_NAME = 33;
constexpr uint8_t FLAG_DIRECTORY = 0x02;
constexpr size_t PVD_VOLUME_BLOCKS = 80;
constexpr size_t PVD_ROOT_RECORD = 156;

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// libcdio writes its warnings to standard error, and its default handler
// aborts on an internal assertion; neither suits an image the user handed us.
void silence_libcdio() {
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler([](cdio_log_level_t, const char*) {}); });
}

struct IsoClose {
    void operator()(iso9660_t* iso) const { iso9660_close(iso); }
};
using IsoImage = std::unique_ptr<iso9660_t, IsoClose>;

bool read_blocks(const IsoImage& iso, uint8_t* into, uint32_t lsn, long count) {
    return iso9660_iso_seek_read(iso.get(), into, static_cast<lsn_t>(lsn), count) == count * static_cast<long>(BLOCK);
}

// The blocks of an image read a chunk at a time, the last chunk kept.
class BlockReader {
public:
    // libcdio reads several blocks at once only from images of bare
    // 2048-byte blocks; raw sectors are read one at a time.
    BlockReader(const IsoImage& iso, uint64_t volume_blocks, bool bare_blocks)
        : iso_(iso),
          volume_blocks_(volume_blocks),
          chunk_blocks_(bare_blocks ? READ_CHUNK_BLOCKS : 1),
          chunk_(static_cast<size_t>(chunk_blocks_) * BLOCK) {}

    // The block, or null when it cannot be read.
    const uint8_t* block(uint32_t lsn) {
        if (lsn < start_ || lsn >= start_ + count_) {
            start_ = lsn;
            count_ = static_cast<long>(std::min<uint64_t>(chunk_blocks_, volume_blocks_ - lsn));
            // Near a damaged end of the image the chunk may not be there in
            // full; the block alone may still be.
            if (!read_blocks(iso_, chunk_.data(), lsn, count_)) {
                count_ = read_blocks(iso_, chunk_.data(), lsn, 1) ? 1 : 0;
            }
            if (count_ == 0) {
                return nullptr;
            }
        }
        return chunk_.data() + (lsn - start_) * BLOCK;
    }

private:
    const IsoImage& iso_;
    uint64_t volume_blocks_;
    long chunk_blocks_;
    std::vector<uint8_t> chunk_;
    uint32_t start_ = 0;
    long count_ = 0;
};

struct Record {
    uint32_t extent = 0;
    uint32_t size = 0;
    bool is_directory = false;
    std::string_view name;
};

// The record at the start of `bytes`, which end where its sector ends;
// nothing when it is too short for its fields or its name runs past it.
std::optional<Record> parse_record(const uint8_t* bytes, size_t available) {
    const size_t length = bytes[0];
    if (length <= REC_NAME || length > available) {
        return std::nullopt;
    }
    const size_t name_len = bytes[REC_NAME_LEN];
    if (name_len == 0 || REC_NAME + name_len > length) {
        return std::nullopt;
    }
    return Record{le32(bytes + REC_EXTENT), le32(bytes + REC_SIZE), (bytes[REC_FLAGS] & FLAG_DIRECTORY) != 0,
                  std::string_view(reinterpret_cast<const char*>(bytes + REC_NAME), name_len)};
}

// The blocks of an image as spans of block numbers, for telling which
// blocks were read before.
class BlockSpans {
public:
    // The parts of [first, end) not in the set before, in order; all of
    // [first, end) is in the set afterwards. Touching and overlapping spans
    // merge, so the set never holds more spans than were added.
    std::vector<std::pair<uint64_t, uint64_t>> take(uint64_t first, uint64_t end) {
        std::vector<std::pair<uint64_t, uint64_t>> fresh;
        auto it = spans_.upper_bound(first);
        if (it != spans_.begin() && std::prev(it)->second >= first) {
            --it;
        }
        uint64_t low = first;
        uint64_t high = end;
        uint64_t cursor = first;
        while (it != spans_.end() && it->first <= end) {
            if (it->first > cursor) {
                fresh.emplace_back(cursor, it->first);
            }
            cursor = std::max(cursor, it->second);
            low = std::min(low, it->first);
            high = std::max(high, it->second);
            it = spans_.erase(it);
        }
        if (cursor < end) {
            fresh.emplace_back(cursor, end);
        }
        spans_.emplace(low, high);
        return fresh;
    }

private:
    std::map<uint64_t, uint64_t> spans_;  // first block to the block after the last
};

// Walks the directory tree of an open image from the root record of its
// primary volume descriptor. Each folder is walked once and each directory
// block read at most once, however the records point into each other: a
// block shared by folders that overlap holds the same records for all of
// them. The walk ends after ISO_MAX_DIRECTORY_RECORDS records.
class DirectoryWalk {
public:
    DirectoryWalk(const IsoImage& iso, uint64_t volume_blocks, bool bare_blocks)
        : blocks_(iso, volume_blocks, bare_blocks), volume_blocks_(volume_blocks) {}

    // False when a directory block cannot be read.
    bool run(const Record& root) {
        enqueue(root, {}, 0);
        while (!pending_.empty()) {
            const Record dir = pending_.begin()->second.record;
            folder_ = std::move(pending_.begin()->second.path);
            depth_ = pending_.begin()->second.depth;
            pending_.erase(pending_.begin());
            const uint64_t end = dir.extent + block_count(dir);
            for (const auto& [first, last] : read_.take(dir.extent, end)) {
                for (uint64_t lsn = first; lsn < last; ++lsn) {
                    const uint8_t* sector = blocks_.block(static_cast<uint32_t>(lsn));
                    if (sector == nullptr) {
                        return false;
                    }
                    walk_sector(sector);
                    if (records_seen_ >= ISO_MAX_DIRECTORY_RECORDS) {
                        return true;
                    }
                }
            }
        }
        return true;
    }

    // Each path once, in no particular order.
    std::vector<std::string> take_names() {
        std::vector<std::string> out;
        out.reserve(names_.size());
        while (!names_.empty()) {
            out.push_back(std::move(names_.extract(names_.begin()).value()));
        }
        return out;
    }

private:
    static uint64_t block_count(const Record& dir) { return (static_cast<uint64_t>(dir.size) + BLOCK - 1) / BLOCK; }

    void enqueue(const Record& dir, std::string path, size_t depth) {
        const uint64_t blocks = block_count(dir);
        if (blocks == 0 || depth > MAX_FOLDER_DEPTH || dir.extent + blocks > volume_blocks_ ||
            !visited_.insert(dir.extent).second) {
            return;
        }
        // The name lives in a block that is read over later: the folder
        // keeps only its place.
        pending_.emplace(dir.extent, Folder{{dir.extent, dir.size, true, {}}, std::move(path), depth});
    }

    // A record's path from the root, folders apart by backslashes.
    std::string path_of(std::string_view name) const {
        return folder_.empty() ? std::string(name) : folder_ + '\\' + std::string(name);
    }

    void walk_sector(const uint8_t* sector) {
        // A block without records is work all the same: it counts as one, so
        // that folders claiming vast empty extents end too.
        const size_t seen_before = records_seen_;
        size_t offset = 0;
        // A zero length ends the records of a sector; a record that runs past
        // its sector leaves no trustworthy place for the next one.
        while (offset < BLOCK && sector[offset] != 0 && offset + sector[offset] <= BLOCK &&
               records_seen_ < ISO_MAX_DIRECTORY_RECORDS) {
            const std::optional<Record> record = parse_record(sector + offset, BLOCK - offset);
            offset += sector[offset];
            ++records_seen_;
            if (!record) {
                continue;
            }
            const bool self_or_parent =
                record->name.size() == 1 && (record->name[0] == '\0' || record->name[0] == '\1');
            if (self_or_parent) {
                continue;
            }
            if (record->is_directory) {
                enqueue(*record, path_of(record->name), depth_ + 1);
            } else {
                names_.emplace(path_of(record->name));
            }
        }
        records_seen_ = std::max(records_seen_, seen_before + 1);
    }

    struct Folder {
        Record record;
        std::string path;  // from the root, empty for the root itself
        size_t depth = 0;
    };

    BlockReader blocks_;
    uint64_t volume_blocks_;
    size_t records_seen_ = 0;
    // The folder whose blocks are being walked.
    std::string folder_;
    size_t depth_ = 0;
    // By place on the image: the folders are then read front to back, and
    // one chunk read serves the folders that lie in it.
    std::map<uint32_t, Folder> pending_;
    std::unordered_set<uint32_t> visited_;
    BlockSpans read_;
    std::unordered_set<std::string> names_;
};

// True when the volume descriptor sits where an image of bare 2048-byte
// blocks has it, rather than inside a raw sector.
bool has_bare_blocks(const fs::path& image) {
    std::ifstream in(image, std::ios::binary);
    char id[6] = {};
    in.seekg(static_cast<std::streamoff>(PRIMARY_DESCRIPTOR_LSN) * BLOCK);
    return in.read(id, sizeof id) && std::memcmp(id + 1, ISO_STANDARD_ID, std::strlen(ISO_STANDARD_ID)) == 0;
}

}  // namespace

std::optional<std::vector<std::string>> iso_record_names(const fs::path& image) {
    std::error_code ec;
    // Opening a pipe or a device named like an image could wait forever.
    if (!fs::is_regular_file(image, ec)) {
        return std::nullopt;
    }
    const uintmax_t file_size = fs::file_size(image, ec);
    if (ec) {
        return std::nullopt;
    }
    silence_libcdio();
    const IsoImage iso(iso9660_open_fuzzy_ext(image.c_str(), ISO_EXTENSION_NONE, SECTOR_HEADER_FUZZ));
    if (!iso) {
        return std::nullopt;
    }
    std::array<uint8_t, BLOCK> pvd{};
    if (!read_blocks(iso, pvd.data(), PRIMARY_DESCRIPTOR_LSN, 1) || pvd[0] != ISO_VD_PRIMARY ||
        std::memcmp(pvd.data() + 1, ISO_STANDARD_ID, std::strlen(ISO_STANDARD_ID)) != 0) {
        return std::nullopt;
    }
    const uint64_t volume_blocks = std::min<uint64_t>(le32(pvd.data() + PVD_VOLUME_BLOCKS), file_size / BLOCK);
    const std::optional<Record> root = parse_record(pvd.data() + PVD_ROOT_RECORD, BLOCK - PVD_ROOT_RECORD);
    if (!root || !root->is_directory) {
        return std::nullopt;
    }
    DirectoryWalk walk(iso, volume_blocks, has_bare_blocks(image));
    if (!walk.run(*root)) {
        return std::nullopt;
    }
    return walk.take_names();
}

std::vector<std::string> rank_disc_exes(const std::vector<std::string>& recorded_names) {
    static constexpr std::array<std::string_view, 3> GROUPS = {"EXE", "BAT", "COM"};
    std::set<std::pair<size_t, std::string>> ranked;
    for (const std::string& recorded : recorded_names) {
        std::string path = ascii_upper(recorded.substr(0, recorded.find(';')));
        const size_t slash = path.rfind('\\');
        const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        const size_t dot = name.rfind('.');
        if (name.empty() || dot == std::string::npos) {
            continue;
        }
        const auto group = std::find(GROUPS.begin(), GROUPS.end(), std::string_view(name).substr(dot + 1));
        if (group == GROUPS.end()) {
            continue;
        }
        const std::string stem = ascii_lower(name.substr(0, dot));
        if (stem.size() < 2 ||
            std::find(_ISO_EXE_BLACKLIST.begin(), _ISO_EXE_BLACKLIST.end(), stem) != _ISO_EXE_BLACKLIST.end()) {
            continue;
        }
        // A program in a folder is run from there: it keeps its folder.
        ranked.emplace(static_cast<size_t>(group - GROUPS.begin()), slash == std::string::npos ? path : '\\' + path);
    }
    std::vector<std::string> out;
    out.reserve(ranked.size());
    for (auto& [group, name] : ranked) {
        out.push_back(name);
    }
    return out;
}

std::optional<fs::path> cue_data_file(const fs::path& cue_sheet) {
    const std::optional<std::vector<CueFile>> files = read_cue_sheet(cue_sheet);
    if (!files) {
        return std::nullopt;
    }
    for (const CueFile& file : *files) {
        if (file.has_data && !file.beside.empty()) {
            return file.beside;
        }
    }
    return std::nullopt;
}

std::vector<std::string> scan_iso_for_exes(const fs::path& iso_path) {
    fs::path image = iso_path;
    if (ascii_upper(iso_path.extension().string()) == ".CUE") {
        const std::optional<fs::path> data = cue_data_file(iso_path);
        if (!data) {
            return {};
        }
        image = *data;
    }
    const std::optional<std::vector<std::string>> names = iso_record_names(image);
    return names ? rank_disc_exes(*names) : std::vector<std::string>{};
}

}  // namespace tavrin

/*
 * Lists the file names in a FAT volume that starts at a given offset of an image, without reading
 * the files' contents. read_fat_layout works out the geometry, from the parameter block or, for
 * DOS 1 disks, from the image size and the first FAT bytes. fat_file_names hands that layout to a
 * Volume, where load must succeed before walk: it finds the FAT width and the start of the data
 * and keeps the FAT in memory. walk then goes from the root down through the folders, following
 * cluster chains in that FAT.
 */
#include "discs/fat_image.h"

#include <array>
#include <fstream>
#include <set>
#include <system_error>

namespace tavrin {

namespace fs = std::filesystem;

namespace {

constexpr size_t DIR_ENTRY = 32;
// Limits the recursion of walk_folder. The root has depth 0, so folders at depth 15 are the last
// ones read.
constexpr size_t MAX_FOLDER_DEPTH = 16;
// A FAT larger than this belongs to no volume a DOS game came on.
constexpr uint64_t MAX_FAT_BYTES = 16u << 20;
constexpr uint8_t ATTR_VOLUME = 0x08;
constexpr uint8_t ATTR_DIRECTORY = 0x10;
// Contains the volume bit 0x08 as well: the pieces of a long name are marked so that they pass for
// labels.
constexpr uint8_t ATTR_LONG_NAME = 0x0F;

// Put together byte by byte, so neither the host's byte order nor the alignment of `p` matters:
// 0x34 0x12 gives 0x1234.
uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// n & (n - 1) clears the lowest set bit: 8 & 7 is 0, but 6 & 5 is 4. Zero would pass that test and
// is ruled out first.
bool power_of_two(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// DOS 1 disks carry no parameter block; the first byte of their FAT says
// which of the four formats they are.
struct Dos1Format {
    uint8_t media;
    uint32_t size_kb, sectors_per_cluster, root_entries, sectors_per_fat;
};
constexpr std::array<Dos1Format, 4> DOS1_FORMATS = {{
    {0xFE, 160, 1, 64, 1},
    {0xFC, 180, 1, 64, 2},
    {0xFF, 320, 2, 112, 1},
    {0xFD, 360, 2, 112, 2},
}};

// Reads up to byte 47, so `boot` must hold at least 48 bytes.
std::optional<FatLayout> from_parameter_block(const uint8_t* boot) {
    FatLayout layout;
    layout.bytes_per_sector = le16(boot + 11);
    layout.sectors_per_cluster = boot[13];
    layout.reserved_sectors = le16(boot + 14);
    layout.fat_count = boot[16];
    layout.root_entries = le16(boot + 17);
    // A 16-bit count of zero means that the 32-bit field holds the number; the FAT size below
    // works the same way.
    layout.total_sectors = le16(boot + 19) != 0 ? le16(boot + 19) : le32(boot + 32);
    const uint8_t media = boot[21];
    layout.sectors_per_fat = le16(boot + 22) != 0 ? le16(boot + 22) : le32(boot + 36);
    // A zero 16-bit FAT size marks FAT32. Only there do these bytes hold the root's first cluster;
    // other volumes keep different data in them.
    if (le16(boot + 22) == 0) {
        layout.root_cluster = le32(boot + 44);
    }
    // Besides turning away sectors that are no parameter block, this keeps zero out of the sector
    // and cluster sizes, which load divides by.
    const bool sane =
        (layout.bytes_per_sector >= 512 && layout.bytes_per_sector <= 4096 && power_of_two(layout.bytes_per_sector)) &&
        power_of_two(layout.sectors_per_cluster) && layout.reserved_sectors >= 1 && layout.fat_count >= 1 &&
        layout.fat_count <= 2 && (media >= 0xF8 || media == 0xF0) && layout.sectors_per_fat > 0 &&
        layout.total_sectors > 0 && (layout.root_entries > 0 || layout.root_cluster >= 2);
    return sane ? std::optional<FatLayout>(layout) : std::nullopt;
}

// Holds a reference to the caller's stream, which must outlive it. Meant for one walk: the entry
// count and the set of walked folders are not reset.
class Volume {
public:
    Volume(std::ifstream& in, uint64_t offset, const FatLayout& layout) : in_(in), offset_(offset), layout_(layout) {}

    bool load() {
        // Multiplied in 64 bits so that a huge FAT size cannot wrap round and slip under the
        // limit, which is tested before memory is taken.
        const uint64_t fat_bytes = uint64_t{layout_.sectors_per_fat} * layout_.bytes_per_sector;
        if (fat_bytes > MAX_FAT_BYTES) {
            return false;
        }
        // Rounded up to whole sectors: 112 entries of 32 bytes are 3584 bytes, which is 7 sectors
        // of 512.
        root_sectors_ = (layout_.root_entries * DIR_ENTRY + layout_.bytes_per_sector - 1) / layout_.bytes_per_sector;
        data_sector_ =
            uint64_t{layout_.reserved_sectors} + uint64_t{layout_.fat_count} * layout_.sectors_per_fat + root_sectors_;
        // Must come before the subtraction below, which is unsigned and would wrap.
        if (data_sector_ >= layout_.total_sectors) {
            return false;
        }
        const uint64_t clusters = (layout_.total_sectors - data_sector_) / layout_.sectors_per_cluster;
        // The number of clusters alone decides the width. With 720 sectors, data from sector 12
        // and 2 sectors per cluster there are 354 clusters, so 12 bits.
        bits_ = clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;
        // FAT32 keeps its root in a cluster chain and the others in a fixed area. A volume whose
        // width and root disagree is refused, as walk would look for the root in the wrong place.
        if ((bits_ == 32) != (layout_.root_entries == 0)) {
            return false;
        }
        // Clusters are numbered from 2, so 354 of them end at 355.
        last_cluster_ = static_cast<uint32_t>(clusters + 1);
        fat_.resize(fat_bytes);
        return read(uint64_t{layout_.reserved_sectors} * layout_.bytes_per_sector, fat_.data(), fat_.size());
    }

    bool walk(std::vector<std::string>& names) {
        std::vector<uint8_t> root;
        if (bits_ == 32) {
            root = chain(layout_.root_cluster);
        } else {
            // The fixed root lies straight after the FATs and is read whole; a failure here fails
            // the walk, while a broken chain just gives fewer bytes.
            root.resize(size_t{root_sectors_} * layout_.bytes_per_sector);
            const uint64_t at =
                (uint64_t{layout_.reserved_sectors} + uint64_t{layout_.fat_count} * layout_.sectors_per_fat) *
                layout_.bytes_per_sector;
            if (!read(at, root.data(), root.size())) {
                return false;
            }
        }
        walk_folder(root, "", 0, names);
        return true;
    }

private:
    bool read(uint64_t at, uint8_t* into, size_t size) {
        // A read past the end leaves the stream failed, and seekg would then do nothing.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset_ + at));
        return static_cast<bool>(in_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(size)));
    }

    uint32_t next(uint32_t cluster) const {
        if (bits_ == 12) {
            // Two 12-bit entries share three bytes. Clusters 4 and 5 start at bytes 6 and 7; the
            // even one takes the low 12 bits of its pair, the odd one the high 12.
            const size_t at = cluster + cluster / 2;
            if (at + 1 >= fat_.size()) {
                // Zero is no data cluster, so chain stops there.
                return 0;
            }
            const uint32_t pair = le16(&fat_[at]);
            return (cluster & 1) != 0 ? pair >> 4 : pair & 0xFFF;
        }
        const size_t at = size_t{cluster} * (bits_ / 8);
        if (at + bits_ / 8 > fat_.size()) {
            return 0;
        }
        // The top four bits of a FAT32 entry are not part of the cluster number.
        return bits_ == 16 ? le16(&fat_[at]) : le32(&fat_[at]) & 0x0FFFFFFF;
    }

    // The clusters of a chain, read one after the other; a chain that loops
    // or leaves the volume ends there.
    std::vector<uint8_t> chain(uint32_t cluster) {
        const size_t cluster_bytes = size_t{layout_.sectors_per_cluster} * layout_.bytes_per_sector;
        std::vector<uint8_t> bytes;
        std::set<uint32_t> seen;
        // End-of-chain marks are larger than last_cluster_, so they need no test of their own. The
        // size is tested before a cluster is added, so the result can pass the limit by part of a
        // cluster.
        while (cluster >= 2 && cluster <= last_cluster_ && seen.insert(cluster).second &&
               bytes.size() < FAT_MAX_DIRECTORY_ENTRIES * DIR_ENTRY) {
            // Cluster 2 is the first in the data area: with data from sector 12 and 2 sectors per
            // cluster, cluster 5 starts at sector 18.
            const uint64_t sector = data_sector_ + uint64_t{cluster - 2} * layout_.sectors_per_cluster;
            bytes.resize(bytes.size() + cluster_bytes);
            if (!read(sector * layout_.bytes_per_sector, bytes.data() + bytes.size() - cluster_bytes, cluster_bytes)) {
                // Drops the cluster that could not be read and keeps those before it.
                bytes.resize(bytes.size() - cluster_bytes);
                break;
            }
            cluster = next(cluster);
        }
        return bytes;
    }

    void walk_folder(const std::vector<uint8_t>& folder, const std::string& path, size_t depth,
                     std::vector<std::string>& names) {
        // entries_ counts over all folders together, deleted entries included, so it limits the
        // work for the whole volume.
        for (size_t at = 0; at + DIR_ENTRY <= folder.size() && entries_ < FAT_MAX_DIRECTORY_ENTRIES; at += DIR_ENTRY) {
            ++entries_;
            const uint8_t* entry = &folder[at];
            if (entry[0] == 0x00) {
                return;  // no entry follows the first unused one
            }
            const uint8_t attributes = entry[11];
            // 0xE5 marks a deleted entry. The "." and ".." entries would lead back to folders
            // already on the way.
            if (entry[0] == 0xE5 || entry[0] == '.' || attributes == ATTR_LONG_NAME ||
                (attributes & ATTR_VOLUME) != 0) {
                continue;
            }
            const std::string name = short_name(entry);
            if ((attributes & ATTR_DIRECTORY) == 0) {
                names.push_back(path + name);
                continue;
            }
            uint32_t cluster = le16(entry + 26);
            if (bits_ == 32) {
                // FAT32 stores the upper half of the cluster number apart from the lower one.
                cluster |= le16(entry + 20) << 16;
            }
            // A folder reached a second time, through a loop or a shared cluster, is not walked
            // again.
            if (depth + 1 < MAX_FOLDER_DEPTH && walked_.insert(cluster).second) {
                walk_folder(chain(cluster), path + name + "\\", depth + 1, names);
            }
        }
    }

    static std::string short_name(const uint8_t* entry) {
        const auto trimmed = [](const uint8_t* p, size_t n) {
            std::string text(reinterpret_cast<const char*>(p), n);
            // For a field of blanks the search gives npos, and npos + 1 is 0, so the whole text is
            // erased.
            text.erase(text.find_last_not_of(' ') + 1);
            return text;
        };
        std::string name = trimmed(entry, 8);
        if (!name.empty() && name[0] == 0x05) {
            name[0] = static_cast<char>(0xE5);  // a name that starts with that byte
        }
        const std::string extension = trimmed(entry + 8, 3);
        return extension.empty() ? name : name + "." + extension;
    }

    std::ifstream& in_;
    uint64_t offset_;
    FatLayout layout_;
    std::vector<uint8_t> fat_;
    uint32_t root_sectors_ = 0;
    uint64_t data_sector_ = 0;
    uint32_t bits_ = 12;
    uint32_t last_cluster_ = 0;
    size_t entries_ = 0;
    std::set<uint32_t> walked_;
};

}  // namespace

std::optional<FatLayout> read_fat_layout(const fs::path& image, uint64_t offset) {
    std::ifstream in(image, std::ios::binary);
    // The 512-byte boot sector and the first three bytes of the FAT that follows it on DOS 1
    // disks.
    std::array<uint8_t, 515> start{};
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in.read(reinterpret_cast<char*>(start.data()), start.size())) {
        return std::nullopt;
    }
    if (std::optional<FatLayout> layout = from_parameter_block(start.data())) {
        return layout;
    }
    std::error_code ec;
    const uintmax_t size = fs::file_size(image, ec);
    for (const Dos1Format& format : DOS1_FORMATS) {
        // The size is that of the whole image, so it can identify a disk only at offset 0. The FAT
        // must also start with the media byte and two 0xFF bytes.
        if (!ec && offset == 0 && size == uintmax_t{format.size_kb} * 1024 && start[512] == format.media &&
            start[513] == 0xFF && start[514] == 0xFF) {
            FatLayout layout;
            layout.sectors_per_cluster = format.sectors_per_cluster;
            layout.root_entries = format.root_entries;
            // Two 512-byte sectors to a kilobyte: 360 KB is 720 sectors. Fields not set here keep
            // FatLayout's defaults.
            layout.total_sectors = format.size_kb * 2;
            layout.sectors_per_fat = format.sectors_per_fat;
            return layout;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> fat_file_names(const fs::path& image, uint64_t offset) {
    const std::optional<FatLayout> layout = read_fat_layout(image, offset);
    if (!layout) {
        return std::nullopt;
    }
    std::ifstream in(image, std::ios::binary);
    Volume volume(in, offset, *layout);
    std::vector<std::string> names;
    // A volume without files gives an empty list; nothing is returned when it cannot be read.
    if (!volume.load() || !volume.walk(names)) {
        return std::nullopt;
    }
    return names;
}

}  // namespace tavrin

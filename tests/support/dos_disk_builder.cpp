#include "support/dos_disk_builder.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace tavrin::test {

namespace fs = std::filesystem;

namespace {

constexpr size_t SECTOR = 512;
constexpr uintmax_t BOOTER_BYTES = 1440 * 1024;

// The boot sector's code, loaded by the BIOS at 0000:7C00: write the sector
// itself and what follows it in memory to sectors 2 to 18 of drive 0, then
// halt for good. Staging keeps what it writes in a buffer until it has
// 4 KB: a single sector would stay there when the emulator is killed.
constexpr std::array<unsigned char, 27> BOOT_CODE = {
    0xFA,              // cli
    0x31, 0xC0,        // xor ax, ax
    0x8E, 0xC0,        // mov es, ax
    0x8E, 0xD0,        // mov ss, ax
    0xBC, 0x00, 0x7C,  // mov sp, 7C00h
    0xFB,              // sti
    0xB8, 0x11, 0x03,  // mov ax, 0311h: write 17 sectors
    0xB9, 0x02, 0x00,  // mov cx, 0002h: cylinder 0, sector 2
    0x31, 0xD2,        // xor dx, dx: head 0, drive 0
    0xBB, 0x00, 0x7C,  // mov bx, 7C00h
    0xCD, 0x13,        // int 13h
    0xF4,              // hlt
    0xEB, 0xFD,        // jmp to the hlt
};

std::string boot_sector() {
    std::string sector(SECTOR, '\0');
    std::copy(BOOT_CODE.begin(), BOOT_CODE.end(), sector.begin());
    sector[510] = static_cast<char>(0x55);
    sector[511] = static_cast<char>(0xAA);
    return sector;
}

void run(const std::string& command) {
    if (shell("MTOOLS_SKIP_CHECK=1 " + command + " 2>&1") != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

}  // namespace

void make_fat_floppy(const fs::path& image, unsigned size_kb, const fs::path& content) {
    fs::create_directories(image.parent_path());
    fs::remove(image);
    run("mkfs.fat -C " + shell_quote(image.string()) + " " + std::to_string(size_kb) + " > /dev/null");
    if (!fs::is_empty(content)) {
        run("cd " + shell_quote(content.string()) + " && mcopy -s -i " + shell_quote(fs::absolute(image).string()) +
            " * ::/");
    }
}

uint64_t make_hard_disk_image(const fs::path& image, unsigned cylinders, const fs::path& content) {
    constexpr uint64_t start_sector = 63;
    const uint64_t sectors = uint64_t{cylinders} * 16 * 63;
    fs::create_directories(image.parent_path());
    fs::remove(image);
    write_file(image);
    fs::resize_file(image, sectors * SECTOR);
    const std::string file = shell_quote(image.string());
    run("echo 'start=63, type=06, bootable' | sfdisk -q " + file);
    // The volume records its disk's geometry and where it starts, as FORMAT
    // writes them: Staging finds the volume's files only then.
    run("mkfs.fat -F 16 -h 63 -g 16/63 --offset 63 " + file + " " + std::to_string((sectors - start_sector) / 2) +
        " > /dev/null");
    const uint64_t offset = start_sector * SECTOR;
    if (!fs::is_empty(content)) {
        run("cd " + shell_quote(content.string()) + " && mcopy -s -i " +
            shell_quote(fs::absolute(image).string() + "@@" + std::to_string(offset)) + " * ::/");
    }
    return offset;
}

void make_booter_floppy(const fs::path& image) {
    fs::create_directories(image.parent_path());
    write_file(image, boot_sector() + std::string(BOOTER_BYTES - SECTOR, '\0'));
}

bool booter_has_run(const fs::path& image) {
    std::ifstream in(image, std::ios::binary);
    std::string second(SECTOR, '\0');
    in.seekg(SECTOR);
    return in.read(second.data(), SECTOR) && second == boot_sector();
}

std::string read_fat_file(const fs::path& image, const std::string& path, uint64_t offset) {
    const fs::path copy = image.parent_path() / ("read-" + image.filename().string() + ".out");
    run("mcopy -n -i " + shell_quote(image.string() + "@@" + std::to_string(offset)) + " " + shell_quote("::/" + path) +
        " " + shell_quote(copy.string()));
    std::string text = read_file(copy);
    fs::remove(copy);
    return text;
}

}  // namespace tavrin::test

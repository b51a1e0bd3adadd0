#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavrin::test {

// One member of an archive written by write_archive, under any name at all
// (hostile names included: "../../x.exe", "/abs/y.exe").
struct Member {
    enum class Kind { File, Folder, Symlink, Hardlink, Fifo };
    Kind kind = Kind::File;
    std::string name;
    std::string data;  // content of a file; target of a link
    int mode = 0644;
};

Member file_member(std::string name, std::string content, int mode = 0644);
Member folder_member(std::string name, int mode = 0755);
Member symlink_member(std::string name, std::string target);
Member hardlink_member(std::string name, std::string target);
Member fifo_member(std::string name);

enum class ArchiveKind { Zip, Tar, TarGz, TarBz2, TarXz };

// Writes the members, in order, with libarchive's writer. Throws on failure.
void write_archive(const std::filesystem::path& file, ArchiveKind kind, const std::vector<Member>& members);

}  // namespace tavrin::test

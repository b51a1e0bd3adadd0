#include "archives/extract.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/process.h"
#include "common/text.h"
#include "archives/archive_reader.h"
#include "archives/dest_guard.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

enum class Method { Zip, Tar, SevenZip, Rar };

// From the last dot on, when that dot is neither the first nor the last
// character of the name; as written.
std::string last_extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        return {};
    }
    return name.substr(dot);
}

// Every dot-separated part after the first, leading dots ignored; lower case.
std::vector<std::string> all_extensions(const std::string& name) {
    std::vector<std::string> out;
    size_t dot = name.find_first_not_of('.');
    while (dot != std::string::npos && (dot = name.find('.', dot)) != std::string::npos) {
        const size_t next = name.find('.', dot + 1);
        out.push_back(ascii_lower(name.substr(dot, next == std::string::npos ? std::string::npos : next - dot)));
        dot = next;
    }
    return out;
}

// The way an archive is unpacked, by its name; nothing for a name that is
// not one of an archive.
std::optional<Method> method_for(const fs::path& archive) {
    const std::string name = archive.filename().string();
    const std::string last = ascii_lower(last_extension(name));
    // A js-dos bundle is a ZIP archive with the game's DOSBox configuration.
    if (last == ".zip" || last == ".jsdos") {
        return Method::Zip;
    }
    if (last == ".7z") {
        return Method::SevenZip;
    }
    if (last == ".rar") {
        return Method::Rar;
    }
    if (last == ".gz" || last == ".tgz") {
        return Method::Tar;
    }
    for (const std::string& ext : all_extensions(name)) {
        if (ext == ".tar") {
            return Method::Tar;
        }
    }
    return std::nullopt;
}

Method choose_method(const fs::path& archive) {
    if (const std::optional<Method> method = method_for(archive)) {
        return *method;
    }
    throw ExtractionError("Unsupported archive format: " + last_extension(archive.filename().string()));
}

// The tool in the tools folder when a file is there, else the first of
// `names` on PATH; by its full path.
std::optional<fs::path> find_tool(const fs::path& in_tools_folder, std::initializer_list<const char*> names) {
    std::error_code ec;
    if (fs::is_regular_file(in_tools_folder, ec)) {
        return in_tools_folder;
    }
    for (const char* name : names) {
        if (std::optional<fs::path> found = find_on_path(name)) {
            const fs::path full = fs::absolute(*found, ec);
            return ec ? *found : full;
        }
    }
    return std::nullopt;
}

// Runs a tool with its output captured and no input (an archive that asks
// for a password then fails instead of waiting). Whatever the outcome, the
// destination is swept afterwards.
ProcessResult run_tool(const std::vector<std::string>& argv, const fs::path& dest, const std::stop_token& stop) {
    ProcessResult result = run_process(argv, ProcessIo::Capture, stop);
    if (!result.started) {
        throw ExtractionError(result.start_error + ": " + argv.front());
    }
    sweep_destination(dest);
    return result;
}

// What a tool said, for the user. Run with no input, 7-Zip meets an
// encrypted archive by asking for a password and giving up ("Break
// signaled"), which says nothing to a user.
std::string complaint(const ProcessResult& result) {
    const std::string& said = result.err.empty() ? result.out : result.err;
    if (contains(said, "Break signaled") || contains(said, "Wrong password") || contains(result.out, "Enter password")) {
        return "the archive is encrypted (protected by a password), which Tavrin cannot unpack.";
    }
    return said;
}

// A RAR tool's complaint; its name and exit status when it said nothing.
std::string rar_complaint(const fs::path& tool, const ProcessResult& result) {
    std::string said = complaint(result);
    if (said.find_first_not_of(" \n") == std::string::npos) {
        said = tool.filename().string() + " ended with exit code " + std::to_string(result.exit_code);
    }
    return said;
}

ProcessResult run_7zip(const fs::path& tool, const fs::path& archive, const fs::path& dest,
                       const std::stop_token& stop) {
    return run_tool({tool.string(), "x", archive.string(), "-o" + dest.string(), "-y"}, dest, stop);
}

void extract_7z(const fs::path& archive, const fs::path& dest, const Paths& paths, const std::stop_token& stop) {
    const std::optional<fs::path> tool = find_tool(paths.TOOLS_7ZA, {"7z", "7za", "7zr"});
    if (!tool) {
        throw ExtractionError("7za not found. Place a compiled 7za binary in the tools/ folder.");
    }
    // A link left in the folder by an earlier run would let the tool write
    // through it.
    sweep_destination(dest);
    const ProcessResult result = run_7zip(*tool, archive, dest, stop);
    if (!result.succeeded()) {
        throw ExtractionError("7z extraction failed: " + complaint(result));
    }
}

void extract_rar(const fs::path& archive, const fs::path& dest, const Paths& paths, const std::stop_token& stop) {
    const std::optional<fs::path> seven_zip = find_tool(paths.TOOLS_7ZA, {"7z", "7za"});
    const std::optional<fs::path> unrar = find_tool(paths.TOOLS_UNRAR, {"unrar", "rar"});
    sweep_destination(dest);
    // When tools ran and failed, what they said is the reason: telling the
    // user to install tools that are there helps no one.
    std::string said;
    if (seven_zip) {
        const ProcessResult result = run_7zip(*seven_zip, archive, dest, stop);
        if (result.succeeded()) {
            return;
        }
        said = rar_complaint(*seven_zip, result);
    }
    if (unrar) {
        std::error_code ec;
        fs::create_directories(dest, ec);
        if (ec) {
            throw ExtractionError(ec.message() + ": " + dest.string());
        }
        const ProcessResult result = run_tool({unrar->string(), "x", "-y", archive.string(), dest.string() + "/"}, dest, stop);
        if (result.succeeded()) {
            return;
        }
        const std::string unrar_said = rar_complaint(*unrar, result);
        said += (said.empty() || said.ends_with('\n') ? "" : "\n") + unrar_said;
    }
    if (seven_zip || unrar) {
        throw ExtractionError("RAR extraction failed: " + said);
    }
    throw ExtractionError("RAR extraction failed. Place a compiled 7za in tools/ or ensure unrar is installed.");
}

}  // namespace

bool is_archive_name(const fs::path& file) { return method_for(file).has_value(); }

void extract_archive(const fs::path& archive, const fs::path& dest, const Paths& paths, std::stop_token stop) {
    switch (choose_method(archive)) {
    case Method::Zip:
        unpack_in_process(archive, dest, InProcessFormat::Zip, stop);
        break;
    case Method::Tar:
        unpack_in_process(archive, dest, InProcessFormat::Tar, stop);
        break;
    case Method::SevenZip:
        extract_7z(archive, dest, paths, stop);
        break;
    case Method::Rar:
        extract_rar(archive, dest, paths, stop);
        break;
    }
    if (stop.stop_requested()) {
        throw ExtractionError("The import was stopped.");
    }
}

}  // namespace tavrin

/*
 * Finds the DOSBox configuration that tells most about a game folder and turns the DOS and host
 * paths in it into real files there. find_game_conf collects the candidates, parses them with
 * parse_game_conf and ranks them by the program that game_conf_program gets out of them. That
 * lookup goes down through resolve_conf_run for the DOS path and resolve_conf_host_path for the
 * mounted folder, both built on find_case_insensitive. The two resolvers check their results
 * against the game folder after links are resolved, so a path leading outside it yields nothing.
 */
#include "detection/game_conf_files.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <system_error>

#include "common/file_text.h"
#include "common/fs_paths.h"
#include "common/text.h"
#include "detection/program_names.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

bool is_conf_name(const std::string& name) {
    const std::string lower = ascii_lower(name);
    return lower.starts_with("dosbox") && lower.ends_with(".conf");
}

// The dosbox*.conf files directly in `folder`, in name order.
std::vector<fs::path> conf_files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (is_conf_name(it->path().filename().string()) && it->is_regular_file(ec)) {
            files.push_back(it->path());
        }
    }
    // Directory order is unspecified; sorting keeps the choice among several files the same from
    // run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// A configuration file small enough to be one; a larger file is not read.
constexpr std::uintmax_t MAX_CONF_BYTES = 1 << 20;

std::optional<GameConf> read_conf_file(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > MAX_CONF_BYTES) {
        return std::nullopt;
    }
    std::optional<FileText> text = FileText::load(file);
    if (!text) {
        return std::nullopt;
    }
    return parse_game_conf(text->view());
}

// Values already in `conf` win, so after several calls the earliest file to set a key decides it.
// Mounts and runs stay those of `conf`.
void fill_gaps(GameConf& conf, const GameConf& other) {
    for (auto field : {&GameConf::cycles, &GameConf::memsize, &GameConf::xms, &GameConf::ems}) {
        if ((conf.*field).empty()) {
            conf.*field = other.*field;
        }
    }
    for (const DosboxSetting& setting : other.settings) {
        const bool set = std::any_of(conf.settings.begin(), conf.settings.end(), [&](const DosboxSetting& s) {
            return s.section == setting.section && s.key == setting.key;
        });
        if (!set) {
            conf.settings.push_back(setting);
        }
    }
}

bool is_dosbox_folder(const fs::path& folder) { return contains(ascii_lower(folder.filename().string()), "dosbox"); }

}  // namespace

// Walks the path one part at a time, because DOS ignores case while the host may not. Empty parts
// are skipped, so a leading slash still means `base` and an empty path returns `base` itself.
std::optional<fs::path> find_case_insensitive(const fs::path& base, std::string_view relative) {
    std::string rel(relative);
    std::replace(rel.begin(), rel.end(), '\\', '/');
    fs::path current = base;
    std::error_code ec;
    size_t start = 0;
    while (start <= rel.size()) {
        const size_t end = std::min(rel.find('/', start), rel.size());
        const std::string part = rel.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            current = current.parent_path();
            continue;
        }
        // The exact name goes first: it saves reading the folder and settles the choice where two
        // names differ only in case.
        if (fs::exists(fs::symlink_status(current / part, ec))) {
            current /= part;
            continue;
        }
        const std::string wanted = ascii_lower(part);
        std::optional<fs::path> match;
        for (fs::directory_iterator it(current, ec), stop; !ec && it != stop; it.increment(ec)) {
            if (ascii_lower(it->path().filename().string()) == wanted) {
                match = it->path();
                break;
            }
        }
        if (!match) {
            return std::nullopt;
        }
        current = *match;
    }
    return current;
}

std::optional<fs::path> resolve_conf_host_path(const fs::path& game_dir, const fs::path& conf_file,
                                               std::string_view written) {
    std::error_code ec;
    const fs::path root = fs::canonical(game_dir, ec);
    if (ec) {
        return std::nullopt;
    }
    const fs::path conf_folder = conf_file.parent_path();
    // A js-dos bundle runs DOSBox in the folder above its .jsdos folder.
    std::vector<fs::path> bases;
    if (conf_folder.filename() == ".jsdos") {
        bases.push_back(conf_folder.parent_path());
    }
    bases.push_back(conf_folder);
    bases.push_back(root);
    for (const fs::path& folder : {conf_folder, root}) {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_directory(ec) && is_dosbox_folder(it->path())) {
                bases.push_back(it->path());
            }
        }
    }
    // The folder DOSBox was started from is not known, so the likely ones are tried in turn and
    // the first result inside the game folder wins. With the configuration in the root and `mount
    // c ".."`, the root itself leads outside and is refused, while a "DOSBOX" sub-folder leads
    // back to the root and is accepted.
    for (const fs::path& base : bases) {
        std::optional<fs::path> found = find_case_insensitive(base, written);
        if (!found) {
            continue;
        }
        const fs::path canonical = fs::canonical(*found, ec);
        if (!ec && (canonical == root || is_strictly_inside(canonical, root))) {
            return canonical;
        }
    }
    return std::nullopt;
}

// Maps a run to a file: the drive gives the mounted folder, then folder and program give the path
// below it. An image mount is passed over, as its contents are not files of the folder, and a
// folder mount needs exactly one path.
std::optional<fs::path> resolve_conf_run(const fs::path& game_dir, const FoundGameConf& found, const ConfRun& run) {
    const auto mount = std::find_if(found.conf.mounts.begin(), found.conf.mounts.end(),
                                    [&](const ConfMount& m) { return m.drive == run.drive && !m.image; });
    if (mount == found.conf.mounts.end() || mount->paths.size() != 1) {
        return std::nullopt;
    }
    const std::optional<fs::path> drive_root = resolve_conf_host_path(game_dir, found.file, mount->paths.front());
    if (!drive_root) {
        return std::nullopt;
    }
    std::string program = run.program;
    std::replace(program.begin(), program.end(), '/', '\\');
    if (program.size() >= 2 && program[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(program[0])) != run.drive) {
            return std::nullopt;
        }
        program.erase(0, 2);
    }
    std::string folder = !program.empty() && program[0] == '\\' ? std::string() : run.folder;
    // A `cd` to a folder that is not there leaves DOS where it was; the
    // drive's root is the likeliest place then.
    if (!folder.empty() && !find_case_insensitive(*drive_root, folder)) {
        folder.clear();
    }
    const std::string dos_path = folder.empty() ? program : folder + "\\" + program;
    const size_t slash = program.rfind('\\');
    // Looks for the dot after the last backslash, so the dots of "..\GO" are not taken for an
    // extension.
    const bool has_extension = program.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos;
    std::vector<std::string> tries;
    if (has_extension) {
        tries.push_back(dos_path);
    } else {
        // DOS tries the extensions in this order, so with both GO.COM and GO.EXE present the first
        // one is meant.
        for (const char* ext : {".com", ".exe", ".bat"}) {
            tries.push_back(dos_path + ext);
        }
    }
    std::error_code ec;
    for (const std::string& path : tries) {
        std::optional<fs::path> file = find_case_insensitive(*drive_root, path);
        if (!file) {
            continue;
        }
        const fs::path canonical = fs::canonical(*file, ec);
        // Tested on the canonical path, so that a program reached through ".." or a link is
        // refused when it lies outside the drive or the game folder.
        if (!ec && fs::is_regular_file(canonical, ec) && is_strictly_inside(canonical, *drive_root) &&
            is_strictly_inside(canonical, game_dir)) {
            return canonical;
        }
    }
    return std::nullopt;
}

std::optional<ConfProgram> game_conf_program(const fs::path& game_dir, const FoundGameConf& found) {
    // Goes from the last run to the first, because set-up steps tend to come before the game. A
    // run whose file cannot be found is passed over: with runs SOUND.EXE, GAME.EXE and a missing
    // END.EXE, GAME.EXE is returned.
    for (auto written = found.conf.runs.rbegin(); written != found.conf.runs.rend(); ++written) {
        const ConfRun run = through_extender(*written);
        std::optional<fs::path> program = resolve_conf_run(game_dir, found, run);
        // An extender left resident ("cwsdpmi -p") serves the program after it.
        if (program && program_kind(*program) != ProgramKind::Extender) {
            return ConfProgram{std::move(*program), run.args};
        }
    }
    return std::nullopt;
}

std::optional<FoundGameConf> find_game_conf(const fs::path& game_dir) {
    std::error_code ec;
    const fs::path root = fs::canonical(game_dir, ec);
    if (ec) {
        return std::nullopt;
    }
    std::vector<fs::path> files;
    // The order of `files` settles ties below: the js-dos bundle, then the root, then its direct
    // sub-folders by name.
    if (std::optional<fs::path> bundle = find_case_insensitive(root, ".jsdos/dosbox.conf")) {
        files.push_back(*bundle);
    }
    const std::vector<fs::path> top = conf_files_in(root);
    files.insert(files.end(), top.begin(), top.end());
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            folders.push_back(it->path());
        }
    }
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        const std::vector<fs::path> inner = conf_files_in(folder);
        files.insert(files.end(), inner.begin(), inner.end());
    }

    // How much a configuration says of the game: it runs the game's program,
    // runs nothing of the folder, or runs a set-up or helper program.
    const auto says = [&](const FoundGameConf& found) {
        // Running a set-up program ranks below running nothing, so a set-up configuration (0)
        // gives way to a plain one (1) even when it comes earlier.
        const std::optional<ConfProgram> program = game_conf_program(root, found);
        return !program ? 1 : program_kind(program->file) == ProgramKind::Game ? 2 : 0;
    };
    std::optional<FoundGameConf> chosen;
    int chosen_says = -1;
    for (const fs::path& file : files) {
        std::optional<GameConf> conf = read_conf_file(file);
        // Without a mount no program can be resolved. Such a file can still lend its settings in
        // the step after the loop.
        if (!conf || conf->mounts.empty()) {
            continue;
        }
        const fs::path canonical = fs::canonical(file, ec);
        if (ec || !is_strictly_inside(canonical, root)) {
            continue;
        }
        FoundGameConf found{canonical, std::move(*conf)};
        if (const int said = says(found); said > chosen_says) {
            chosen = std::move(found);
            chosen_says = said;
        }
        if (chosen_says == 2) {
            break;
        }
    }
    if (chosen) {
        // Settings may be spread over files side by side, for instance one for the machine and one
        // for the [autoexec]. The chosen path is canonical and so is the folder listed here, so
        // the plain comparison recognises the chosen file itself.
        for (const fs::path& beside : conf_files_in(chosen->file.parent_path())) {
            if (beside != chosen->file) {
                if (std::optional<GameConf> other = read_conf_file(beside)) {
                    fill_gaps(chosen->conf, *other);
                }
            }
        }
    }
    return chosen;
}

}  // namespace tavrin

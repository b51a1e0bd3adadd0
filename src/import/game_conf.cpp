/*
 * Turns the text of a DOSBox configuration into drive mounts, program starts and a few settings,
 * then maps the DOS paths in it to real files below the game folder. find_game_conf picks the file
 * and parses it with parse_game_conf, which works on text alone and never touches the disk.
 * game_conf_program then tries the recorded program starts from last to first through
 * resolve_conf_run, which needs the mount of the start's drive and gets that mount's host folder
 * from resolve_conf_host_path. Names are matched without regard to case by find_case_insensitive,
 * which does not confine its result, so the two resolvers check the canonical path against the
 * game folder themselves.
 */
#include "import/game_conf.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <system_error>

#include "common/file_text.h"
#include "common/fs_paths.h"
#include "common/text.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// The result is a view into the caller's text, so that text must outlive it. Carriage returns
// count as space, which lets files with DOS line ends parse like others.
std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && space(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Words of a command line; double quotes group a path with spaces and are
// removed.
std::vector<std::string> split_words(std::string_view line) {
    // An opening quote already counts as a word, so "" gives an empty word and callers must check
    // the size before reading a first character. A quote that is never closed runs to the end of
    // the line.
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool in_word = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (in_word) {
                words.push_back(std::move(word));
                word.clear();
                in_word = false;
            }
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) {
        words.push_back(std::move(word));
    }
    return words;
}

bool is_drive_word(std::string_view w) {
    // The cast keeps std::isalpha defined for characters above 127, which are negative where char
    // is signed.
    return w.size() == 2 && w[1] == ':' && std::isalpha(static_cast<unsigned char>(w[0]));
}

char drive_letter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Options of mount and imgmount that stand alone; every other option takes
// the next word as its value.
constexpr std::array<std::string_view, 10> FLAG_OPTIONS = {
    "-u", "-aspi", "-ioctl", "-noioctl", "-ioctl_dx", "-ioctl_dio", "-ioctl_mci", "-ro", "-nocachedir", "-pr",
};

// Reads the words after the command: the first one that is not an option is the drive, later ones
// are paths. A mount with a drive and no paths in the result means an unmount; nothing is returned
// for a line that should leave the known mounts as they are.
std::optional<ConfMount> parse_mount(const std::vector<std::string>& words, bool image) {
    ConfMount mount;
    mount.image = image;
    bool have_drive = false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string option = ascii_lower(words[i]);
        if (option.size() > 1 && option[0] == '-') {
            // The value has to be skipped with its option, or it would be taken for a drive or a
            // path. In "mount d game -t cdrom" the word "cdrom" becomes the type, and "game" stays
            // the only path.
            if (std::find(FLAG_OPTIONS.begin(), FLAG_OPTIONS.end(), option) == FLAG_OPTIONS.end() &&
                i + 1 < words.size()) {
                if (option == "-t") {
                    mount.type = ascii_lower(words[i + 1]);
                }
                ++i;
            }
        } else if (!have_drive) {
            // "c" or "c:"; a number is a BIOS disk for `boot`, not a drive.
            const std::string_view d = words[i];
            // The size is tested first because a quoted empty word has no d[0].
            if (!(d.size() == 1 || (d.size() == 2 && d[1] == ':')) || !std::isalpha(static_cast<unsigned char>(d[0]))) {
                return std::nullopt;
            }
            mount.drive = drive_letter(d[0]);
            have_drive = true;
        } else {
            mount.paths.push_back(words[i]);
        }
    }
    if (!have_drive) {
        return std::nullopt;
    }
    // Looked for only after the loop, since "mount -u d" and "mount d -u" are both accepted and
    // the drive must be known by then. The words keep their written case, hence the two spellings.
    if (std::find(words.begin(), words.end(), "-u") != words.end() ||
        std::find(words.begin(), words.end(), "-U") != words.end()) {
        mount.paths.clear();  // an unmount: the drive is gone
        return mount;
    }
    if (mount.paths.empty()) {
        return std::nullopt;
    }
    return mount;
}

// Folds a `cd` argument into the current DOS folder.
std::string change_folder(std::string current, std::string_view arg) {
    // The folder is kept relative to the drive's root, with no backslash at either end; an empty
    // string is the root itself. From "GAME\DATA", the argument "..\BIN" first cuts back to "GAME"
    // and then gives "GAME\BIN".
    std::string target(arg);
    std::replace(target.begin(), target.end(), '/', '\\');
    // The letter is dropped here because the caller has already used it to choose whose folder
    // changes.
    if (target.size() >= 2 && target[1] == ':') {
        target.erase(0, 2);
    }
    if (!target.empty() && target[0] == '\\') {
        current.clear();
    }
    size_t start = 0;
    while (start <= target.size()) {
        const size_t end = std::min(target.find('\\', start), target.size());
        const std::string_view part = std::string_view(target).substr(start, end - start);
        if (part == "..") {
            const size_t cut = current.rfind('\\');
            // At the root there is nothing to cut, so ".." leaves the folder empty, as it cannot
            // climb above the drive.
            current.erase(cut == std::string::npos ? 0 : cut);
        } else if (!part.empty() && part != ".") {
            current += current.empty() ? std::string(part) : "\\" + std::string(part);
        }
        start = end + 1;
    }
    return current;
}

// Commands of the DOSBox shell and of DOS that start no program of the game.
constexpr std::array<std::string_view, 30> SHELL_COMMANDS = {
    "echo",  "cls",  "rem",  "exit",  "set",   "path",   "prompt", "keyb",    "mixer",  "config",
    "pause", "boot", "goto", "if",    "ver",   "choice", "mem",    "rescan",  "intro",  "loadrom",
    "dir",   "type", "del",  "copy",  "mkdir", "md",     "ren",    "attrib", "serial", "subst",
};

// The program a command line starts, without the loaders in front of it.
std::optional<std::pair<std::string, std::string>> program_of(std::vector<std::string> words) {
    // Loaders may be stacked, so they are peeled off until another word comes first. "lh loadfix
    // -32 game.exe -x" loses "lh", "loadfix" and "-32", which leaves the program "game.exe" with
    // the arguments "-x".
    while (!words.empty()) {
        const std::string first = ascii_lower(words[0]);
        if (first == "call" || first == "lh" || first == "loadhigh") {
            words.erase(words.begin());
        } else if (first == "loadfix") {
            words.erase(words.begin());
            while (!words.empty() && words[0].size() > 1 && words[0][0] == '-') {
                words.erase(words.begin());
            }
        } else {
            break;
        }
    }
    if (words.empty()) {
        return std::nullopt;
    }
    std::string args;
    for (size_t i = 1; i < words.size(); ++i) {
        args += (i > 1 ? " " : "") + words[i];
    }
    return std::make_pair(words[0], args);
}

// Plays one line of the start-up script. `drive` and `folders` carry the shell's state from line
// to line, so lines must come in file order; `folders` holds the current folder of each letter, A
// at index 0.
void read_autoexec_line(std::string_view raw, GameConf& conf, char& drive, std::array<std::string, 26>& folders) {
    std::string_view line = trim(raw);
    if (!line.empty() && line[0] == '@') {
        line = trim(line.substr(1));
    }
    if (line.empty() || line[0] == ':' || line[0] == '#') {
        return;  // a label, a "::" comment or a comment of the file
    }
    const std::vector<std::string> words = split_words(line);
    if (words.empty()) {
        return;
    }
    const std::string command = ascii_lower(words[0]);
    if (command == "mount" || command == "imgmount") {
        if (std::optional<ConfMount> m = parse_mount(words, command == "imgmount")) {
            // parse_mount lets only letters through, so the index stays within the array. A new
            // mount starts in its root and replaces the older one of the same letter; an unmount
            // has no paths and therefore only removes.
            folders[static_cast<size_t>(m->drive - 'A')].clear();
            std::erase_if(conf.mounts, [&](const ConfMount& old) { return old.drive == m->drive; });
            if (!m->paths.empty()) {
                conf.mounts.push_back(std::move(*m));
            }
        }
        return;
    }
    if (is_drive_word(command)) {
        // The drive is not checked against the mounts here; a program started on an unmounted
        // drive is turned down later by resolve_conf_run.
        drive = drive_letter(command[0]);
        return;
    }
    // "cd\game" and "cd.." are written without a space too.
    if (command.starts_with("cd") && (command.size() == 2 || command[2] == '\\' || command[2] == '.')) {
        // Taken from the line and not from the split words, so that "cd my games" keeps its space.
        // Quotes around the whole argument therefore have to be removed by hand.
        std::string arg = line.size() > 2 ? std::string(trim(line.substr(2))) : std::string();
        if (!arg.empty() && arg.front() == '"' && arg.back() == '"' && arg.size() >= 2) {
            arg = arg.substr(1, arg.size() - 2);
        }
        if (arg.empty()) {
            return;
        }
        // As in DOS, "cd d:\data" typed on C: changes the folder remembered for D: and leaves C:
        // the current drive.
        const char target = arg.size() >= 2 && arg[1] == ':' ? drive_letter(arg[0]) : drive;
        if (target >= 'A' && target <= 'Z') {
            std::string& folder = folders[static_cast<size_t>(target - 'A')];
            folder = change_folder(folder, arg);
        }
        return;
    }
    // The prefix test also catches "echo." and "echo.text", which DOS accepts without a space.
    if (command.starts_with("echo") || std::find(SHELL_COMMANDS.begin(), SHELL_COMMANDS.end(), command) !=
                                           SHELL_COMMANDS.end()) {
        return;
    }
    if (auto program = program_of(words)) {
        const size_t index = drive >= 'A' && drive <= 'Z' ? static_cast<size_t>(drive - 'A') : 0;
        // Drive and folder are recorded as they stand at this line, because later lines may move
        // both.
        conf.runs.push_back({drive, folders[index], std::move(program->first), std::move(program->second)});
    }
}

// Keys are matched in whatever section they stand, and a later line overrides an earlier one. Only
// the first equals sign splits, so a value may contain more of them.
void read_setting(std::string_view line, GameConf& conf) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return;
    }
    const std::string key = ascii_lower(std::string(trim(line.substr(0, eq))));
    std::string value(trim(line.substr(eq + 1)));
    if (key == "cycles") {
        conf.cycles = std::move(value);
    } else if (key == "memsize") {
        conf.memsize = std::move(value);
    } else if (key == "xms") {
        conf.xms = std::move(value);
    } else if (key == "ems") {
        conf.ems = std::move(value);
    }
}

bool is_conf_name(const std::string& name) {
    const std::string lower = ascii_lower(name);
    return lower.starts_with("dosbox") && lower.ends_with(".conf");
}

// The dosbox*.conf files directly in `folder`, in name order.
std::vector<fs::path> conf_files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A folder that is missing or cannot be read gives an empty list, not an exception. The file
    // test follows links, so a listed file may really lie elsewhere.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (is_conf_name(it->path().filename().string()) && it->is_regular_file(ec)) {
            files.push_back(it->path());
        }
    }
    // Directory order is unspecified; sorting makes the choice of configuration the same on each
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

// A configuration file small enough to be one; a larger file is not read.
constexpr std::uintmax_t MAX_CONF_BYTES = 1 << 20;

std::optional<GameConf> read_conf_file(const fs::path& file) {
    std::error_code ec;
    // The size is asked before loading so that a huge file never reaches memory. A file of exactly
    // 1048576 bytes is still read.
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

// Copies settings only, never mounts or program starts. A value already there stays, so when
// several files are folded in, the earliest one that has a value wins.
void fill_gaps(GameConf& conf, const GameConf& other) {
    for (auto field : {&GameConf::cycles, &GameConf::memsize, &GameConf::xms, &GameConf::ems}) {
        if ((conf.*field).empty()) {
            conf.*field = other.*field;
        }
    }
}

bool is_dosbox_folder(const fs::path& folder) { return contains(ascii_lower(folder.filename().string()), "dosbox"); }

}  // namespace

GameConf parse_game_conf(std::string_view text) {
    GameConf conf;
    std::string section;
    char drive = 'Z';  // DOSBox starts on its own Z: drive
    // One current folder for each drive letter, all at the root to begin with.
    std::array<std::string, 26> folders;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::string_view trimmed = trim(line);
        // Tested before the section is looked at, so a bracketed line also ends the autoexec
        // section.
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            section = ascii_lower(std::string(trimmed.substr(1, trimmed.size() - 2)));
            continue;
        }
        if (section == "autoexec") {
            read_autoexec_line(line, conf, drive, folders);
        } else if (!trimmed.empty() && trimmed[0] != '#') {
            read_setting(trimmed, conf);
        }
    }
    return conf;
}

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
        // Skipping empty parts makes "\GAME" resolve below `base` instead of at the host's root,
        // and makes an empty path return `base`.
        if (part.empty() || part == ".") {
            continue;
        }
        // This can climb out of `base`; callers have to check where the result lies.
        if (part == "..") {
            current = current.parent_path();
            continue;
        }
        // An exact match saves listing the folder and wins over names that differ only in case.
        // The link itself is examined, so a dangling link counts as present.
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
    // Paths may be written relative to the emulator's own folder. With the file in the root and
    // "mount c ..", the root as base leads outside and is refused, while a "DOSBOX" folder below
    // it as base leads back to the root and is accepted.
    for (const fs::path& folder : {conf_folder, root}) {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_directory(ec) && is_dosbox_folder(it->path())) {
                bases.push_back(it->path());
            }
        }
    }
    for (const fs::path& base : bases) {
        std::optional<fs::path> found = find_case_insensitive(base, written);
        if (!found) {
            continue;
        }
        // Links and ".." are resolved before the comparison, so a link leading out of the game
        // folder is refused. The root itself is allowed, as a whole game folder is often mounted
        // as a drive.
        const fs::path canonical = fs::canonical(*found, ec);
        if (!ec && (canonical == root || is_strictly_inside(canonical, root))) {
            return canonical;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> resolve_conf_run(const fs::path& game_dir, const FoundGameConf& found, const ConfRun& run) {
    // An image has no host folder to search, and with several paths there is no single root, so
    // both give no result. The same goes for a program started while still on Z:, unless the file
    // mounts that letter.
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
        // A program named on another drive, such as "d:\go" while on C:, is not followed.
        if (drive_letter(program[0]) != run.drive) {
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
    // Searching from the last backslash keeps dots in folder names out of it: "v1.5\go" has no
    // extension and is tried with each one below, in the order DOS uses.
    const bool has_extension = program.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos;
    std::vector<std::string> tries;
    if (has_extension) {
        tries.push_back(dos_path);
    } else {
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
        // The program must lie inside both the mounted folder and the game folder once links are
        // resolved.
        if (!ec && fs::is_regular_file(canonical, ec) && is_strictly_inside(canonical, *drive_root) &&
            is_strictly_inside(canonical, game_dir)) {
            return canonical;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> game_conf_program(const fs::path& game_dir, const FoundGameConf& found) {
    // Scripts tend to load drivers first and start the game last, so the last start that leads to
    // a real file is taken. After "sound.com" and then "game.exe", "sound.com" is tried only when
    // "game.exe" cannot be found.
    for (auto run = found.conf.runs.rbegin(); run != found.conf.runs.rend(); ++run) {
        if (std::optional<fs::path> program = resolve_conf_run(game_dir, found, *run)) {
            return program;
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
    // Files in order of preference: the js-dos bundle's, those in the root, then those one level
    // down by folder name. Deeper folders are not searched.
    std::vector<fs::path> files;
    if (std::optional<fs::path> bundle = find_case_insensitive(root, ".jsdos/dosbox.conf")) {
        files.push_back(*bundle);
    }
    const std::vector<fs::path> top = conf_files_in(root);
    files.insert(files.end(), top.begin(), top.end());
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // Linked folders are left out, since they may lead outside the game.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            folders.push_back(it->path());
        }
    }
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        const std::vector<fs::path> inner = conf_files_in(folder);
        files.insert(files.end(), inner.begin(), inner.end());
    }

    for (const fs::path& file : files) {
        std::optional<GameConf> conf = read_conf_file(file);
        // Without a mount no DOS path can be mapped to the disk, so such a file can only fill gaps
        // for another one.
        if (!conf || conf->mounts.empty()) {
            continue;
        }
        const fs::path canonical = fs::canonical(file, ec);
        if (ec || !is_strictly_inside(canonical, root)) {
            continue;
        }
        // Settings and script are often split over two files. When "dosbox.conf" holds only the
        // cycles and "dosbox_game.conf" the mounts, the first is passed over, the second is
        // chosen, and its empty cycles are filled from the first.
        for (const fs::path& beside : conf_files_in(file.parent_path())) {
            if (beside != file) {
                if (std::optional<GameConf> other = read_conf_file(beside)) {
                    fill_gaps(*conf, *other);
                }
            }
        }
        return FoundGameConf{canonical, std::move(*conf)};
    }
    return std::nullopt;
}

}  // namespace tavrin

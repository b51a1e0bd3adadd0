/*
 * Reads the text of a DOSBox configuration into drives, started programs and settings, line by
 * line. parse_game_conf tracks the section and sends [autoexec] lines to read_autoexec_line and
 * the rest to read_setting. The [autoexec] part is a small simulation of the shell: the current
 * drive and one folder per drive letter carry over from line to line, so lines have to be fed in
 * file order, and each recorded run takes a copy of the place reached by then. through_extender
 * works on such a run and swaps a DOS extender for the program it loads.
 */
#include "detection/game_conf.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include "common/text.h"

namespace tavrin {

namespace {

// Words of a command line; double quotes group a path with spaces and are
// removed.
std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    // Kept apart from word.empty() so that a pair of quotes with nothing between them still counts
    // as a word. A quote that is not closed runs to the end of the line, spaces included.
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
    return w.size() == 2 && w[1] == ':' && std::isalpha(static_cast<unsigned char>(w[0]));
}

char drive_letter(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Options of mount and imgmount that stand alone; every other option takes
// the next word as its value.
constexpr std::array<std::string_view, 10> FLAG_OPTIONS = {
    "-u", "-aspi", "-ioctl", "-noioctl", "-ioctl_dx", "-ioctl_dio", "-ioctl_mci", "-ro", "-nocachedir", "-pr",
};

// Options and operands may be mixed: the first operand is the drive, the others are host paths.
// `imgmount d -t iso a.iso b.iso` gives drive 'D', type "iso" and two paths. Without a drive
// letter or a path there is no mount to record, unless -u is given; an empty path list in the
// result therefore means an unmount to the caller.
std::optional<ConfMount> parse_mount(const std::vector<std::string>& words, bool image) {
    ConfMount mount;
    mount.image = image;
    bool have_drive = false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string option = ascii_lower(words[i]);
        if (option.size() > 1 && option[0] == '-') {
            if (std::find(FLAG_OPTIONS.begin(), FLAG_OPTIONS.end(), option) == FLAG_OPTIONS.end() &&
                i + 1 < words.size()) {
                if (option == "-t") {
                    mount.type = ascii_lower(words[i + 1]);
                }
                // Skips the value so that it is not taken for the drive or a path. An option that
                // ends the line has no value to skip.
                ++i;
            }
        } else if (!have_drive) {
            // "c" or "c:"; a number is a BIOS disk for `boot`, not a drive.
            const std::string_view d = words[i];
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
    std::string target(arg);
    std::replace(target.begin(), target.end(), '/', '\\');
    // The drive is left to the caller: read_autoexec_line has already picked the folder that
    // belongs to it.
    if (target.size() >= 2 && target[1] == ':') {
        target.erase(0, 2);
    }
    if (!target.empty() && target[0] == '\\') {
        current.clear();
    }
    // Takes the argument part by part. From "GAMES\DOOM", "..\QUAKE" first cuts back to "GAMES"
    // and then appends to give "GAMES\QUAKE"; at the root ".." changes nothing.
    size_t start = 0;
    while (start <= target.size()) {
        const size_t end = std::min(target.find('\\', start), target.size());
        const std::string_view part = std::string_view(target).substr(start, end - start);
        if (part == "..") {
            const size_t cut = current.rfind('\\');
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
    // Loops because loaders can be stacked: "lh loadfix -32 GAME -x" loses "lh", then "loadfix"
    // with its "-32", and leaves GAME with "-x". A loader with nothing after it gives no program.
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
            // parse_mount lets through a letter only and upper-cases it, so the index stays within
            // 0 to 25. A drive newly mounted or unmounted starts at its root again, and its
            // earlier mount goes, which keeps at most one entry per drive in conf.mounts.
            folders[static_cast<size_t>(m->drive - 'A')].clear();
            std::erase_if(conf.mounts, [&](const ConfMount& old) { return old.drive == m->drive; });
            if (!m->paths.empty()) {
                conf.mounts.push_back(std::move(*m));
            }
        }
        // A mount that could not be parsed ends here too, or it would be recorded as a program
        // named "mount".
        return;
    }
    if (is_drive_word(command)) {
        drive = drive_letter(command[0]);
        return;
    }
    // "cd\game" and "cd.." are written without a space too.
    if (command.starts_with("cd") && (command.size() == 2 || command[2] == '\\' || command[2] == '.')) {
        // Cut from the line and not from `words`, so that "cd\game" loses just the "cd" and a
        // folder name with spaces stays whole without quotes.
        std::string arg = line.size() > 2 ? std::string(trim(line.substr(2))) : std::string();
        if (!arg.empty() && arg.front() == '"' && arg.back() == '"' && arg.size() >= 2) {
            arg = arg.substr(1, arg.size() - 2);
        }
        if (arg.empty()) {
            return;
        }
        // As in DOS, `cd d:\data` moves the folder of D: and leaves the current drive alone, since
        // DOS keeps one folder for each drive.
        const char target = arg.size() >= 2 && arg[1] == ':' ? drive_letter(arg[0]) : drive;
        if (target >= 'A' && target <= 'Z') {
            std::string& folder = folders[static_cast<size_t>(target - 'A')];
            folder = change_folder(folder, arg);
        }
        return;
    }
    if (command.starts_with("echo") || std::find(SHELL_COMMANDS.begin(), SHELL_COMMANDS.end(), command) !=
                                           SHELL_COMMANDS.end()) {
        return;
    }
    if (auto program = program_of(words)) {
        const size_t index = drive >= 'A' && drive <= 'Z' ? static_cast<size_t>(drive - 'A') : 0;
        conf.runs.push_back({drive, folders[index], std::move(program->first), std::move(program->second)});
    }
}

void read_setting(std::string_view line, const std::string& section, GameConf& conf) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return;
    }
    const std::string key = ascii_lower(std::string(trim(line.substr(0, eq))));
    std::string value(trim(line.substr(eq + 1)));
    // A setting above the first section header has no section to file it under and is left out of
    // conf.settings. The four fields below go by the key alone, and the last line that sets a key
    // wins.
    if (!section.empty() && !key.empty()) {
        set_dosbox_setting(conf.settings, {section, key, value});
    }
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

// DOS extenders that load the program named after them.
constexpr std::array<std::string_view, 6> EXTENDER_STEMS = {"dos32a", "dos4gw", "dos4g", "pmodew", "cwsdpmi", "dos16m"};

}  // namespace

ConfRun through_extender(ConfRun run) {
    // Reduces the program to its bare name to match the table: "C:\BIN\DOS4GW.EXE" becomes
    // "dos4gw".
    std::string name = ascii_lower(run.program);
    const size_t slash = name.find_last_of("\\/:");
    name = name.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.find('.'));
    if (std::find(EXTENDER_STEMS.begin(), EXTENDER_STEMS.end(), name) == EXTENDER_STEMS.end()) {
        return run;
    }
    std::vector<std::string> words = split_words(run.args);
    // The first word that starts with neither '-' nor '/' is the program; in "-q GAME /s" that is
    // GAME, and "/s" becomes its arguments.
    const auto program = std::find_if(words.begin(), words.end(),
                                      [](const std::string& w) { return w.empty() || (w[0] != '-' && w[0] != '/'); });
    if (program == words.end()) {
        return run;
    }
    run.program = *program;
    run.args.clear();
    for (auto word = program + 1; word != words.end(); ++word) {
        run.args += (run.args.empty() ? "" : " ") + *word;
    }
    return run;
}

GameConf parse_game_conf(std::string_view text) {
    GameConf conf;
    std::string section;
    char drive = 'Z';  // DOSBox starts on its own Z: drive
    std::array<std::string, 26> folders;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::string_view trimmed = trim(line);
        // A line wholly in brackets starts a new section even inside [autoexec]. The name is
        // lower-cased, so "[AutoExec]" is recognised.
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            section = ascii_lower(std::string(trimmed.substr(1, trimmed.size() - 2)));
            continue;
        }
        if (section == "autoexec") {
            read_autoexec_line(line, conf, drive, folders);
        } else if (!trimmed.empty() && trimmed[0] != '#') {
            read_setting(trimmed, section, conf);
        }
    }
    return conf;
}

}  // namespace tavrin

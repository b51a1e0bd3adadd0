/*
 * Composes the argument list that starts the emulator for one entry, and tells beforehand why an
 * entry cannot be started. launch_refusal has to be asked first, because compose_launch_command
 * does not check again and would type an empty program name. Other launch code edits the finished
 * list by matching its text: with_run_conf looks for "-conf" and RunDiscSheets::mounted_in for the
 * whole imgmount command, so the form of both matters.
 */
#include "launch/launch_command.h"

#include <cctype>

#include "common/fs_paths.h"
#include "common/text.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// A batch file typed on its own never gives control back to the start-up
// commands, so the closing "exit" would never run; "call" returns after it.
// The game's arguments follow the program as it would be typed at the prompt.
std::string run_command(const std::string& program, const std::string& args) {
    const std::string quoted = dos_quoted(program);
    // The length test keeps the subtraction from wrapping below zero on names shorter than four
    // characters.
    const bool batch = program.size() >= 4 && ascii_lower(program.substr(program.size() - 4)) == ".bat";
    const std::string_view given = trim(args);
    return (batch ? "call " + quoted : quoted) + (given.empty() ? "" : " " + std::string(given));
}

}  // namespace

std::string dos_quoted(const std::string& text) {
    return text.find(' ') == std::string::npos ? text : '"' + text + '"';
}

// The same list must give the same text each time: mounted_in builds this command again to find it
// in the argument list.
std::string make_imgmount(const std::vector<std::string>& isos) {
    std::string command = "imgmount D";
    for (const std::string& iso : isos) {
        command += ' ' + dos_quoted(iso);
    }
    return command + " -t iso";
}

DiscProgramPlace disc_program_place(const std::string& cd_exe) {
    DiscProgramPlace place;
    std::string_view text = cd_exe;
    // isalpha needs the cast, as a negative char would be undefined behaviour.
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        place.drive = ascii_upper(std::string(text.substr(0, 2)));
        text.remove_prefix(2);
    }
    // Starts with one empty part so that back() is valid even for an empty text. "d:/GAME//GO.EXE"
    // leaves drive D: and the parts "", "GAME", "" and "GO.EXE"; the last is the file, and
    // skipping the empty ones makes the folder "GAME".
    std::vector<std::string> parts{{}};
    for (const char c : text) {
        if (c == '\\' || c == '/') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    place.file = parts.back();
    parts.pop_back();
    for (const std::string& part : parts) {
        if (!part.empty()) {
            place.folder += (place.folder.empty() ? "" : "\\") + part;
        }
    }
    return place;
}

// A missing emulator is reported ahead of a missing program. Which program field counts depends on
// is_disc_game, so a disc game's exe_path is not looked at.
LaunchRefusal launch_refusal(const std::optional<EmulatorLocation>& dosbox, const Json& entry) {
    if (!dosbox) {
        return LaunchRefusal::NoEmulator;
    }
    if (is_disc_game(entry)) {
        return entry_string(entry, "cd_exe").empty() ? LaunchRefusal::NoDiscExe : LaunchRefusal::None;
    }
    return entry_string(entry, "exe_path").empty() ? LaunchRefusal::NoExePath : LaunchRefusal::None;
}

std::string_view refusal_reason(LaunchRefusal refusal) {
    switch (refusal) {
    case LaunchRefusal::None:
        break;
    case LaunchRefusal::NoEmulator:
        return "DOSBox Not Found: no emulator was found at start";
    case LaunchRefusal::NoDiscExe:
        return "no cd_exe: the launch opens the disc program picker instead";
    case LaunchRefusal::NoExePath:
        return "no exe_path: the launch opens the executable picker instead";
    }
    return {};
}

std::vector<std::string> compose_launch_command(const EmulatorLocation& location, const Json& entry,
                                                const fs::path& dosbox_conf) {
    const fs::path game_folder = entry_string(entry, "extracted_path");
    const std::vector<std::string> isos = entry_string_list(entry, "cd_isos");

    // A disc game runs its program from the drive and folder it lies in, with
    // the game folder as C:; any other game runs from the folder of its
    // executable.
    fs::path drive_c = game_folder;
    DiscProgramPlace place = disc_program_place(entry_string(entry, "cd_exe"));
    if (!is_disc_game(entry)) {
        const fs::path exe = entry_string(entry, "exe_path");
        // With "GAME/GO.EXE" in /games/x, C: is /games/x/GAME and the program is GO.EXE. The
        // place's folder stays empty, so no "cd" is typed.
        drive_c = (game_folder / exe).parent_path();
        place = {"c:", {}, exe.filename().string()};
    }

    std::vector<std::string> command{location.program};
    command.insert(command.end(), location.leading_args.begin(), location.leading_args.end());
    command.push_back("-conf");
    command.push_back(dosbox_conf.string());
    // Each command gets a "-c" of its own, and their order is the order of the calls below: drives
    // are mounted before the shell changes to one.
    const auto type = [&command](std::string text) {
        command.push_back("-c");
        command.push_back(std::move(text));
    };
    type("mount c " + dos_quoted(normal_form(drive_c).string()));
    if (!isos.empty()) {
        type(make_imgmount(isos));
    }
    type(place.drive);
    if (!place.folder.empty()) {
        // The backslash in front makes the path start at the drive's root, since place.folder has
        // none.
        type("cd " + dos_quoted("\\" + place.folder));
    }
    type(run_command(place.file, entry_string(entry, "exe_args")));
    type("exit");
    return command;
}

}  // namespace tavrin

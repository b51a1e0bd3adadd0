#include "launch/launch_command.h"

#include <algorithm>
#include <cctype>

#include "common/fs_paths.h"
#include "common/text.h"
#include "discs/hard_disk_image.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// A batch file typed on its own never gives control back to the start-up
// commands, so the closing "exit" would never run; "call" returns after it.
// The game's arguments follow the program as it would be typed at the prompt.
std::string run_command(const std::string& program, const std::string& args) {
    const std::string quoted = dos_quoted(program);
    const bool batch = program.size() >= 4 && ascii_lower(program.substr(program.size() - 4)) == ".bat";
    const std::string_view given = trim(args);
    return (batch ? "call " + quoted : quoted) + (given.empty() ? "" : " " + std::string(given));
}

}  // namespace

std::string dos_quoted(const std::string& text) {
    return text.find(' ') == std::string::npos ? text : '"' + text + '"';
}

namespace {

std::string imgmount(const std::string& drive, const std::vector<std::string>& images, const std::string& type) {
    std::string command = "imgmount " + drive;
    for (const std::string& image : images) {
        command += ' ' + dos_quoted(image);
    }
    return command + " -t " + type;
}

}  // namespace

std::string make_imgmount(const std::vector<std::string>& isos) { return imgmount("D", isos, "iso"); }

std::string make_floppy_imgmount(const std::vector<std::string>& floppies, bool booter) {
    return booter ? imgmount("0", floppies, "floppy -fs none") : imgmount("a", floppies, "floppy");
}

std::vector<std::string> floppies_as_mounted_by(DosboxFlavor flavor, const Json& entry, std::vector<std::string> cmd) {
    const std::vector<std::string> floppies = entry_string_list(entry, "floppies");
    const bool booter = boots_from_floppy(entry);
    const auto at = std::find(cmd.begin(), cmd.end(), make_floppy_imgmount(floppies, booter));
    if (flavor != DosboxFlavor::Classic || floppies.size() < 2 || at == cmd.end()) {
        return cmd;
    }
    *at = make_floppy_imgmount({floppies[0]}, booter);
    if (!booter) {
        cmd.insert(at + 1, {"-c", imgmount("b", {floppies[1]}, "floppy")});
    }
    return cmd;
}

DiscProgramPlace disc_program_place(const std::string& cd_exe) {
    DiscProgramPlace place;
    std::string_view text = cd_exe;
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        place.drive = ascii_upper(std::string(text.substr(0, 2)));
        text.remove_prefix(2);
    }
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

LaunchRefusal launch_refusal(const std::optional<EmulatorLocation>& dosbox, const Json& entry) {
    if (!dosbox) {
        return LaunchRefusal::NoEmulator;
    }
    if (is_disc_game(entry)) {
        return entry_string(entry, "cd_exe").empty() && !boots_from_floppy(entry) ? LaunchRefusal::NoDiscExe
                                                                                  : LaunchRefusal::None;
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

namespace {

// The command that mounts the game's media with `drive_c` as C: and runs the
// program at `place`, or boots from the floppy in drive A: (`boot`).
std::vector<std::string> command_running(const EmulatorLocation& location, const Json& entry,
                                         const fs::path& dosbox_conf, const fs::path& drive_c,
                                         const DiscProgramPlace& place, bool boot) {
    const std::vector<std::string> isos = entry_string_list(entry, "cd_isos");
    const std::vector<std::string> floppies = entry_string_list(entry, "floppies");
    std::vector<std::string> command{location.program};
    command.insert(command.end(), location.leading_args.begin(), location.leading_args.end());
    command.push_back("-conf");
    command.push_back(dosbox_conf.string());
    const auto type = [&command](std::string text) {
        command.push_back("-c");
        command.push_back(std::move(text));
    };
    // A game kept inside a hard-disk image has it as C:.
    const std::string hard_disk = entry_string(entry, "hdd_image");
    const std::optional<HardDisk> disk = hard_disk.empty() ? std::nullopt : read_hard_disk(hard_disk);
    type(disk ? hard_disk_imgmount(hard_disk, *disk) : "mount c " + dos_quoted(normal_form(drive_c).string()));
    if (!isos.empty()) {
        type(make_imgmount(isos));
    }
    if (!floppies.empty()) {
        type(make_floppy_imgmount(floppies, boots_from_floppy(entry)));
    }
    if (boot) {
        type("boot -l a");
        return command;
    }
    type(place.drive);
    if (!place.folder.empty()) {
        type("cd " + dos_quoted("\\" + place.folder));
    }
    type(run_command(place.file, entry_string(entry, "exe_args")));
    type("exit");
    return command;
}

// The folder C: stands for when the game runs from its folder: the folder
// of its executable.
fs::path game_drive_c(const Json& entry) {
    const fs::path game_folder = entry_string(entry, "extracted_path");
    const std::string exe = entry_string(entry, "exe_path");
    return exe.empty() ? game_folder : (game_folder / exe).parent_path();
}

}  // namespace

std::vector<std::string> compose_launch_command(const EmulatorLocation& location, const Json& entry,
                                                const fs::path& dosbox_conf) {
    // A disc game runs its program from the drive and folder it lies in, with
    // the game folder as C:; any other game runs from the folder of its
    // executable.
    if (is_disc_game(entry)) {
        return command_running(location, entry, dosbox_conf, entry_string(entry, "extracted_path"),
                               disc_program_place(entry_string(entry, "cd_exe")), boots_from_floppy(entry));
    }
    const fs::path exe = entry_string(entry, "exe_path");
    return command_running(location, entry, dosbox_conf, game_drive_c(entry), {"c:", {}, exe.filename().string()},
                           false);
}

std::vector<std::string> compose_setup_command(const EmulatorLocation& location, const Json& entry,
                                               const std::string& setup, const fs::path& dosbox_conf) {
    if (is_disc_game(entry)) {
        return command_running(location, entry, dosbox_conf, entry_string(entry, "extracted_path"),
                               disc_program_place(setup), false);
    }
    // Run from the game's own C: when the set-up lies there, in its folder.
    fs::path drive_c = game_drive_c(entry);
    const fs::path program = (fs::path(entry_string(entry, "extracted_path")) / setup).lexically_normal();
    fs::path inside = program.lexically_relative(normal_form(drive_c));
    if (inside.empty() || *inside.begin() == "..") {
        drive_c = program.parent_path();
        inside = program.filename();
    }
    DiscProgramPlace place{"c:", {}, inside.filename().string()};
    for (const fs::path& part : inside.parent_path()) {
        place.folder += (place.folder.empty() ? "" : "\\") + part.string();
    }
    return command_running(location, entry, dosbox_conf, drive_c, place, false);
}

}  // namespace tavrin

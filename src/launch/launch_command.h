#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launch/emulator.h"
#include "library/entry.h"

namespace tavrin {

// A path or file name as typed into DOSBox's shell: in double quotes when it
// holds a blank, as it is otherwise.
std::string dos_quoted(const std::string& text);

// One "imgmount D ... -t iso" command for all disc images, the first one in
// the drive.
std::string make_imgmount(const std::vector<std::string>& isos);

// Where a disc game's program is run from, read from its stored text: a
// drive (D: unless the text starts with one, "C:\GAME\GO.EXE"), a folder
// from that drive's root ("\GAME\GAME.EXE", "GAME/GAME.EXE"; empty for the
// root) and the program's file name.
struct DiscProgramPlace {
    std::string drive = "D:";
    std::string folder;  // backslashes between its parts, none in front
    std::string file;
};
DiscProgramPlace disc_program_place(const std::string& cd_exe);

// Why an entry cannot be launched, checked before its command is composed.
enum class LaunchRefusal {
    None,
    NoEmulator,  // no DOSBox was found at start
    NoDiscExe,   // a disc game without cd_exe
    NoExePath,   // a game folder whose executable was never chosen
};

LaunchRefusal launch_refusal(const std::optional<EmulatorLocation>& dosbox, const Json& entry);

// A one-line account of the refusal, for tools that report it.
std::string_view refusal_reason(LaunchRefusal refusal);

// The emulator's argument list for one entry that launch_refusal lets
// through: the program first, then "-conf" and the commands typed into
// DOSBox's shell, the game's program with its `exe_args` among them, "exit"
// last so that DOSBox ends with the game.
std::vector<std::string> compose_launch_command(const EmulatorLocation& location, const Json& entry,
                                                const std::filesystem::path& dosbox_conf);

}  // namespace tavrin

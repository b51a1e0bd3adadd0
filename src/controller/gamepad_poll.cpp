#include "controller/gamepad_poll.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "controller/controller_tables.h"

namespace tavrin {

namespace {

// The SDL 2 functions the pad code calls. SDL and the forty libraries it
// brings are loaded only once a pad is read, never at the start of the
// window or of a command that reads no pad.
#define TAVRIN_SDL_FUNCTIONS(X)                                                                                \
    X(SetHint)                                                                                                 \
    X(InitSubSystem)                                                                                           \
    X(TLSCleanup)                                                                                              \
    X(free)                                                                                                    \
    X(NumJoysticks)                                                                                            \
    X(LockJoysticks)                                                                                           \
    X(UnlockJoysticks)                                                                                         \
    X(JoystickUpdate)                                                                                          \
    X(JoystickGetDeviceGUID)                                                                                   \
    X(JoystickGetGUIDString)                                                                                   \
    X(JoystickNameForIndex)                                                                                    \
    X(JoystickAttachVirtualEx)                                                                                 \
    X(JoystickDetachVirtual)                                                                                   \
    X(IsGameController)                                                                                        \
    X(GameControllerOpen)                                                                                      \
    X(GameControllerClose)                                                                                     \
    X(GameControllerUpdate)                                                                                    \
    X(GameControllerGetAttached)                                                                               \
    X(GameControllerGetButton)                                                                                 \
    X(GameControllerGetAxis)                                                                                   \
    X(GameControllerAddMapping)                                                                                \
    X(GameControllerMappingForGUID)                                                                            \
    X(GameControllerMappingForDeviceIndex)

struct Sdl {
#define TAVRIN_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    TAVRIN_SDL_FUNCTIONS(TAVRIN_SDL_POINTER)
#undef TAVRIN_SDL_POINTER
};

// Debian's SDL 2 runtime library (the package depends on it); nothing when
// it is missing or lacks a function. It stays loaded for the program's run:
// SDL keeps threads of its own.
std::optional<Sdl> load_sdl() {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    Sdl sdl;
    bool complete = true;
#define TAVRIN_SDL_RESOLVE(name)                                                          \
    sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, "SDL_" #name)); \
    complete = complete && sdl.name != nullptr;
    TAVRIN_SDL_FUNCTIONS(TAVRIN_SDL_RESOLVE)
#undef TAVRIN_SDL_RESOLVE
    if (!complete) {
        dlclose(library);
        return std::nullopt;
    }
    return sdl;
}

// SDL's buttons for XInput's bits.
constexpr std::pair<SDL_GameControllerButton, std::uint16_t> SDL_BUTTON_BITS[] = {
    {SDL_CONTROLLER_BUTTON_A, 0x1000},
    {SDL_CONTROLLER_BUTTON_B, 0x2000},
    {SDL_CONTROLLER_BUTTON_X, 0x4000},
    {SDL_CONTROLLER_BUTTON_Y, 0x8000},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
    {SDL_CONTROLLER_BUTTON_START, 0x0010},
    {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
};

// SDL's trigger runs 0..32767, XInput's 0..255.
std::uint8_t trigger_of(Sint16 value) { return static_cast<std::uint8_t>(std::max<int>(value, 0) * 255 / 32767); }

// SDL's Y axis grows downwards, XInput's upwards.
std::int16_t up_positive(Sint16 value) { return static_cast<std::int16_t>(std::min(32767, -static_cast<int>(value))); }

// Loading SDL and setting up its controller support take tens of
// milliseconds (the set-up scans the devices), so both run on a thread of
// their own; until they are done, polls find no controller.
class SdlControllers {
public:
    SdlControllers() {
        std::thread([this] {
            std::optional<Sdl> sdl = load_sdl();
            bool ready = false;
            if (sdl) {
                sdl_ = *sdl;
                // SDL would turn SIGINT and SIGTERM into a quit event that
                // nothing here reads, and the program would no longer end
                // on them (Ctrl+C, kill, a logout).
                sdl_.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
                ready = sdl_.InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
                // SDL frees its per-thread data only for threads it made
                // itself.
                sdl_.TLSCleanup();
            }
            ready_ = ready;
            {
                const std::lock_guard lock(mutex_);
                set_up_ = true;
            }
            set_up_done_.notify_all();
        }).detach();
    }

    // Waits until the set-up has ended, at most `limit`; SDL's functions,
    // nothing when SDL cannot be used.
    const Sdl* wait_until_ready(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        set_up_done_.wait_for(lock, limit, [this] { return set_up_; });
        return ready_ ? &sdl_ : nullptr;
    }

    std::optional<GamepadState> state() {
        if (!ready_) {
            return std::nullopt;
        }
        sdl_.GameControllerUpdate();
        if (controller_ != nullptr && !sdl_.GameControllerGetAttached(controller_)) {
            sdl_.GameControllerClose(controller_);
            controller_ = nullptr;
        }
        if (controller_ == nullptr) {
            controller_ = open_first();
            if (controller_ == nullptr) {
                return std::nullopt;
            }
        }
        const auto axis = [this](SDL_GameControllerAxis a) { return sdl_.GameControllerGetAxis(controller_, a); };
        GamepadState s;
        for (const auto& [button, bit] : SDL_BUTTON_BITS) {
            if (sdl_.GameControllerGetButton(controller_, button) != 0) {
                s.buttons |= bit;
            }
        }
        s.left_trigger = trigger_of(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        s.right_trigger = trigger_of(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        s.left_x = axis(SDL_CONTROLLER_AXIS_LEFTX);
        s.left_y = up_positive(axis(SDL_CONTROLLER_AXIS_LEFTY));
        s.right_x = axis(SDL_CONTROLLER_AXIS_RIGHTX);
        s.right_y = up_positive(axis(SDL_CONTROLLER_AXIS_RIGHTY));
        return s;
    }

private:
    SDL_GameController* open_first() const {
        for (int i = 0; i < sdl_.NumJoysticks(); ++i) {
            if (sdl_.IsGameController(i)) {
                return sdl_.GameControllerOpen(i);
            }
        }
        return nullptr;
    }

    // Written by the set-up thread before `ready_` turns true, read only
    // after.
    Sdl sdl_;
    std::atomic<bool> ready_ = false;
    std::mutex mutex_;
    std::condition_variable set_up_done_;
    bool set_up_ = false;
    SDL_GameController* controller_ = nullptr;
};

// SDL is loaded and set up from the first use on and kept for the program's
// run; polls come from the UI thread only, pad look-ups from workers.
SdlControllers& sdl_controllers() {
    static SdlControllers controllers;
    return controllers;
}

// SDL marks the driver that reads a device in its GUID: byte 14 is 'h' for
// HIDAPI (and 0 for the Linux event device).
bool read_through_hidapi(const SDL_JoystickGUID& guid) { return guid.data[14] == 'h'; }

// The GUID SDL's Linux driver gives the same pad: no driver mark and no
// checksum of the name, which differs between the drivers.
SDL_JoystickGUID event_device_guid(SDL_JoystickGUID guid) {
    guid.data[2] = guid.data[3] = 0;
    guid.data[14] = guid.data[15] = 0;
    return guid;
}

// SDL's set-up scans the devices once; it takes well under a second.
constexpr std::chrono::seconds SET_UP_LIMIT(5);

std::string taken(const Sdl& sdl, char* sdl_text) {
    std::string text = sdl_text != nullptr ? sdl_text : "";
    sdl.free(sdl_text);
    return text;
}

}  // namespace

ControllerPollResult poll_result_from_state(const GamepadState& s) {
    ControllerPollResult result{};
    size_t i = 0;
    for (const auto& [input, bit] : _BTN_MASK) {
        result[i++] = {input, (s.buttons & bit) != 0};
    }
    result[i++] = {"btn_lt", s.left_trigger > TRIGGER_THRESHOLD};
    result[i++] = {"btn_rt", s.right_trigger > TRIGGER_THRESHOLD};
    struct Stick {
        std::string_view up, down, left, right;
        int x, y;
    };
    for (const Stick& stick : {Stick{"ls_up", "ls_down", "ls_left", "ls_right", s.left_x, s.left_y},
                               Stick{"rs_up", "rs_down", "rs_left", "rs_right", s.right_x, s.right_y}}) {
        result[i++] = {stick.up, stick.y > AXIS_DEADZONE};
        result[i++] = {stick.down, stick.y < -AXIS_DEADZONE};
        result[i++] = {stick.left, stick.x < -AXIS_DEADZONE};
        result[i++] = {stick.right, stick.x > AXIS_DEADZONE};
    }
    return result;
}

std::optional<ControllerPollResult> read_xinput() {
    const std::optional<GamepadState> state = sdl_controllers().state();
    if (!state) {
        return std::nullopt;
    }
    return poll_result_from_state(*state);
}

std::optional<ConnectedPad> connected_pad(DosboxFlavor flavor) {
    const Sdl* sdl = sdl_controllers().wait_until_ready(SET_UP_LIMIT);
    if (sdl == nullptr) {
        return std::nullopt;
    }
    // Notices pads plugged in or out since the last poll.
    sdl->JoystickUpdate();
    sdl->LockJoysticks();
    std::optional<ConnectedPad> pad;
    for (int i = 0; i < sdl->NumJoysticks() && !pad; ++i) {
        if (!sdl->IsGameController(i)) {
            continue;
        }
        SDL_JoystickGUID guid = sdl->JoystickGetDeviceGUID(i);
        std::string mapping;
        if (flavor == DosboxFlavor::Classic && read_through_hidapi(guid)) {
            guid = event_device_guid(guid);
            mapping = taken(*sdl, sdl->GameControllerMappingForGUID(guid));
        } else {
            mapping = taken(*sdl, sdl->GameControllerMappingForDeviceIndex(i));
        }
        char guid_text[33];
        sdl->JoystickGetGUIDString(guid, guid_text, sizeof guid_text);
        const char* name = sdl->JoystickNameForIndex(i);
        pad = ConnectedPad{name != nullptr ? name : "", guid_text, std::move(mapping)};
    }
    sdl->UnlockJoysticks();
    return pad;
}

PadBindings pad_bindings_of(const std::optional<ConnectedPad>& pad) {
    return pad ? pad_bindings_from_mapping(pad->mapping) : xbox_pad_bindings();
}

PadBindings connected_pad_bindings(DosboxFlavor flavor) { return pad_bindings_of(connected_pad(flavor)); }

std::optional<int> attach_virtual_pad(std::string_view mapping) {
    const size_t guid_end = mapping.find(',');
    const size_t name_end = mapping.find(',', guid_end == std::string_view::npos ? guid_end : guid_end + 1);
    if (name_end == std::string_view::npos) {
        return std::nullopt;
    }
    const Sdl* sdl = sdl_controllers().wait_until_ready(SET_UP_LIMIT);
    if (sdl == nullptr) {
        return std::nullopt;
    }
    const std::string name(mapping.substr(guid_end + 1, name_end - guid_end - 1));
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 10;
    desc.nbuttons = 32;
    desc.nhats = 2;
    desc.name = name.c_str();
    // Without a vendor and product id SDL makes the pad's GUID from its name
    // and never finds a mapping added for it.
    desc.vendor_id = 0x7461;
    desc.product_id = 0x7672;
    const int index = sdl->JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        return std::nullopt;
    }
    char guid[33];
    sdl->JoystickGetGUIDString(sdl->JoystickGetDeviceGUID(index), guid, sizeof guid);
    // SDL adds its own fields at the end of a mapping: it must end in a comma.
    std::string own_mapping = guid + std::string(mapping.substr(guid_end));
    if (!own_mapping.ends_with(',')) {
        own_mapping += ',';
    }
    if (sdl->GameControllerAddMapping(own_mapping.c_str()) < 0) {
        sdl->JoystickDetachVirtual(index);
        return std::nullopt;
    }
    return index;
}

}  // namespace tavrin

#pragma once

#include <functional>
#include <stop_token>

#include "common/descriptor.h"

namespace tavrin {

// A descriptor that becomes readable once a stop is requested, for poll().
// The descriptor outlives the stop's callback: a stop requested while this
// goes never writes into a descriptor the system has handed out again.
class StopWake {
public:
    explicit StopWake(const std::stop_token& stop);
    StopWake(const StopWake&) = delete;
    StopWake& operator=(const StopWake&) = delete;

    // -1 when no stop can be requested.
    int fd() const { return fd_.get(); }

private:
    Descriptor fd_;  // goes after the callback, which waits for a stop under way
    std::stop_callback<std::function<void()>> callback_;
};

}  // namespace tavrin

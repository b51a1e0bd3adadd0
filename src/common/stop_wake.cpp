/*
 * Turns a stop request into an eventfd that poll() sees as readable.
 */
#include "common/stop_wake.h"

#include <sys/eventfd.h>

#include <cstdint>

namespace tavrin {

// If the stop was already requested, the callback runs inside this constructor, so fd_ has to be
// set first.
StopWake::StopWake(const std::stop_token& stop)
    : fd_(stop.stop_possible() ? ::eventfd(0, EFD_CLOEXEC) : -1), callback_(stop, [fd = fd_.get()] {
          if (fd >= 0) {
              const uint64_t one = 1;
              [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
          }
      }) {}

}  // namespace tavrin

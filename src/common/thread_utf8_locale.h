#pragma once

#include <clocale>
#include <locale.h>

namespace tavrin {

// Puts a UTF-8 character type locale on the calling thread for the life of
// the object. libarchive hands member names over in the locale's character
// set; under this one they come and go as UTF-8 whatever locale the
// program runs in, without touching other threads.
class ThreadUtf8Locale {
public:
    ThreadUtf8Locale() : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
        if (utf8_ != nullptr) {
            previous_ = ::uselocale(utf8_);
        }
    }
    ~ThreadUtf8Locale() {
        if (utf8_ != nullptr) {
            ::uselocale(previous_);
            ::freelocale(utf8_);
        }
    }
    ThreadUtf8Locale(const ThreadUtf8Locale&) = delete;
    ThreadUtf8Locale& operator=(const ThreadUtf8Locale&) = delete;

private:
    locale_t utf8_;
    locale_t previous_ = nullptr;
};

}  // namespace tavrin

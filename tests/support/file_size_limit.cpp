/*
 * Lowers the soft file size limit of the whole process; the hard limit stays, so the destructor
 * may raise it again.
 */
#include "support/file_size_limit.h"

#include <csignal>

namespace tavrin::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
}

}  // namespace tavrin::test

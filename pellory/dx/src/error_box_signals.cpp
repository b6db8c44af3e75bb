// SPDX-License-Identifier: GPL-3.0-or-later
#include "error_box_signals.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstddef>
#include <iterator>
#include <mutex>

namespace dx {

namespace {

volatile sig_atomic_t BoxShowing = 0;
pid_t BoxParent = 0;

// Runs in the child of every fork; only the box's child is marked.
void AfterForkInChild() {
    if (BoxShowing != 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != BoxParent) {
            _exit(1); // the game ended before the mark was made
        }
    }
}

} // namespace

TErrorBoxScope::TErrorBoxScope() {
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, AfterForkInChild); });
    BoxParent = getpid();
    BoxShowing = 1;
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (std::size_t i = 0; i < std::size(Signals); ++i) {
        // A signal the program was started ignoring (nohup, a background
        // job of a shell) stays ignored.
        saved_[i] = sigaction(Signals[i], nullptr, &old_[i]) == 0 &&
                    old_[i].sa_handler != SIG_IGN && sigaction(Signals[i], &dfl, nullptr) == 0;
    }
}

TErrorBoxScope::~TErrorBoxScope() {
    for (std::size_t i = 0; i < std::size(Signals); ++i) {
        if (saved_[i]) {
            sigaction(Signals[i], &old_[i], nullptr);
        }
    }
    BoxShowing = 0;
}

} // namespace dx

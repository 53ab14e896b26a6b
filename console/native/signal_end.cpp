// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/native/signal_end.hpp"

#include <signal.h>

#include <cstdlib>

namespace noughts {

void EndBySignal(int signalNumber) {
    signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);
    // A signal whose default action does not end the process: the status a shell would show.
    std::_Exit(128 + signalNumber);
}

}  // namespace noughts

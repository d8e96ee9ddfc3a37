// Runs a test program's tests inside the runtime: on the GUI thread, in the window's creation
// event, with the message loop running around them. A test program's template names
// run_tests_in_window as its creation event, and its main returns run_in_window(...). One that
// sets something up around the tests names its own event, which puts RUN_ALL_TESTS's result in
// g_result and posts the quit.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "runtime/runtime.h"

namespace in_window {

// RUN_ALL_TESTS's result, 1 until the tests have run.
inline int g_result = 1;

inline void run_tests_in_window() {
    g_result = RUN_ALL_TESTS();
    PostQuitMessage(0);
}

// Dispatches messages as a walk does (process_events) until done() or the time is up; done()'s
// last answer. It asks both after each call, which comes back however busy the queue is (under
// qemu a paint can take most of a timer's period), and waits for messages between calls.
template <class Done>
bool pump_until(Done done, DWORD ms) {
    const DWORD began = GetTickCount();
    while (!done()) {
        if (GetTickCount() - began >= ms) return done();
        rt::process_events();
        if (done()) break;
        MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return true;
}

// Dispatches messages for the given time, as the message loop would.
inline void pump_for(DWORD ms) {
    pump_until([] { return false; }, ms);
}

inline int run_in_window(int argc, char** argv, const rt::WindowTemplate& window) {
    ::testing::InitGoogleTest(&argc, argv);
    rt::initialise(window);
    rt::run();
    return g_result;
}

}  // namespace in_window

// One copy of the trainer at a time: the claim each start makes and the hand-over to a running one.
#include <windows.h>

#include <utility>

#include "runtime/handles.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

// Local: per user session, the reach of the hotkeys that two copies would fight over. Under Wine
// the name lives in the prefix's wineserver, as the hotkeys do.
constexpr wchar_t kClaimName[] = L"Local\\Kestad.VcTrainer.OneCopy";
// A copy that is still starting shows its window within this time, one that is closing ends.
constexpr DWORD kHandOverMs = 5000;
constexpr DWORD kPollMs = 50;

// Held for the life of the process; its end (a crash included) releases it.
detail::UniqueHandle& claim() {
    return detail::state().instance_claim;
}

void bring_to_front(HWND window) {
    // Posted, not sent: a running copy that is busy must not hold this start up.
    if (IsIconic(window)) ShowWindowAsync(window, SW_RESTORE);
    // Allowed because the player has just started this process; the running copy itself could
    // not take the foreground from whatever the player is using.
    SetForegroundWindow(window);
}

}  // namespace

Claim claim_single_instance() {
    HANDLE h = CreateMutexW(nullptr, TRUE, kClaimName);
    bool taken = h && GetLastError() == ERROR_ALREADY_EXISTS;
    if (!h && GetLastError() == ERROR_ACCESS_DENIED) {
        // A copy running as administrator holds it: this start may only wait on it.
        h = OpenMutexW(SYNCHRONIZE, FALSE, kClaimName);
        taken = true;
    }
    // The first copy; or no claim object could be made, and then starting beats refusing to.
    if (!taken) {
        claim().reset(h);
        return Claim::Only;
    }
    detail::UniqueHandle other(h);
    const DWORD start = GetTickCount();
    do {
        if (HWND window = FindWindowW(detail::kMainClass, nullptr)) {
            bring_to_front(window);
            return Claim::Activated;
        }
        // The holder is gone (closed or crashed) once the claim can be owned here.
        const DWORD waited = other ? WaitForSingleObject(other.get(), kPollMs) : WAIT_TIMEOUT;
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            claim() = std::move(other);
            return Claim::Only;
        }
        if (!other) Sleep(kPollMs);
    } while (GetTickCount() - start < kHandOverMs);
    return Claim::Busy;
}

}  // namespace rt

// POSIX handlers for the interrupting signals. A hold is a count the handler reads, not a change of
// the signal mask: a class file written costs no system call for it. The console program runs on
// one thread, so the handler always interrupts the thread that holds, between two of its steps.
#include "platform/interrupt_signals.h"

#include <signal.h>

#include <atomic>
#include <csignal>

namespace {

constexpr int INTERRUPT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void (*interruptCleanup)();
volatile sig_atomic_t interruptsInstalled;
// Scopes of HeldInterrupts open, and the signal that came meanwhile (0 for none).
volatile sig_atomic_t holdDepth;
volatile sig_atomic_t heldSignal;

sigset_t interruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : INTERRUPT_SIGNALS) sigaddset(&set, signalNumber);
  return set;
}

// Runs the cleanup and leaves the signal to its default action, which ends the process as soon as
// the signal is no longer blocked: as the handler returns, or as the caller unblocks it.
void cleanUpAndRaise(int signalNumber) {
  if (interruptCleanup != nullptr) interruptCleanup();
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigaction(signalNumber, &fallback, nullptr);
  raise(signalNumber);
}

void onInterrupt(int signalNumber) {
  if (holdDepth > 0) {
    // Of two held signals the lower one is delivered first, as a blocked mask would have done.
    if (heldSignal == 0 || signalNumber < heldSignal) heldSignal = signalNumber;
    return;
  }
  cleanUpAndRaise(signalNumber);
}

// A signal that came during a hold, taken as it ends: the others stay blocked while the cleanup runs.
void deliverHeldSignal() {
  sigset_t set = interruptSet();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &set, &previous);
  cleanUpAndRaise(heldSignal);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void installInterruptHandlers(void (*cleanup)()) {
  interruptCleanup = cleanup;
  struct sigaction action{};
  action.sa_handler = onInterrupt;
  // One handler at a time: the other two wait until the first has returned.
  action.sa_mask = interruptSet();
  for (int signalNumber : INTERRUPT_SIGNALS) {
    struct sigaction previous{};
    if (sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    sigaction(signalNumber, &action, nullptr);
  }
  interruptsInstalled = 1;
}

HeldInterrupts::HeldInterrupts() : held_(interruptsInstalled != 0) {
  if (!held_) return;
  holdDepth = holdDepth + 1;
  // The count is up before any step of the scope, as the handler sees it.
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

HeldInterrupts::~HeldInterrupts() {
  if (!held_) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  holdDepth = holdDepth - 1;
  if (holdDepth == 0 && heldSignal != 0) deliverHeldSignal();
}

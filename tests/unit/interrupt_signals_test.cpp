// The interrupt handlers of the console program: a signal that comes while a scope holds them runs
// the cleanup only as the outermost scope ends, once, and then ends the process by the signal.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/interrupt_signals.h"
#include "test_support.h"

namespace {

void say(const char* text) {
  ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
  (void)written;
}

void cleanup() {
  say("cleanup\n");
}

struct HeldCase {
  std::vector<int> raised;  // inside the inner of two nested scopes
  int endingSignal;
};

// The signals raised inside the holds, then the steps the process still takes.
void raiseWhileHeld(const HeldCase& c) {
  installInterruptHandlers(cleanup);
  {
    HeldInterrupts outer;
    {
      HeldInterrupts inner;
      for (int signalNumber : c.raised) raise(signalNumber);
      say("inner ended\n");
    }
    say("outer ending\n");
  }
  say("not reached\n");
  _exit(0);
}

class HeldInterruptsTest : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldInterruptsTest, CleanUpOnceAsTheOutermostHoldEndsAndEndByTheSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(raiseWhileHeld(GetParam()), testing::KilledBySignal(GetParam().endingSignal),
              "inner ended\nouter ending\ncleanup\n$");
}

// Of two held signals the lower one ends the process, as a blocked signal mask would have had it.
INSTANTIATE_TEST_SUITE_P(Signals, HeldInterruptsTest,
                         testing::Values(HeldCase{{SIGINT}, SIGINT}, HeldCase{{SIGTERM}, SIGTERM},
                                         HeldCase{{SIGTERM, SIGHUP}, SIGHUP}, HeldCase{{SIGINT, SIGINT}, SIGINT}));

TEST(InterruptHandlersTest, CleanUpAtOnceWhenNothingHolds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        installInterruptHandlers(cleanup);
        raise(SIGTERM);
        say("not reached\n");
        _exit(0);
      },
      testing::KilledBySignal(SIGTERM), "^cleanup\n$");
}

}  // namespace

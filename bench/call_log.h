// Every host call of zel_map.h made on this thread while a CallLog is open,
// as one line each: the call's name, its arguments (strings by content,
// records by address, out parameters by whether one was given) and its
// result; and as a record of its arguments, strings by address too, and its
// result, for the direct floors' recording.  Linking call_log.cpp into an
// executable puts a definition of each call in front of the host's, which
// records and then hands the call on; so only the programs that record and
// check the direct floors link it, never a timed benchmark.
#ifndef OCBGP_BENCH_CALL_LOG_H
#define OCBGP_BENCH_CALL_LOG_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct CallArg {
    enum Kind : uint8_t { text, address, given, number };
    Kind kind;
    const void *p = nullptr; // text, address
    uint64_t n = 0;          // given: 0 or 1, number
    std::string content;     // text, as it was at the call
};

struct Call {
    std::string name;
    std::vector<CallArg> args;
    std::optional<CallArg> result; // none for a call without one
};

class CallLog {
  public:
    // `open_gates`: zel_debug_should_log answers 1, without asking the host,
    // so that every log point writes its line.
    explicit CallLog(bool open_gates = false);
    ~CallLog();
    CallLog(const CallLog &) = delete;
    CallLog &operator=(const CallLog &) = delete;

    const std::vector<std::string> &lines() const { return lines_; }
    const std::vector<Call> &calls() const { return calls_; }

  private:
    std::vector<std::string> lines_;
    std::vector<Call> calls_;
    CallLog *outer_;
    bool open_gates_;
};

} // namespace bench

#endif

// Every host call of zel_map.h made on this thread while a CallLog is open,
// as one line each: the call's name, its arguments (strings by content,
// records by address, out parameters by whether one was given) and its
// result; and as a record of its arguments alone, strings by address too,
// for the direct floors' recording.  Linking call_log.cpp into an executable puts a definition of each
// call in front of the host's, which records and then hands the call on; so
// only the floor check links it, never a timed benchmark.
#ifndef OCBGP_BENCH_CALL_LOG_H
#define OCBGP_BENCH_CALL_LOG_H

#include <cstdint>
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
};

class CallLog {
  public:
    CallLog();
    ~CallLog();
    CallLog(const CallLog &) = delete;
    CallLog &operator=(const CallLog &) = delete;

    const std::vector<std::string> &lines() const { return lines_; }
    const std::vector<Call> &calls() const { return calls_; }

  private:
    std::vector<std::string> lines_;
    std::vector<Call> calls_;
    CallLog *outer_;
};

} // namespace bench

#endif

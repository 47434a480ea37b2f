// Every host call of zel_map.h made on this thread while a CallLog is open,
// as one line each: the call's name, its arguments (strings by content,
// records by address, out parameters by whether one was given) and its
// result.  Linking call_log.cpp into an executable puts a definition of each
// call in front of the host's, which records and then hands the call on; so
// only the floor check links it, never a timed benchmark.
#ifndef OCBGP_BENCH_CALL_LOG_H
#define OCBGP_BENCH_CALL_LOG_H

#include <string>
#include <vector>

namespace bench {

class CallLog {
  public:
    CallLog();
    ~CallLog();
    CallLog(const CallLog &) = delete;
    CallLog &operator=(const CallLog &) = delete;

    const std::vector<std::string> &lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
    CallLog *outer_;
};

} // namespace bench

#endif

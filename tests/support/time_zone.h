// The process's time zone for one scope: libyang reads and writes dates in
// it.  POSIX zone rules ("UTC0", "NPT-5:45") need no time zone database.
#ifndef OCBGP_TEST_TIME_ZONE_H
#define OCBGP_TEST_TIME_ZONE_H

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char *tz) {
        if (const char *was = std::getenv("TZ"))
            was_ = was;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (was_)
            setenv("TZ", was_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

  private:
    std::optional<std::string> was_;
};

#endif // OCBGP_TEST_TIME_ZONE_H

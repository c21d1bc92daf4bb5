#pragma once
// The log lines of the server's limits, at most one per kind of limit and interval: a stranger who
// trips a limit a thousand times a second does not fill the log. The first event of a kind is
// printed; later ones within the interval are counted and reported with the next line printed.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vd {

class LimitLog {
public:
    static constexpr double INTERVAL = 10.0;  // seconds

    // `clock`: seconds on a clock that never goes back.
    explicit LimitLog(std::function<double()> clock, double interval = INTERVAL)
        : clock_(std::move(clock)), interval_(interval) {}

    // Prints `line` unless a line of that kind was printed less than an interval ago.
    void note(std::string_view kind, const std::string& line);

private:
    struct Kind {
        double printed_at = 0;
        bool printed = false;
        std::size_t held = 0;  // events since, not printed
    };
    std::function<double()> clock_;
    double interval_;
    std::map<std::string, Kind, std::less<>> kinds_;
};

}  // namespace vd

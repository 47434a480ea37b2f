// What a test reads back from the recording host, in the forms the tables
// of expected calls and log texts are written in.
#ifndef OCBGP_TEST_RECORDS_H
#define OCBGP_TEST_RECORDS_H

#include <string>
#include <vector>

#include "zel_host.h"

namespace ocbgp_test {

// The texts of the filtered log, without their "TRC: ZEL: ctx=%p," head.
inline std::vector<std::string> log_texts(const zel::Host &host) {
    std::vector<std::string> texts;
    for (const auto &l : host.logs())
        texts.push_back(l.text.substr(l.text.find(',') + 1));
    return texts;
}

// The texts of one function's trace lines ("#N: TRC: <name>:<line> ctx=...,<text>"),
// by its trace name; the context must have trace_on set.
inline std::vector<std::string> trace_texts_of(const zel::Host &host, const std::string &trace_name) {
    std::vector<std::string> texts;
    for (const auto &t : host.trace()) {
        const std::size_t name = t.line.find(": ", t.line.find(": ") + 1) + 2;
        if (t.line.compare(name, trace_name.size() + 1, trace_name + ":") == 0)
            texts.push_back(t.line.substr(t.line.find(',', name) + 1));
    }
    return texts;
}

// The recorded add calls, in call order.
inline std::vector<std::string> adds_of(const zel::Host &host) {
    std::vector<std::string> adds;
    for (const auto &c : host.calls())
        if (c.starts_with("add "))
            adds.push_back(c);
    return adds;
}

// The recorded calls that start with one of the prefixes, in call order.
inline std::vector<std::string> calls_of(const zel::Host &host, const std::vector<std::string> &prefixes) {
    std::vector<std::string> out;
    for (const auto &c : host.calls())
        for (const auto &p : prefixes)
            if (c.starts_with(p)) {
                out.push_back(c);
                break;
            }
    return out;
}

} // namespace ocbgp_test

#endif

// A counting transport around the build's real one: records the function of
// every request an operation sends, so a test can say what went out (and
// that nothing did).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/transport.h"

namespace libtest {

struct Counter {
    std::vector<uint8_t> functions;  // function byte of every request, in order
    int opens = 0;
    const QvsLib2Transport* real = nullptr;

    size_t Count(uint8_t function) const {
        size_t n = 0;
        for (uint8_t f : functions) n += (f == function);
        return n;
    }
};

inline Counter g_counter;

inline QvsLib2Status CountIssue(const TransportAdapter& a, QvsLib2Request& r) {
    g_counter.functions.push_back(static_cast<const uint8_t*>(r.requestFrame)[3]);
    return g_counter.real->issueRequest(a, r);
}
inline QvsLib2Status CountMap(const TransportAdapter& a, uint32_t* b, uint32_t* t, uint16_t* h) {
    return g_counter.real->mapHandle(a, b, t, h);
}
inline const QvsLib2Transport kCountingTransport = {CountIssue, CountMap};

}  // namespace libtest

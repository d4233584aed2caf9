// SPDX-License-Identifier: MIT
// qmsop_npm: the entry of the npm package's WebAssembly module, one run of
// qmsop::Run per call, its whole output returned at once.
//
//   const reply = Module._qmsop_npm_run(text, format, input, flags, timeLimit);
//   // reply: status, output length, messages length (three little-endian
//   // uint32), then the output's bytes and the messages' bytes
//   Module._free(reply);
//
// Memory: the input, the output and the messages, each held whole (the
// package's minimize() returns them as strings).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "run/options.h"
#include "run/run.h"

namespace {

// The bits of `flags`, as web/npm/index.js sets them.
enum Flag : std::uint32_t {
    kExact = 1U << 0,
    kResultOnly = 1U << 1,
    kAll = 1U << 2,
    kStrict = 1U << 3,
    kPos = 1U << 4,
    kPerOutput = 1U << 5,
};

void PutWord(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

}  // namespace

extern "C" {

// Runs `text` with the options given as codes: format 0 text, 1 JSON, 2 PLA,
// 3 Verilog; input 0 function line, 1 PLA, 2 expression, 3 truth table,
// 4 by content; `flags` as above. Returns a buffer from malloc (nullptr when
// memory runs out) that the caller frees.
unsigned char* qmsop_npm_run(const char* text, int format, int input, std::uint32_t flags,
                             double timeLimit)
{
    qmsop::RunOptions options;
    options.format = static_cast<qmsop::OutputFormat>(format);
    options.input = static_cast<qmsop::InputFormat>(input);
    options.cover = (flags & kExact) != 0 ? qmsop::CoverMode::kExact : qmsop::CoverMode::kGreedy;
    options.resultOnly = (flags & kResultOnly) != 0;
    options.all = (flags & kAll) != 0;
    options.strict = (flags & kStrict) != 0;
    options.pos = (flags & kPos) != 0;
    options.perOutput = (flags & kPerOutput) != 0;
    options.timeLimitSeconds = timeLimit;
    std::ostringstream messages;
    options.messages = &messages;
    std::istringstream in{std::string(text)};
    std::ostringstream out;
    const qmsop::RunStatus status = qmsop::Run(in, out, options);
    const std::string output = out.str();
    const std::string said = messages.str();
    constexpr std::size_t kHead = 12;
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): JavaScript frees it with _free
    auto* reply = static_cast<unsigned char*>(std::malloc(kHead + output.size() + said.size()));
    if (reply == nullptr) {
        return nullptr;
    }
    PutWord(reply, static_cast<std::uint32_t>(status));
    PutWord(reply + 4, static_cast<std::uint32_t>(output.size()));
    PutWord(reply + 8, static_cast<std::uint32_t>(said.size()));
    std::memcpy(reply + kHead, output.data(), output.size());
    std::memcpy(reply + kHead + output.size(), said.data(), said.size());
    return reply;
}

}  // extern "C"

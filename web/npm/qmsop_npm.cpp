// SPDX-License-Identifier: MIT
// qmsop_npm: the entry of the npm package's WebAssembly module (the package's
// index.js and, through the package, the web page's workers), one run of
// qmsop::Run per call.
//
//   Module.onOutput = (bytes) => parts.push(bytes.slice());
//   const reply = Module._qmsop_npm_run(text, format, input, flags, timeLimit, traceLimit, check);
//   // reply: status and messages length (two little-endian uint32), then
//   // the messages' bytes
//   Module._free(reply);
//
// The output reaches JavaScript in chunks of at most 1 MiB through
// Module.onOutput(bytes), a view of the module's memory that the caller
// copies before the next chunk, so a long report never has to be held whole
// here. Memory: the input, the run's own working memory, one chunk and the
// messages.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "run/options.h"
#include "run/run.h"

// Hands bytes [data, data + size) of the module's memory to Module.onOutput.
// NOLINTNEXTLINE: the macro defines a JavaScript function
EM_JS(void, qmsop_npm_output, (const char* data, std::size_t size),
      { Module.onOutput(HEAPU8.subarray(data, data + size)); });

namespace {

// The bits of `flags`, as web/npm/index.js sets them.
enum Flag : std::uint32_t {
    kExact = 1U << 0,
    kResultOnly = 1U << 1,
    kAll = 1U << 2,
    kStrict = 1U << 3,
    kPos = 1U << 4,
    kPerOutput = 1U << 5,
    kKmap = 1U << 6,
    kPetrick = 1U << 7,
    kExplain = 1U << 8,
};

// A stream buffer that passes its bytes on in chunks, on each flush and
// whenever a chunk is full.
class ChunkOutput final : public std::streambuf {
public:
    ChunkOutput() : buffer_(kChunkSize) { Reset(); }

protected:
    int_type overflow(int_type ch) override
    {
        Emit();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    int sync() override
    {
        Emit();
        return 0;
    }

private:
    static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

    void Reset() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

    void Emit()
    {
        const auto size = static_cast<std::size_t>(pptr() - pbase());
        if (size > 0) {
            qmsop_npm_output(pbase(), size);
        }
        Reset();
    }

    std::vector<char> buffer_;
};

void PutWord(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// The run's options from the codes of qmsop_npm_run.
qmsop::RunOptions OptionsFromCodes(int format, int input, std::uint32_t flags, double timeLimit,
                                   double traceLimit, const char* check)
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
    options.kmap = (flags & kKmap) != 0;
    options.petrick = (flags & kPetrick) != 0;
    options.explain = (flags & kExplain) != 0;
    options.timeLimitSeconds = timeLimit;
    options.traceLimit = traceLimit > 0 ? static_cast<std::uint64_t>(traceLimit) : 0;
    if (check != nullptr) {
        options.check = std::string(check);
    }
    return options;
}

}  // namespace

extern "C" {

// Runs `text` with the options given as codes: format 0 text, 1 JSON, 2 PLA,
// 3 Verilog, 4 LaTeX, 5 Markdown; input 0 function line, 1 PLA,
// 2 expression, 3 truth table, 4 by content; `flags` as above; `traceLimit`
// caps the JSON trace's lists (0: none); `check` is the answer to grade, or
// null. The output goes to Module.onOutput; returns a buffer from malloc
// (nullptr when memory runs out) with the status and the messages, which the
// caller frees.
EMSCRIPTEN_KEEPALIVE unsigned char* qmsop_npm_run(const char* text, int format, int input,
                                                  std::uint32_t flags, double timeLimit,
                                                  double traceLimit, const char* check)
{
    qmsop::RunOptions options =
        OptionsFromCodes(format, input, flags, timeLimit, traceLimit, check);
    std::ostringstream messages;
    options.messages = &messages;
    std::istringstream in{std::string(text)};
    ChunkOutput buffer;
    std::ostream out(&buffer);
    const qmsop::RunStatus status = qmsop::Run(in, out, options);
    out.flush();
    const std::string said = messages.str();
    constexpr std::size_t kHead = 8;
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): JavaScript frees it with _free
    auto* reply = static_cast<unsigned char*>(std::malloc(kHead + said.size()));
    if (reply == nullptr) {
        return nullptr;
    }
    PutWord(reply, static_cast<std::uint32_t>(status));
    PutWord(reply + 4, static_cast<std::uint32_t>(said.size()));
    std::memcpy(reply + kHead, said.data(), said.size());
    return reply;
}

}  // extern "C"

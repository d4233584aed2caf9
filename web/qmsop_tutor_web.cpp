// SPDX-License-Identifier: MIT
// qmsop_lesson: the teaching sections for the page (tutor-worker.js), one
// library run per call with --kmap, --petrick, --explain or --check.
//
//   const status = Module._qmsop_lesson(line, 1 /* JSON */, 0, 10, 1, 0, 0, 0);
//   // the JSON trace with its "kmap" member arrives through Module.onOutput
//
// The run is qmsop::Run with -r (text) and the chosen sections; its output
// is small (the sections of one function), so it is handed over in one
// piece through qmsop_emit (qmsop_web.cpp). The status is the run's, as
// qmsop_run gives it, with 4 for a failed check and 5 for an unreadable one.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <sstream>
#include <string>

#include "run/run.h"

// Defined by EM_JS in qmsop_web.cpp: hands bytes to Module.onOutput.
extern "C" void qmsop_emit(const char* data, std::size_t size);

// `format` is 0 for text, 1 for JSON; `cover` 0 greedy, 1 exact; the flags
// are 0 or 1; `check` is the answer to grade, or null for none.
extern "C" EMSCRIPTEN_KEEPALIVE int qmsop_lesson(const char* input, int format, int cover,
                                                 double timeLimitSeconds, int kmap, int petrick,
                                                 int explain, const char* check)
{
    std::istringstream in{std::string(input)};
    std::ostringstream out;
    qmsop::RunOptions options;
    options.format = format == 1 ? qmsop::OutputFormat::kJson : qmsop::OutputFormat::kText;
    options.resultOnly = options.format == qmsop::OutputFormat::kText;
    options.cover = cover == 1 ? qmsop::CoverMode::kExact : qmsop::CoverMode::kGreedy;
    options.timeLimitSeconds = timeLimitSeconds;
    options.kmap = kmap != 0;
    options.petrick = petrick != 0 && options.format == qmsop::OutputFormat::kText;
    options.explain = explain != 0 && options.format == qmsop::OutputFormat::kText;
    if (check != nullptr && options.format == qmsop::OutputFormat::kText) {
        options.check = std::string(check);
    }
    std::ostringstream messages;
    options.messages = &messages;
    const qmsop::RunStatus status = qmsop::Run(in, out, options);
    std::string text = std::move(out).str();
    text += messages.str();  // a refusal or an unreadable answer, at the end
    qmsop_emit(text.data(), text.size());
    return static_cast<int>(status);
}

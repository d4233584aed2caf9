// SPDX-License-Identifier: MIT
#include "io/lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <istream>
#include <streambuf>

namespace qmsop {

namespace {

// Appends `count` bytes to `text`, growing its room in powers of two, so
// that the longest line costs the bound, and at most the bound while it is
// copied.
void Append(std::string& text, const char* bytes, std::size_t count)
{
    if (text.size() + count > text.capacity()) {
        text.reserve(std::bit_ceil(std::max(2 * text.capacity(), text.size() + count)));
    }
    text.append(bytes, count);
}

}  // namespace

LineReader::Status LineReader::Next(Line& line)
{
    line.text.clear();
    line.ended = false;
    line.comment = false;
    std::streambuf* buf = in.rdbuf();
    if (done || buf == nullptr) {
        return Status::kEnd;
    }
    ++lineNumber;
    try {
        return Read(*buf, line);
    } catch (const std::ios_base::failure& failure) {
        in.setstate(std::ios::badbit);
        done = true;
        readError = failure.code().message();
        if (readError.empty()) {
            readError = "read error";
        }
        return Status::kReadError;
    }
}

LineReader::Status LineReader::Read(std::streambuf& buf, Line& line)
{
    using Traits = std::char_traits<char>;
    // The bytes go to the line a chunk at a time.
    std::array<char, 256> chunk{};
    std::size_t fill = 0;
    std::uint64_t length = 0;
    // Blanks first: a '#' after them makes a comment line, whose bytes are
    // counted but not kept.
    bool keep = true;
    int c = buf.sbumpc();
    for (; c == ' ' || c == '\t' || c == '#'; c = buf.sbumpc()) {
        if (++length > kMaxLineLength) {
            done = true;
            return Status::kTooLong;
        }
        if (c == '#') {
            line.comment = true;
            line.text.clear();
            keep = false;
            fill = 0;
            c = buf.sbumpc();
            break;
        }
        if (fill == chunk.size()) {
            Append(line.text, chunk.data(), fill);
            fill = 0;
        }
        chunk[fill++] = static_cast<char>(c);
    }
    for (; c != '\n' && c != Traits::eof(); c = buf.sbumpc()) {
        if (++length > kMaxLineLength) {
            done = true;
            return Status::kTooLong;
        }
        if (fill == chunk.size()) {
            if (keep) {
                Append(line.text, chunk.data(), fill);
            }
            fill = 0;
        }
        chunk[fill++] = static_cast<char>(c);
    }
    if (keep) {
        Append(line.text, chunk.data(), fill);
    }
    if (c == '\n') {
        line.ended = true;
        return Status::kLine;
    }
    in.setstate(std::ios::eofbit);
    done = true;
    if (length == 0) {
        --lineNumber;
        return Status::kEnd;
    }
    return Status::kLine;
}

}  // namespace qmsop

// SPDX-License-Identifier: MIT
// LineReader against a plain split of the text at its newlines: the same
// lines, ends and comment marks, on short and long lines (longer than the
// reader's chunk), with the line numbers and the end of the input.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/lines.h"

namespace {

struct Expected {
    std::string text;
    bool ended;
    bool comment;
};

// The lines of `text` as the reader should give them.
std::vector<Expected> Split(const std::string& text)
{
    std::vector<Expected> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        const bool ended = end != std::string::npos;
        std::string line = text.substr(from, ended ? end - from : std::string::npos);
        const std::size_t first = line.find_first_not_of(" \t");
        const bool comment = first != std::string::npos && line[first] == '#';
        lines.push_back({comment ? std::string() : line, ended, comment});
        from = ended ? end + 1 : text.size();
    }
    return lines;
}

TEST(LineReader, GivesTheLinesOfAPlainSplit)
{
    std::mt19937 rng(3);
    const std::string alphabet = "ab #\t\r\n,(";
    std::vector<std::string> texts = {
        "",
        "\n",
        "\n\n",
        "a",
        "a\n",
        "  # x\nb",
        "#\n#",
        "\t#a\n",
        std::string(300, ' ') + "# x\n" + std::string(600, '\t') + "a\n",
        std::string(256, ' ') + "#",
        std::string(512, '\t')};
    for (int k = 0; k < 300; ++k) {
        std::string text;
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 1200)(rng);
        // Long runs without a newline now and then, so that lines span chunks.
        const std::size_t newlineOdds = k % 3 == 0 ? 400 : 12;
        for (std::size_t i = 0; i < length; ++i) {
            const std::size_t r = std::uniform_int_distribution<std::size_t>(0, newlineOdds)(rng);
            text += r == 0 ? '\n' : alphabet[r % (alphabet.size() - 1)];
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        std::istringstream in(text);
        qmsop::LineReader reader(in);
        qmsop::Line line;
        std::uint64_t number = 0;
        for (const Expected& expected : Split(text)) {
            ASSERT_EQ(reader.Next(line), qmsop::LineReader::Status::kLine) << text;
            EXPECT_EQ(reader.number(), ++number);
            EXPECT_EQ(line.text, expected.text);
            EXPECT_EQ(line.ended, expected.ended);
            EXPECT_EQ(line.comment, expected.comment);
        }
        EXPECT_EQ(reader.Next(line), qmsop::LineReader::Status::kEnd) << text;
        EXPECT_EQ(reader.number(), number);
        EXPECT_EQ(reader.Next(line), qmsop::LineReader::Status::kEnd);
    }
}

}  // namespace

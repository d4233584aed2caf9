// SPDX-License-Identifier: MIT
// The typeset formats, --format=latex and --format=markdown, through
// qmsop::Run: each case of the table below is compared byte for byte with
// tests/golden-typeset/NAME.tex and NAME.md (QMSOP_UPDATE_GOLDEN=1 in the
// environment rewrites them), and the escaping of names is checked on its
// own. tests/check_typeset.py compiles the .tex files with pdflatex and
// renders the Markdown with GitHub's cmark-gfm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "io/latex.h"
#include "io/markdown.h"
#include "run/run.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCases = QMSOP_TYPESET_GOLDEN_DIR;

struct Case {
    std::string name;
    std::string input;
    qmsop::RunOptions options;
    qmsop::RunStatus status = qmsop::RunStatus::kAccepted;
    bool latexOnly = false;  // an option of the LaTeX alone
};

// Names a case in the test's output (its options print as bytes otherwise).
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

qmsop::RunOptions With(void (*set)(qmsop::RunOptions&))
{
    qmsop::RunOptions options;
    set(options);
    return options;
}

std::vector<Case> Cases()
{
    const std::string readme = "f(a,b,c) = m(1,3,5,7) + d(0)\n";
    return {
        {"readme", readme, {}},
        {"readme_prime", readme,
         With([](qmsop::RunOptions& o) { o.latexComplement = qmsop::LatexComplement::kPrime; }),
         qmsop::RunStatus::kAccepted, true},
        {"exact_four_vars", "f(a,b,c,d) = m(0,1,2,5,6,7,8,9,10,14)\n",
         With([](qmsop::RunOptions& o) { o.cover = qmsop::CoverMode::kExact; })},
        {"pos_dont_cares", "f(a,b,c) = m(0,1,2,5) + d(6,7)\n",
         With([](qmsop::RunOptions& o) { o.pos = true; })},
        // Several functions: long names, a refusal, constants 0 and 1.
        {"all_lines",
         "f(x1,x2,ab,c) = m(1,3,5,7,9,13)\nf(a,b = m(1)\nf(a,b) = m()\nf(a) = m(0,1)\n",
         With([](qmsop::RunOptions& o) { o.all = true; }), qmsop::RunStatus::kRefused},
        {"all_result_only", "f(a,b) = m(1,2)\nf(a,b,c) = m(0,7) + d(1,6)\n",
         With([](qmsop::RunOptions& o) {
             o.all = true;
             o.resultOnly = true;
         })},
        // Names that are markup in both formats.
        {"pla_markup_names", ".i 2\n.o 2\n.ilb a_1 b&c\n.ob out$ y|z\n01 10\n11 11\n.e\n",
         With([](qmsop::RunOptions& o) { o.input = qmsop::InputFormat::kPla; })},
    };
}

class TypesetGolden : public ::testing::TestWithParam<Case> {};

TEST_P(TypesetGolden, EachFormatMatchesItsGoldenFile)
{
    const Case& c = GetParam();
    const bool update = std::getenv("QMSOP_UPDATE_GOLDEN") != nullptr;
    for (const auto& [format, suffix] : {std::pair{qmsop::OutputFormat::kLatex, ".tex"},
                                         std::pair{qmsop::OutputFormat::kMarkdown, ".md"}}) {
        if (c.latexOnly && format != qmsop::OutputFormat::kLatex) {
            continue;
        }
        SCOPED_TRACE(c.name + suffix);
        qmsop::RunOptions options = c.options;
        options.format = format;
        std::istringstream in(c.input);
        std::ostringstream out;
        EXPECT_EQ(qmsop::Run(in, out, options), c.status);
        const fs::path expected = kCases / (c.name + suffix);
        if (update) {
            qmsop::test::WriteFile(expected, out.str());
        } else {
            EXPECT_EQ(out.str(), qmsop::test::ReadFile(expected));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TypesetGolden, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

TEST(Typeset, NamesAreEscaped)
{
    const struct {
        std::string name;
        std::string math;
        std::string markdown;
    } cases[] = {
        {"a", "a", "a"},
        {"x12", "x_{12}", "x12"},
        {"ab", "\\mathit{ab}", "ab"},
        {"ab3", "\\mathit{ab}_{3}", "ab3"},
        {"3a", "\\mbox{3a}", "3a"},
        {"a_1", "\\mbox{a\\_1}", "a\\_1"},
        {"a\\b{c}", "\\mbox{a\\textbackslash{}b\\{c\\}}", "a\\\\b{c}"},
        {"%#$&~^", "\\mbox{\\%\\#\\$\\&\\textasciitilde{}\\textasciicircum{}}", "%\\#\\$\\&\\~^"},
        {"<|>*`", "\\mbox{\\textless{}\\textbar{}\\textgreater{}*`}", "\\<\\|\\>\\*\\`"},
        {"\xCE\xA3x", "\\mbox{?x}", "\xCE\xA3x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qmsop::LatexMathName(c.name), c.math) << c.name;
        EXPECT_EQ(qmsop::MarkdownText(c.name), c.markdown) << c.name;
    }
}

}  // namespace

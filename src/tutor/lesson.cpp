// SPDX-License-Identifier: MIT
#include "tutor/lesson.h"

#include <optional>
#include <ostream>
#include <string>

#include "io/expr.h"
#include "tutor/answer.h"
#include "tutor/explain.h"
#include "tutor/grade.h"
#include "tutor/kmap.h"
#include "tutor/petrick.h"

namespace qmsop {

namespace {

// Writes only when a message stream is set, and prefixes each line with "qmsop: ".
void Message(const RunOptions& options, const std::string& text)
{
    if (options.messages != nullptr) {
        *options.messages << "qmsop: " << text << '\n';
    }
}

// An answer that is an expression but not a sum of products (parentheses,
// xor): only its equivalence is graded, through the expression reader.
// nullopt when that reader refuses it too.
std::optional<Grade> GradeExpression(const TutorFunction& func, const std::string& answer,
                                     const ExactCoverResult& minimum)
{
    // Builds a full definition line, the function's head over its own names followed by " = " and
    // the answer, so the expression reader can parse it like any input line.
    std::string line;
    AppendFunctionHead(line, {}, func.names);
    line += " = " + answer;
    BooleanFunction read;
    std::string name;
    // A reading over other names is refused too, because its minterms would then number the
    // variables differently from `func`.
    if (!ParseExpressionLine(line, 1, read, name).accepted || read.names != func.names) {
        return std::nullopt;
    }
    std::vector<AnswerTerm> terms;
    // Each minterm of the reading becomes a full product with one literal per variable, so the
    // grade sees the same function as the expression.
    for (const std::uint32_t m : read.minterms) {
        std::vector<Literal> literals;
        for (std::uint32_t v = 0; v < func.numVars(); ++v) {
            // The first name is the most significant bit. For example, with 3 variables, minterm 5
            // (101) gives One, Zero, One, that is a b' c.
            const bool one = ((m >> (func.numVars() - 1 - v)) & 1u) != 0;
            literals.push_back(one ? Literal::kOne : Literal::kZero);
        }
        terms.push_back({Cube(std::move(literals)), false});
    }
    Grade grade = GradeAnswer(func, terms, minimum);
    // The products graded here are the minterms, not the answer's own products, so the answer is
    // never reported as minimal.
    grade.minimal = false;
    return grade;
}

RunStatus Check(std::ostream& out, const TutorFunction& func, const Solution& solution,
                const RunOptions& options, const ExactCoverResult& minimum)
{
    const std::string& answer = *options.check;
    const Answer read = ReadAnswer(answer, func.names);
    if (read.accepted) {
        const Grade grade = GradeAnswer(func, read.terms, minimum);
        WriteGrade(out, func, solution.name, answer, read.terms, grade);
        return grade.minimal ? RunStatus::kAccepted : RunStatus::kCheckFailed;
    }
    // Only an answer with what a sum of products lacks (parentheses, xor)
    // goes to the expression reader.
    const bool expression = answer.find_first_of("()^") != std::string::npos ||
                            answer.find("\u2295") != std::string::npos;
    // This is nullopt both for an answer without expression syntax and for one the expression
    // reader also refuses; either way the run falls through to "unreadable".
    if (const std::optional<Grade> grade =
            expression ? GradeExpression(func, answer, minimum) : std::nullopt) {
        std::string text = "check: " + answer + "\n  equivalent: ";
        text += grade->equivalent
                    ? "yes\n"
                    : "no, they differ at " + std::to_string(grade->difference) + "\n";
        text += "  not a sum of products: its products are not graded\n  verdict: ";
        text += grade->equivalent ? "equivalent, not a sum of products\n" : "not equivalent\n";
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Even an equivalent expression fails the check, since it is not a sum of products.
        return RunStatus::kCheckFailed;
    }
    // The column and reason come from the sum-of-products reader, not from the expression reader.
    Message(options, "--check: cannot read the answer at column " + std::to_string(read.column) +
                         ": " + read.reason);
    return RunStatus::kCheckUnreadable;
}

}  // namespace

bool WantsLesson(const RunOptions& options)
{
    return options.check.has_value() || options.petrick || options.kmap || options.explain;
}

std::string KMapJsonOf(const Solution& solution, const RunOptions& options)
{
    if (!options.kmap) {
        return {};
    }
    const std::optional<TutorFunction> func = TutorFunctionOf(solution);
    // Outside 2 to 6 variables the member stays empty, just as it does without --kmap.
    if (!func || func->numVars() < kMinKMapVars || func->numVars() > kMaxKMapVars) {
        return {};
    }
    return KMapJson(*func, BuildKMap(*func));
}

RunStatus WriteLesson(std::ostream& out, const Solution& solution, const RunOptions& options)
{
    if (!WantsLesson(options)) {
        return RunStatus::kAccepted;
    }
    const std::optional<TutorFunction> func = TutorFunctionOf(solution);
    if (!func) {
        const std::string reason =
            "the teaching sections need 1 to " + std::to_string(kMaxTutorVars) + " variables";
        out << "note: " << reason << "\n\n";
        // With --check the missing grade still counts as a failed check; the other sections alone
        // leave the run accepted.
        if (options.check) {
            Message(options, "--check: " + reason);
            return RunStatus::kCheckFailed;
        }
        return RunStatus::kAccepted;
    }
    const bool greedy = options.cover == CoverMode::kGreedy;
    std::optional<ExactCoverResult> exact;
    // The exact cover is searched at most once. It is needed by --check and --petrick, and by
    // --explain only in greedy mode, where it is passed on.
    if (options.check || options.petrick || (options.explain && greedy)) {
        exact = ExactMinimum(*func, options.timeLimitSeconds, options.stop);
    }
    if (options.explain) {
        WriteExplained(out, *func, solution.quine, greedy ? exact : std::nullopt);
        out << '\n';
    }
    if (options.kmap) {
        const std::uint32_t n = func->numVars();
        if (n >= kMinKMapVars && n <= kMaxKMapVars) {
            WriteKMap(out, *func, BuildKMap(*func));
        } else {
            out << "note: a Karnaugh map needs 2 to 6 variables\n";
        }
        out << '\n';
    }
    if (options.petrick) {
        // `exact` is always filled when --petrick is set, because of the condition above; the same
        // holds for --check below.
        WritePetrick(out, *func, Petrick(func->Problem()), *exact);
        out << '\n';
    }
    RunStatus status = RunStatus::kAccepted;
    if (options.check) {
        status = Check(out, *func, solution, options, *exact);
        // An unreadable answer wrote nothing to `out`, so no empty line follows it.
        if (status != RunStatus::kCheckUnreadable) {
            out << '\n';
        }
    }
    out.flush();
    return status;
}

}  // namespace qmsop

// SPDX-License-Identifier: MIT
// Tests of the teaching sections (src/tutor/): the Karnaugh map's loops
// cell by cell, Petrick's minimum covers against every cover of random
// cyclic charts, --check's verdicts against brute force, the answer reader
// and the exit statuses through qmsop::Run.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/function.h"
#include "io/solution.h"
#include "run/run.h"
#include "tabulation/mccluskey.h"
#include "tabulation/quine.h"
#include "tutor/answer.h"
#include "tutor/function.h"
#include "tutor/grade.h"
#include "tutor/kmap.h"
#include "tutor/petrick.h"

namespace {

using namespace qmsop;  // NOLINT(google-build-using-namespace): the tests name many units

// A random function of n variables (names a, b, c, ...): each point is a
// one, a don't-care (1 in 8) or a zero.
BooleanFunction RandomFunction(std::uint32_t n, std::mt19937& random)
{
    // pick is uniform over 0..7: values 0..2 make a one (3 in 8), 3 a don't-care (1 in 8), the
    // rest zeros.
    BooleanFunction func;
    for (std::uint32_t v = 0; v < n; ++v) {
        func.names.emplace_back(1, static_cast<char>('a' + v));
    }
    std::uniform_int_distribution<int> pick(0, 7);
    for (std::uint32_t p = 0; p < (1u << n); ++p) {
        const int k = pick(random);
        if (k < 3) {
            func.minterms.push_back(p);
        } else if (k == 3) {
            func.dontCares.push_back(p);
        }
    }
    // Guarantees at least one minterm even when every draw missed.
    if (func.minterms.empty()) {
        func.minterms.push_back(0);
    }
    return func;
}

// The teaching view of `func`, tabulated and solved greedily.
TutorFunction TutorOf(const BooleanFunction& func)
{
    // FindPrimeImplicants runs before the chart is built, because McCluskey is constructed from
    // the tabulated quine and Solve works on its primes.
    Quine quine;
    quine.func = func;
    quine.FindPrimeImplicants();
    McCluskey chart(quine);
    chart.Solve();
    const Solution solution{func, quine, chart, "f", false};
    std::optional<TutorFunction> tutor = TutorFunctionOf(solution);
    EXPECT_TRUE(tutor.has_value());
    return *tutor;
}

// For each map width and 30 random functions, cells must map to their points by KMapPoint, show
// each point's value, and cover every point once; each loop must equal its chosen cube's points.
TEST(KMap, LoopsHoldExactlyTheChosenCubesCellByCell)
{
    std::mt19937 random(19);
    for (std::uint32_t n = kMinKMapVars; n <= kMaxKMapVars; ++n) {
        for (int trial = 0; trial < 30; ++trial) {
            const TutorFunction func = TutorOf(RandomFunction(n, random));
            const KMap map = BuildKMap(func);
            ASSERT_EQ(map.cells.size(), std::size_t{1} << n);
            std::set<std::uint32_t> seen;
            const std::vector<PointValue> values = func.Points();
            for (const KMapCell& cell : map.cells) {
                EXPECT_EQ(cell.point, KMapPoint(map, cell.map, cell.row, cell.column));
                EXPECT_EQ(cell.value, values[cell.point]);
                seen.insert(cell.point);
            }
            // With 2^n cells and each point inserted once, the set size equals the cell count only
            // if no point repeats.
            EXPECT_EQ(seen.size(), map.cells.size()) << "every number once";
            // Loops correspond to chosen cubes by index, so the counts must match first.
            ASSERT_EQ(map.loops.size(), func.chosen.size());
            for (std::size_t k = 0; k < map.loops.size(); ++k) {
                const KMapLoop& loop = map.loops[k];
                std::vector<std::uint32_t> inside;
                std::set<std::uint32_t> rows;
                std::set<std::uint32_t> columns;
                std::set<std::uint32_t> maps;
                for (const KMapCell& cell : map.cells) {
                    if (func.chosen[k].Contains(cell.point)) {
                        inside.push_back(cell.point);
                        rows.insert(cell.row);
                        columns.insert(cell.column);
                        maps.insert(cell.map);
                    }
                }
                // Cells are visited in map order, so the points are sorted to compare with the
                // ascending loop.points.
                std::sort(inside.begin(), inside.end());
                EXPECT_EQ(loop.points, inside) << "n=" << n;
                // PointsOf checks the loop against the cube directly, independent of the map
                // layout; below, the product of distinct rows, columns and maps equals the loop
                // size only for a full rectangle, e.g. 2 rows by 2 columns on 1 map for 4 points.
                EXPECT_EQ(loop.points, PointsOf(func.chosen[k]));
                // A rectangle (wrapping) on every map it lies on.
                EXPECT_EQ(rows.size() * columns.size() * maps.size(), loop.points.size());
            }
        }
    }
}

// Only positions matter, so a function with the single minterm 0 suffices; wrapping with % checks
// the edge cells against the opposite side of the same map.
TEST(KMap, NeighboursDifferInOneBitAcrossEveryEdge)
{
    for (std::uint32_t n = kMinKMapVars; n <= kMaxKMapVars; ++n) {
        BooleanFunction func;
        for (std::uint32_t v = 0; v < n; ++v) {
            func.names.emplace_back(1, static_cast<char>('a' + v));
        }
        func.minterms = {0};
        const KMap map = BuildKMap(TutorOf(func));
        // A map has 2^rowVars rows and 2^columnVars columns; there are 2^mapVars maps.
        const std::uint32_t rows = 1u << map.rowVars;
        const std::uint32_t columns = 1u << map.columnVars;
        for (std::uint32_t m = 0; m < (1u << map.mapVars); ++m) {
            for (std::uint32_t r = 0; r < rows; ++r) {
                for (std::uint32_t c = 0; c < columns; ++c) {
                    const std::uint32_t here = KMapPoint(map, m, r, c);
                    const std::uint32_t right = KMapPoint(map, m, r, (c + 1) % columns);
                    const std::uint32_t down = KMapPoint(map, m, (r + 1) % rows, c);
                    EXPECT_EQ(std::popcount(here ^ right), 1) << n << " " << here;
                    EXPECT_EQ(std::popcount(here ^ down), 1) << n << " " << here;
                }
            }
        }
    }
}

// Every cover of fewest rows, then literals, by trying every set of rows.
std::set<std::vector<std::uint32_t>> AllMinimumCovers(const CoverProblem& problem)
{
    const std::uint32_t rows = static_cast<std::uint32_t>(problem.rows.size());
    std::set<std::vector<std::uint32_t>> best;
    // Starting at the largest row count lets the first full cover replace it.
    std::pair<std::uint32_t, std::uint64_t> bestCost{~0u, 0};
    for (std::uint32_t set = 0; set < (1u << rows); ++set) {
        std::vector<bool> covered(problem.numColumns, false);
        std::vector<std::uint32_t> chosen;
        std::uint64_t literals = 0;
        for (std::uint32_t r = 0; r < rows; ++r) {
            if (((set >> r) & 1u) != 0) {
                chosen.push_back(r);
                literals += problem.literals[r];
                for (const std::uint32_t c : problem.rows[r]) {
                    covered[c] = true;
                }
            }
        }
        if (std::find(covered.begin(), covered.end(), false) != covered.end()) {
            continue;
        }
        const std::pair<std::uint32_t, std::uint64_t> cost{chosen.size(), literals};
        // A strictly cheaper cover discards every earlier one; an equal one is added below.
        if (cost < bestCost) {
            bestCost = cost;
            best.clear();
        }
        if (cost == bestCost) {
            best.insert(chosen);
        }
    }
    return best;
}

// Random charts of 3..12 rows and 2..10 columns; each column goes to 1..4 random rows, so every
// column can be covered and most share rows.
TEST(Petrick, MinimumCoversAreEveryMinimumCoverOfRandomCharts)
{
    std::mt19937 random(7);
    int cyclic = 0;
    for (int trial = 0; trial < 400; ++trial) {
        CoverProblem problem;
        const std::uint32_t rows = 3 + random() % 10;
        problem.numColumns = 2 + random() % 9;
        problem.rows.resize(rows);
        for (std::uint32_t c = 0; c < problem.numColumns; ++c) {
            // Most columns have two or more rows, so the cores are cyclic.
            const std::uint32_t count = 1 + random() % 3 + (random() % 4 == 0 ? 0 : 1);
            // The same row may be drawn twice; the dedup below then leaves the column in fewer
            // rows.
            for (std::uint32_t k = 0; k < count; ++k) {
                problem.rows[random() % rows].push_back(c);
            }
        }
        // Rows become sorted and unique, and each gets one literal cost of 1..3, keeping literals
        // aligned with rows.
        for (auto& row : problem.rows) {
            std::sort(row.begin(), row.end());
            row.erase(std::unique(row.begin(), row.end()), row.end());
            problem.literals.push_back(1 + random() % 3);
        }
        const PetrickResult result = Petrick(problem);
        ASSERT_TRUE(result.expanded);
        const std::set<std::vector<std::uint32_t>> got(result.minimumCovers.begin(),
                                                       result.minimumCovers.end());
        // A cover listed twice would shrink the set below the list's length.
        EXPECT_EQ(got.size(), result.minimumCovers.size()) << "no cover twice";
        EXPECT_EQ(got, AllMinimumCovers(problem)) << "trial " << trial;
        // At least 200 of the 400 charts must leave a non-empty core after the essentials.
        cyclic += result.coreRows.empty() ? 0 : 1;
    }
    EXPECT_GT(cyclic, 200) << "the charts exercise the cyclic core";
}

// The six primes a'b', a'c', b'c, bc', ac, ab each hold two minterms and form a cycle, so none is
// essential; the two minimum covers a'b'+bc'+ac and a'c'+b'c+ab have 3 products and 6 literals.
TEST(Petrick, TheTextbookCyclicFunctionHasTwoMinimumCovers)
{
    BooleanFunction func;
    func.names = {"a", "b", "c"};
    func.minterms = {0, 1, 2, 5, 6, 7};
    const TutorFunction tutor = TutorOf(func);
    const PetrickResult result = Petrick(tutor.Problem());
    EXPECT_TRUE(result.essentials.empty());
    EXPECT_EQ(result.coreRows.size(), 6u);
    ASSERT_EQ(result.minimumCovers.size(), 2u);
    EXPECT_EQ(result.minProducts, 3u);
    EXPECT_EQ(result.minLiterals, 6u);
}

// Row r covers columns r and (r+1) mod 12, so every column lies in two rows and the whole chart is
// a cyclic core; lowering maxTerms to 10 stops the expansion, the default limits allow it.
TEST(Petrick, ACoreTooLargeToMultiplyOutIsSaidSo)
{
    CoverProblem problem;
    problem.numColumns = 12;
    for (std::uint32_t r = 0; r < 12; ++r) {
        problem.rows.push_back({r, (r + 1) % 12});  // a cycle of 12
        // For r = 11 the row {11, 0} must be sorted like the others.
        std::sort(problem.rows.back().begin(), problem.rows.back().end());
        problem.literals.push_back(2);
    }
    PetrickLimits limits;
    limits.maxTerms = 10;
    EXPECT_FALSE(Petrick(problem, limits).expanded);
    EXPECT_TRUE(Petrick(problem).expanded);
}

// Juxtaposition, &, |, ~, !, ¬, ·, ∨, a typographic apostrophe, three primes and a trailing
// newline must all give the same two cubes as "a'b + c".
TEST(Answer, ReadsTheUsualSpellingsAndRefusesWithAColumn)
{
    const std::vector<std::string> names = {"a", "b", "c"};
    const Answer expected = ReadAnswer("a'b + c", names);
    ASSERT_TRUE(expected.accepted);
    for (const char* text : {"a'b+c", "~a b | c", "!a&b + c", "a\u2019b \u2228 c", "a''' b + c",
                             "\u00aca\u00b7b + c\n"}) {
        const Answer read = ReadAnswer(text, names);
        ASSERT_TRUE(read.accepted) << text << ": " << read.reason;
        ASSERT_EQ(read.terms.size(), 2u) << text;
        EXPECT_EQ(read.terms[0].cube, expected.terms[0].cube) << text;
        EXPECT_EQ(read.terms[1].cube, expected.terms[1].cube) << text;
    }
    // A product holding a variable and its complement is flagged empty rather than refused.
    EXPECT_TRUE(ReadAnswer("a a' + b", names).terms[0].empty);
    // "1" reads as one product with no literals.
    EXPECT_EQ(ReadAnswer("1", names).terms[0].cube.NumLiterals(), 0u);
    const std::vector<std::string> words = {"sel", "x", "y"};
    // Names of several letters are matched whole, so "sel" is not read as letters.
    EXPECT_TRUE(ReadAnswer("sel x + sel' y", words).accepted);
    struct Refusal {
        const char* text;
        std::uint64_t column;
    };
    // Columns count from 1: "a'b +" fails at 6, one past its 5 characters; "a + d" at the unknown
    // name; "a + + b" at the second +; "(a)" and the empty text at 1.
    for (const Refusal& refusal : {Refusal{"a'b +", 6}, Refusal{"a + d", 5}, Refusal{"a + + b", 5},
                                   Refusal{"(a)", 1}, Refusal{"", 1}}) {
        const Answer read = ReadAnswer(refusal.text, names);
        EXPECT_FALSE(read.accepted) << refusal.text;
        EXPECT_EQ(read.column, refusal.column) << refusal.text;
    }
}

// What --check should find, by brute force over the points.
struct Expected {
    bool equivalent = true;
    std::uint32_t difference = 0;
    std::set<std::size_t> notImplicants;
    std::set<std::size_t> notPrime;
    std::set<std::size_t> redundant;
    std::set<std::uint32_t> missing;
};

// Only zero points disqualify; a cube may hold don't-cares.
bool IsImplicant(const Cube& cube, const std::vector<PointValue>& points)
{
    for (std::uint32_t p = 0; p < points.size(); ++p) {
        if (cube.Contains(p) && points[p] == PointValue::kZero) {
            return false;
        }
    }
    return true;
}

Expected BruteForce(const TutorFunction& func, const std::vector<AnswerTerm>& terms)
{
    const std::vector<PointValue> points = func.Points();
    Expected expected;
    // skip excludes one term's index; passing terms.size() skips none. Empty terms are ignored.
    const auto coveredBy = [&terms](std::uint32_t p, std::size_t skip) {
        for (std::size_t t = 0; t < terms.size(); ++t) {
            if (t != skip && !terms[t].empty && terms[t].cube.Contains(p)) {
                return true;
            }
        }
        return false;
    };
    // Don't-cares are ignored; the loop breaks at the first disagreeing point, so difference is
    // the lowest such point.
    for (std::uint32_t p = 0; p < points.size(); ++p) {
        if (points[p] != PointValue::kDontCare &&
            (points[p] == PointValue::kOne) != coveredBy(p, terms.size())) {
            expected.equivalent = false;
            expected.difference = p;
            break;
        }
    }
    for (std::size_t t = 0; t < terms.size(); ++t) {
        const Cube& cube = terms[t].cube;
        // A term that holds a zero is reported only as not an implicant; primality is checked only
        // for implicants.
        if (!IsImplicant(cube, points)) {
            expected.notImplicants.insert(t);
        } else {
            // Freeing any one fixed literal that still avoids every zero makes the term not prime;
            // the set records it once.
            for (std::uint32_t v = 0; v < cube.numVars(); ++v) {
                std::vector<Literal> wider = cube.Literals();
                if (wider[v] != Literal::kFree) {
                    wider[v] = Literal::kFree;
                    if (IsImplicant(Cube(wider), points)) {
                        expected.notPrime.insert(t);
                    }
                }
            }
        }
        // A term is needed only if it holds a one that no other non-empty term covers; this is
        // checked for every term, implicant or not.
        bool needed = false;
        for (std::uint32_t p = 0; p < points.size(); ++p) {
            needed =
                needed || (cube.Contains(p) && points[p] == PointValue::kOne && !coveredBy(p, t));
        }
        if (!needed) {
            expected.redundant.insert(t);
        }
    }
    // An essential prime: the only prime holding some one.
    for (std::uint32_t r = 0; r < func.primes.size(); ++r) {
        bool essential = false;
        for (const std::uint32_t m : func.ones) {
            std::uint32_t holders = 0;
            for (const Cube& prime : func.primes) {
                holders += prime.Contains(m) ? 1 : 0;
            }
            essential = essential || (holders == 1 && func.primes[r].Contains(m));
        }
        // Only an exact match counts as using the prime, so covering its ones with other cubes
        // still leaves it missing.
        const bool used = std::any_of(terms.begin(), terms.end(), [&](const AnswerTerm& term) {
            return term.cube == func.primes[r];
        });
        if (essential && !used) {
            expected.missing.insert(r);
        }
    }
    return expected;
}

// Collects the first member of each pair, merging duplicates, for comparison with the brute-force
// index sets.
template <typename T, typename U>
std::set<T> FirstsOf(const std::vector<std::pair<T, U>>& pairs)
{
    std::set<T> firsts;
    for (const auto& [first, second] : pairs) {
        firsts.insert(first);
    }
    return firsts;
}

// Wraps each cube as an answer term built from the cube and false.
std::vector<AnswerTerm> TermsOf(const std::vector<Cube>& cubes)
{
    std::vector<AnswerTerm> terms;
    for (const Cube& cube : cubes) {
        terms.push_back({cube, false});
    }
    return terms;
}

// The cube of the single point p of n variables.
Cube PointCube(std::uint32_t p, std::uint32_t n)
{
    std::vector<Literal> literals;
    for (std::uint32_t v = 0; v < n; ++v) {
        literals.push_back(((p >> (n - 1 - v)) & 1u) != 0 ? Literal::kOne : Literal::kZero);
    }
    return Cube(std::move(literals));
}

// For n = 2..5 and 40 random functions each, the proven minimum cover is altered six ways, and
// GradeAnswer's verdicts must match BruteForce's.
TEST(Check, VerdictsAgreeWithBruteForceOnRandomAnswers)
{
    enum class Kind { kRight, kExtraMinterm, kMissingMinterm, kRedundant, kNotPrime, kNoEssential };
    std::mt19937 random(42);
    for (std::uint32_t n = 2; n <= 5; ++n) {
        for (int trial = 0; trial < 40; ++trial) {
            const TutorFunction func = TutorOf(RandomFunction(n, random));
            const ExactCoverResult minimum = ExactMinimum(func, 0, nullptr);
            ASSERT_TRUE(minimum.proven);
            std::vector<Cube> cover;
            for (const std::uint32_t r : minimum.rows) {
                cover.push_back(func.primes[r]);
            }
            for (const Kind kind : {Kind::kRight, Kind::kExtraMinterm, Kind::kMissingMinterm,
                                    Kind::kRedundant, Kind::kNotPrime, Kind::kNoEssential}) {
                std::vector<Cube> answer = cover;
                const std::vector<PointValue> points = func.Points();
                std::vector<std::uint32_t> zeros;
                for (std::uint32_t p = 0; p < points.size(); ++p) {
                    if (points[p] == PointValue::kZero) {
                        zeros.push_back(p);
                    }
                }
                // A single-point cube on a random zero makes the answer cover a zero; when a
                // branch's condition fails, the answer stays the minimum cover.
                if (kind == Kind::kExtraMinterm && !zeros.empty()) {
                    answer.push_back(PointCube(zeros[random() % zeros.size()], n));
                } else if (kind == Kind::kMissingMinterm && !answer.empty()) {
                    // Removing a product may leave ones uncovered.
                    answer.erase(answer.begin() + random() % answer.size());
                } else if (kind == Kind::kRedundant && func.primes.size() > cover.size()) {
                    for (const Cube& prime : func.primes) {
                        if (std::find(cover.begin(), cover.end(), prime) == cover.end()) {
                            answer.push_back(prime);
                            break;
                        }
                    }
                } else if (kind == Kind::kNotPrime) {
                    // Split a product on a free variable: two smaller products.
                    for (std::size_t k = 0; k < answer.size(); ++k) {
                        std::vector<Literal> literals = answer[k].Literals();
                        const auto free =
                            std::find(literals.begin(), literals.end(), Literal::kFree);
                        // The first free literal becomes 0 in place and a copy with 1 is appended,
                        // so "-01" becomes "001" and "101", covering the same points.
                        if (free != literals.end()) {
                            *free = Literal::kZero;
                            answer[k] = Cube(literals);
                            *free = Literal::kOne;
                            answer.emplace_back(literals);
                            break;
                        }
                    }
                } else if (kind == Kind::kNoEssential) {
                    // Drops the first essential prime and covers its ones with single points, so
                    // the answer stays equivalent but misses an essential; std::erase removes
                    // every equal copy.
                    const std::vector<std::uint32_t> essential = EssentialRows(func.Problem());
                    if (!essential.empty()) {
                        const Cube& gone = func.primes[essential.front()];
                        std::erase(answer, gone);
                        for (const std::uint32_t p : PointsOf(gone)) {
                            if (points[p] == PointValue::kOne) {
                                answer.push_back(PointCube(p, n));
                            }
                        }
                    }
                }
                const std::vector<AnswerTerm> terms = TermsOf(answer);
                const Grade grade = GradeAnswer(func, terms, minimum);
                const Expected expected = BruteForce(func, terms);
                const std::string where = "n=" + std::to_string(n) + " trial " +
                                          std::to_string(trial) + " kind " +
                                          std::to_string(static_cast<int>(kind));
                EXPECT_EQ(grade.equivalent, expected.equivalent) << where;
                if (!expected.equivalent) {
                    EXPECT_EQ(grade.difference, expected.difference) << where;
                }
                EXPECT_EQ(FirstsOf(grade.notImplicants), expected.notImplicants) << where;
                EXPECT_EQ(FirstsOf(grade.notPrime), expected.notPrime) << where;
                EXPECT_EQ(std::set<std::size_t>(grade.redundant.begin(), grade.redundant.end()),
                          expected.redundant)
                    << where;
                EXPECT_EQ(std::set<std::uint32_t>(grade.missing.begin(), grade.missing.end()),
                          expected.missing)
                    << where;
                // Minimal means equivalent with fewer products, or as many products and no more
                // literals, than the proven minimum; the unaltered cover must always qualify.
                const bool smallest =
                    answer.size() < minimum.products ||
                    (answer.size() == minimum.products && LiteralsOf(answer) <= minimum.literals);
                EXPECT_EQ(grade.minimal, expected.equivalent && smallest) << where;
                if (kind == Kind::kRight) {
                    EXPECT_TRUE(grade.minimal) << where;
                }
            }
        }
    }
}

TEST(Check, ExitStatusesThroughRun)
{
    struct Case {
        const char* answer;
        RunStatus status;
    };
    // Both minimum covers of the cyclic function are accepted; an extra product, too few products
    // or a product of sums fail; a doubled + is unreadable.
    for (const Case& c :
         {Case{"a'b' + bc' + ac", RunStatus::kAccepted},
          Case{"a'c' + b'c + ab", RunStatus::kAccepted},
          Case{"a'b' + bc' + ac + ab", RunStatus::kCheckFailed},
          Case{"a'b' + bc'", RunStatus::kCheckFailed}, Case{"(a + b)c", RunStatus::kCheckFailed},
          Case{"a'b' + + c", RunStatus::kCheckUnreadable}}) {
        std::istringstream in("f(a,b,c) = m(0,1,2,5,6,7)\n");
        std::ostringstream out;
        std::ostringstream messages;
        RunOptions options;
        options.check = c.answer;
        options.messages = &messages;
        EXPECT_EQ(qmsop::Run(in, out, options), c.status) << c.answer << "\n" << out.str();
        // Only the unreadable case writes to the messages stream.
        EXPECT_EQ(messages.str().empty(), c.status != RunStatus::kCheckUnreadable) << c.answer;
    }
    // The function 0, answered 0: no products, right.
    std::istringstream zero("f(a,b) = m()\n");
    std::ostringstream out;
    RunOptions options;
    options.check = "0";
    // The answer "0" reads as no products, matching the function with no minterms.
    EXPECT_EQ(qmsop::Run(zero, out, options), RunStatus::kAccepted) << out.str();
}

// The plain report must be an exact prefix of the lesson output, and the tail must start with
// "Explained:" followed by the Karnaugh map and then Petrick's method.
TEST(Lesson, NoSectionLeavesTheOutputAsItWasAndEachSectionFollowsIt)
{
    const std::string input = "f(a,b,c,d) = m(0,1,2,5,6,7,8,9,10,14)\n";
    std::istringstream plainIn(input);
    std::ostringstream plain;
    RunOptions options;
    qmsop::Run(plainIn, plain, options);
    options.explain = options.kmap = options.petrick = true;
    std::istringstream lessonIn(input);
    std::ostringstream lesson;
    EXPECT_EQ(qmsop::Run(lessonIn, lesson, options), RunStatus::kAccepted);
    // rfind with position 0 only looks for a match at the start, so it returns 0 exactly when
    // plain is a prefix.
    ASSERT_EQ(lesson.str().rfind(plain.str(), 0), 0u) << "the report comes first, unchanged";
    const std::string tail = lesson.str().substr(plain.str().size());
    const auto explained = tail.find("Explained:");
    const auto map = tail.find("Karnaugh map of f(a,b,c,d)");
    const auto petrick = tail.find("Petrick's method:");
    EXPECT_EQ(explained, 0u);
    EXPECT_LT(explained, map);
    // explained < map < petrick, with petrick found, shows that all three sections are present and
    // in that order.
    EXPECT_LT(map, petrick);
    EXPECT_NE(petrick, std::string::npos);
}

TEST(Lesson, ExplainKeepsTheTabulationWithResultOnly)
{
    // With resultOnly, --explain must still print the tabulation row for the group 0,2 and the
    // essential PI#1 line, spacing included.
    std::istringstream in("f(a,b,c) = m(0,1,2,5) + d(7)\n");
    std::ostringstream out;
    RunOptions options;
    options.resultOnly = true;
    options.explain = true;
    EXPECT_EQ(qmsop::Run(in, out, options), RunStatus::kAccepted);
    EXPECT_NE(out.str().find("    0,2 (2)  0-0  PI#1\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("    E*  PI#1   0,2  0-0  a'c'\n"), std::string::npos) << out.str();
}

TEST(Lesson, EachOutputOfAPlaHasItsSectionsUnderItsName)
{
    // The sections show one function's working: a PLA's outputs go through
    // them one by one, each under its own name.
    std::istringstream in(".i 3\n.o 2\n.ilb a b c\n.ob f g\n11- 11\n--1 10\n--0 01\n.e\n");
    std::ostringstream out;
    RunOptions options;
    options.input = InputFormat::kPla;
    options.resultOnly = true;
    options.kmap = true;
    EXPECT_EQ(qmsop::Run(in, out, options), RunStatus::kAccepted);
    const std::string text = out.str();
    const auto f = text.find("Karnaugh map of f(a,b,c)");
    const auto g = text.find("Karnaugh map of g(a,b,c)");
    EXPECT_NE(f, std::string::npos) << text;
    EXPECT_NE(g, std::string::npos) << text;
    // Each output's result line comes before its own map.
    EXPECT_LT(text.find("f(a,b,c) = c + ab\n"), f);
    EXPECT_LT(text.find("g(a,b,c) = c' + ab\n"), g);
}

}  // namespace

// SPDX-License-Identifier: MIT
// qmsop_pla_bench: the cube engine's minimiser on one PLA file, for bench/run-pla.
//
//   qmsop_pla_bench minimize IN.pla OUT.pla [--no-improve]
//     inputs 7 outputs 10 products 65 literals 312 cpu 0.031 peak_kib 3520 verified 1 ...
//   qmsop_pla_bench count RESULT.pla
//     products 65 literals 312
//
// `minimize` writes its cover to OUT.pla (type f): the heuristic's, then the
// improvement phase of the program's multi-output run (run/improve_pla.h,
// the program's default budget) unless --no-improve; `count` reads any PLA (an
// Espresso result) and counts the rows that serve an output and their input
// literals. The reader is a small one for the benchmark set: keywords .i .o
// .type (f, fd, fr, fdr), `#` comments, cubes split over lines; other keywords
// are skipped.
#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cube/minimize.h"
#include "cube/pcube.h"
#include "cube/plarows.h"
#include "run/improve_pla.h"
#include "run/per_output_cover.h"

namespace {

// The PLA as read, before any expansion: the .i and .o counts, the .type (kFd when the file has
// none or an unknown one), and each cube as its input part and output part, cut at exactly
// `inputs` characters.
struct Pla {
    std::uint32_t inputs = 0;
    std::uint32_t outputs = 0;
    qmsop::PlaType type = qmsop::PlaType::kFd;
    std::vector<std::pair<std::string, std::string>> rows;
};

// Reads line by line: text after '#' is dropped, dot keywords set fields or end the file, and
// every other line adds its characters to `pending`, from which whole cubes of inputs+outputs
// characters are cut; so with .i 3 and .o 2, the lines "01-" and "10" become the one row ("01-",
// "10").
bool ReadPla(std::istream& in, Pla& pla)
{
    std::string line;
    std::string pending;
    while (std::getline(in, line)) {
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.resize(hash);
        }
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) {
            continue;
        }
        // A keyword's value is the next word, left empty when the line has none.
        if (word[0] == '.') {
            std::string value;
            words >> value;
            if (word == ".i") {
                pla.inputs = static_cast<std::uint32_t>(std::stoul(value));
            } else if (word == ".o") {
                pla.outputs = static_cast<std::uint32_t>(std::stoul(value));
            } else if (word == ".type") {
                pla.type = value == "f"     ? qmsop::PlaType::kF
                           : value == "fr"  ? qmsop::PlaType::kFr
                           : value == "fdr" ? qmsop::PlaType::kFdr
                                            : qmsop::PlaType::kFd;
            } else if (word == ".e" || word == ".end") {
                // Anything after .e or .end is not read.
                break;
            } else if (word == ".mv" || word == ".phase" || word == ".kiss") {
                std::cerr << "qmsop_pla_bench: " << word << " is not read\n";
                return false;
            }
            // Other keywords, such as .p or .ilb, are skipped with their values.
            continue;
        }
        // Blanks, tabs, '|' and carriage returns are dropped, so the input and output parts may be
        // separated by spaces or a bar, and a cube may run over several lines.
        for (const char c : line) {
            if (c != ' ' && c != '\t' && c != '|' && c != '\r') {
                pending += c;
            }
        }
        const std::size_t width = pla.inputs + pla.outputs;
        // The width test keeps the loop from spinning when no .i or .o has been read: cutting zero
        // characters would never shrink `pending`.
        while (width != 0 && pending.size() >= width) {
            pla.rows.emplace_back(pending.substr(0, pla.inputs),
                                  pending.substr(pla.inputs, pla.outputs));
            pending.erase(0, width);
        }
    }
    // Refused when there is no output or a cube was left unfinished at the end.
    return pla.outputs != 0 && pending.empty();
}

// Writes type f: the .p count, then for each cube its input pattern, a space and one '1' or '0'
// per output for whether the cube serves that output.
void WritePla(std::ostream& out, const qmsop::Cover& cover)
{
    const qmsop::CubeShape& shape = cover.Shape();
    out << ".i " << shape.NumInputs() << "\n.o " << shape.NumOutputs() << "\n.type f\n.p "
        << cover.Size() << "\n";
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        std::string row = qmsop::ToCube(shape, cover[i]).Pattern();
        row += ' ';
        for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
            row += qmsop::HasOutput(shape, cover[i], j) ? '1' : '0';
        }
        out << row << "\n";
    }
    out << ".e\n";
}

// Processor time of the whole process; only the difference between two calls is used.
double CpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

long PeakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux getrusage reports ru_maxrss in kilobytes: the peak over the process's whole life,
    // reading the file included.
    return usage.ru_maxrss;
}

int Minimize(const char* inPath, const char* outPath, bool improve)
{
    std::ifstream in(inPath);
    Pla pla;
    if (!in || !ReadPla(in, pla)) {
        std::cerr << "qmsop_pla_bench: cannot read " << inPath << "\n";
        return 1;
    }
    // The clock starts after the file is read, so the figure leaves out parsing but takes in
    // expanding the rows, minimising, improving and checking.
    const double start = CpuSeconds();
    qmsop::PlaRows rows(pla.inputs, pla.outputs, pla.type);
    for (const auto& [inputs, outputs] : pla.rows) {
        // A true return from Add is taken as a malformed row and ends the run.
        if (rows.Add(inputs, outputs)) {
            std::cerr << "qmsop_pla_bench: bad row " << inputs << " " << outputs << "\n";
            return 1;
        }
    }
    const qmsop::PlaCovers covers = rows.Finish();
    qmsop::MinimizeStats stats;
    // Minimises with default options; an empty result means the cover did not pass its check.
    auto result = qmsop::Minimize(covers.on, covers.dc, {}, &stats);
    if (!result) {
        std::cerr << "qmsop_pla_bench: the result failed its check\n";
        return 1;
    }
    // Holds the heuristic's cover as if no improvement ran; with --no-improve it is kept and
    // printed as is.
    qmsop::ImproveResult improved{*result, false, 0, 0};
    if (improve) {
        improved = qmsop::ImproveCover(covers.on, covers.dc, std::move(*result), {});
    }
    const qmsop::Cover& cover = improved.cover;
    // The final cover is checked against the on-set and don't-care set it was built from.
    const bool verified = qmsop::IsCoverWithin(cover, covers.on, covers.dc);
    // Measured before the file is written, so output time is not counted.
    const double cpu = CpuSeconds() - start;
    std::ofstream out(outPath);
    WritePla(out, cover);
    std::printf(
        "inputs %u outputs %u products %zu literals %zu cpu %.3f peak_kib %ld verified %d "
        "off %zu essential %zu rounds %u gasps %u heuristic %zu improved %d primes %zu bound %zu\n",
        pla.inputs, pla.outputs, cover.Size(), qmsop::LiteralsOf(cover), cpu, PeakKib(),
        verified ? 1 : 0, stats.offCubes, stats.essentialCubes, stats.rounds, stats.lastGasps,
        stats.products, improved.improved ? 1 : 0, improved.primes, improved.bound);
    // A failed write still prints the figures but ends with 1.
    return out ? 0 : 1;
}

int Count(const char* path)
{
    std::ifstream in(path);
    Pla pla;
    if (!in || !ReadPla(in, pla)) {
        std::cerr << "qmsop_pla_bench: cannot read " << path << "\n";
        return 1;
    }
    std::size_t products = 0;
    std::size_t literals = 0;
    for (const auto& [inputs, outputs] : pla.rows) {
        // Only rows with a '1' or '4' in their output part serve an output; for example "1-0 10"
        // counts as one product with two literals, while "1-0 00" counts nothing.
        if (outputs.find_first_of("14") == std::string::npos) {
            continue;
        }
        ++products;
        for (const char c : inputs) {
            literals += (c == '0' || c == '1') ? 1 : 0;
        }
    }
    std::printf("products %zu literals %zu\n", products, literals);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    // Four arguments mean minimize IN OUT with the improvement phase; --no-improve is accepted
    // only as the last of five arguments.
    if (mode == "minimize" && argc == 4) {
        return Minimize(argv[2], argv[3], true);
    }
    if (mode == "minimize" && argc == 5 && std::string(argv[4]) == "--no-improve") {
        return Minimize(argv[2], argv[3], false);
    }
    if (mode == "count" && argc == 3) {
        return Count(argv[2]);
    }
    std::cerr
        << "usage: qmsop_pla_bench minimize IN.pla OUT.pla [--no-improve] | count RESULT.pla\n";
    return 2;
}

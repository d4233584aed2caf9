// SPDX-License-Identifier: MIT
#include "io/shared_pla.h"

#include <ostream>
#include <string>

#include "base/textwriter.h"

namespace qmsop {

namespace {

// The name has 'f', then 'd' for the don't-care set and 'r' for the off-set, in that order.
const char* TypeName(PlaType type)
{
    if (type.dontCare && type.off) {
        return "fdr";
    }
    return type.dontCare ? "fd" : type.off ? "fr" : "f";
}

void AppendNames(std::string& text, const char* key, const std::vector<std::string>& names)
{
    text += key;
    for (const std::string& name : names) {
        text += ' ';
        text += name;
    }
}

// One row per cube of `cover`: `mark` for each output the cube has, `other`
// for the rest.
void WriteRows(TextWriter& writer, const Cover& cover, char mark, char other)
{
    const CubeShape& shape = cover.Shape();
    // Each row is built in the writer's text and closed by EndLine, as every header line is.
    std::string& text = writer.Text();
    for (std::size_t c = 0; c < cover.Size(); ++c) {
        for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
            const unsigned part = InputPart(cover[c], i);
            text += part == 1 ? '0' : part == 2 ? '1' : '-';
        }
        text += ' ';
        for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
            text += HasOutput(shape, cover[c], o) ? mark : other;
        }
        writer.EndLine();
    }
}

}  // namespace

void WriteSharedPla(std::ostream& out, const SharedCover& shared, PlaType type, const Cover& dc,
                    const Cover& off)
{
    const CubeShape& shape = shared.cover.Shape();
    // The count on .p covers every row written: the cover's rows, plus the don't-care and off-set
    // rows only when the type names them. For example, a cover of 2 with an off-set of 2 under fr
    // gives ".p 4".
    const std::size_t rows =
        shared.cover.Size() + (type.dontCare ? dc.Size() : 0) + (type.off ? off.Size() : 0);
    TextWriter writer(out);
    std::string& text = writer.Text();
    text += ".i " + std::to_string(shape.NumInputs());
    writer.EndLine();
    text += ".o " + std::to_string(shape.NumOutputs());
    writer.EndLine();
    // With no inputs, the .ilb line is left out. The .ob line is always written.
    if (shape.NumInputs() != 0) {
        AppendNames(text, ".ilb", shared.inputs);
        writer.EndLine();
    }
    AppendNames(text, ".ob", shared.outputs);
    writer.EndLine();
    text += ".type ";
    text += TypeName(type);
    writer.EndLine();
    text += ".p " + std::to_string(rows);
    writer.EndLine();
    // In a type-f document an unserved output is '0'. Once a don't-care set or off-set follows,
    // '0' and '-' carry those meanings, so unserved outputs are written as '~'.
    const bool plain = !type.dontCare && !type.off;
    WriteRows(writer, shared.cover, '1', plain ? '0' : '~');
    if (type.dontCare) {
        WriteRows(writer, dc, '-', '~');
    }
    if (type.off) {
        WriteRows(writer, off, '0', '~');
    }
    // The certificate is written as a comment line, placed before .e.
    if (shared.certificate) {
        text += "# " + shared.certificate->text;
        writer.EndLine();
    }
    text += ".e";
    writer.EndLine();
}

}  // namespace qmsop

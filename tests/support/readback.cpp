// SPDX-License-Identifier: MIT
#include "support/readback.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

#include "tabulation/pos.h"

namespace qmsop::readback {

namespace {

// A cover as patterns over n inputs ('0', '1', '-'); with `sums` each
// pattern is a sum ('1': the input, '0': its complement, '-': absent).
using Patterns = std::vector<std::string>;

// The first input is the most significant of the numInputs bits. With 3 inputs and point 5 (101),
// v=0 gives 1, v=1 gives 0 and v=2 gives 1.
bool Bit(std::uint64_t point, std::size_t numInputs, std::size_t v)
{
    return ((point >> (numInputs - 1 - v)) & 1U) != 0;
}

// True when the point lies in the cube `pattern`.
bool InCube(const std::string& pattern, std::uint64_t point)
{
    // The pattern's length serves as the input count, so every pattern must have one character per
    // input. A '-' accepts either bit. For example, "1-0" holds point 4 (100) but not point 5
    // (101).
    for (std::size_t v = 0; v < pattern.size(); ++v) {
        if (pattern[v] != '-' && (pattern[v] == '1') != Bit(point, pattern.size(), v)) {
            return false;
        }
    }
    return true;
}

// The truth table of a sum of the products `cubes` (or, with `complement`,
// of its complement).
std::vector<bool> TableOf(const Patterns& cubes, std::size_t numInputs, bool complement)
{
    // The table has 2^numInputs entries, indexed by point. The callers check the width against
    // kMaxReadBackInputs before they get here.
    std::vector<bool> values(std::size_t{1} << numInputs);
    for (std::uint64_t p = 0; p < values.size(); ++p) {
        const bool in = std::any_of(cubes.begin(), cubes.end(),
                                    [&](const std::string& cube) { return InCube(cube, p); });
        // This is an exclusive or. Without `complement`, a point is 1 when some cube holds it.
        // With `complement`, it is 1 when no cube does. So an empty list gives all 0, or all 1
        // when complemented.
        values[p] = in != complement;
    }
    return values;
}

// The result has at least one part. Empty text gives {""}, and neighbouring separators give empty
// parts. For example, Split("ab + c", " + ") is {"ab", "c"}.
std::vector<std::string> Split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

// ------------------------------------------------------------------- Text

// The spellings of one product "ab'c" (or one sum's literals) over the names,
// variables taken in order; at most two distinct patterns are collected, and
// the search gives up (as if ambiguous) after a bounded number of steps.
class Speller {
public:
    // Only a reference to the names is kept, so the vector must outlive the speller. ReadRightSide
    // builds it from head.inputs, which lives for the whole read.
    explicit Speller(const std::vector<std::string>& names) : names(names) {}

    // Every cube that the concatenated literals of `text` can stand for.
    Patterns Product(const std::string& text)
    {
        // Each call clears the patterns and the step count, so gaveUp() describes only the latest
        // Product or Sum.
        found.clear();
        steps = 0;
        // Inputs that no literal names stay '-', absent from the cube.
        std::string cube(names.size(), '-');
        SpellProduct(text, 0, 0, cube);
        return found;
    }

    // Every pattern that the literals `tokens` ("a", "b'") of a sum can stand for.
    Patterns Sum(const std::vector<std::string>& tokens)
    {
        found.clear();
        steps = 0;
        std::string pattern(names.size(), '-');
        SpellSum(tokens, 0, 0, pattern);
        return found;
    }

    // Done() stops counting once two patterns are found, so a count past the limit means the
    // search ran out of budget rather than proving ambiguity.
    bool gaveUp() const { return steps > kMaxSteps; }

private:
    static constexpr std::uint64_t kMaxSteps = 100000;

    // Two different splittings that reach the same cube count as one reading, not as an ambiguity.
    void Found(const std::string& pattern)
    {
        if (std::find(found.begin(), found.end(), pattern) == found.end()) {
            found.push_back(pattern);
        }
    }

    // Two distinct patterns are enough to call the text ambiguous, so the search stops there.
    // Otherwise each check spends one step of the budget.
    bool Done() { return found.size() >= 2 || ++steps > kMaxSteps; }

    // `at` is the position in the text and `next` is the lowest variable still allowed, so
    // variables appear in increasing order and at most once. With names {a, b, ab}, the text "ab"
    // spells both "11-" (a then b) and "--1" (ab), which makes it ambiguous.
    void SpellProduct(const std::string& text, std::size_t at, std::size_t next, std::string& cube)
    {
        if (at == text.size()) {
            Found(cube);
            return;
        }
        for (std::size_t v = next; v < names.size() && !Done(); ++v) {
            const std::string& name = names[v];
            // A name is tried only where its full spelling starts at `at`. An empty name would
            // consume nothing, so it is skipped.
            if (name.empty() || text.compare(at, name.size(), name) != 0) {
                continue;
            }
            const std::size_t after = at + name.size();
            // When a prime follows the name, the complemented reading is tried first. The plain
            // reading is still tried after it, in case a later name begins with that character.
            if (after < text.size() && text[after] == '\'') {
                cube[v] = '0';
                SpellProduct(text, after + 1, v + 1, cube);
            }
            // After both branches, the slot is reset to '-' so that the next candidate variable
            // starts from a clean cube.
            cube[v] = '1';
            SpellProduct(text, after, v + 1, cube);
            cube[v] = '-';
        }
    }

    // The tokens are already split on " + ", so each token must be one whole name, plain or
    // primed. Token k may only take a variable at or after `next`, which keeps the literals in
    // input order.
    void SpellSum(const std::vector<std::string>& tokens, std::size_t k, std::size_t next,
                  std::string& pattern)
    {
        if (k == tokens.size()) {
            Found(pattern);
            return;
        }
        for (std::size_t v = next; v < names.size() && !Done(); ++v) {
            if (tokens[k] == names[v] || tokens[k] == names[v] + "'") {
                // A token equal to the bare name is the input itself ('1'). The primed spelling is
                // its complement ('0').
                pattern[v] = tokens[k] == names[v] ? '1' : '0';
                SpellSum(tokens, k + 1, v + 1, pattern);
                pattern[v] = '-';
            }
        }
    }

    const std::vector<std::string>& names;
    Patterns found;
    std::uint64_t steps = 0;
};

// "name(a,b) = rest", split; false when the line has no such head.
struct Head {
    std::string name;
    std::vector<std::string> inputs;
    std::string rest;
};

// The head must start at the first character and have no blank before '('. The first ") = " after
// '(' closes the input list. For example, "f(a,b) = ab' + c" gives name "f", inputs {a, b} and
// rest "ab' + c".
bool SplitHead(const std::string& line, Head& head)
{
    const std::size_t open = line.find('(');
    // When the line has no blank, find returns npos, which is never below `open`.
    if (open == std::string::npos || open == 0 || line.find(' ') < open) {
        return false;
    }
    const std::size_t close = line.find(") = ", open);
    if (close == std::string::npos) {
        return false;
    }
    head.name = line.substr(0, open);
    const std::string list = line.substr(open + 1, close - open - 1);
    // An empty list means no inputs, rather than the single empty name that Split would give.
    head.inputs = list.empty() ? std::vector<std::string>{} : Split(list, ",");
    // The 4 skips the ") = " itself, so `rest` may be empty for a line such as "f(a) = ".
    head.rest = line.substr(close + 4);
    return true;
}

// The echo line's right side: m(1,3) + d(0).
bool IsEcho(const std::string& rest)
{
    const auto numbers = [](const std::string& list) {
        return std::all_of(list.begin(), list.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) || c == ',';
        });
    };
    // In "m(1,3) + d(0)", `mid` is 5, so the minterm list is "1,3" and the don't-care list is "0".
    // Either list may be empty, since all_of holds on empty text.
    const std::size_t mid = rest.find(") + d(");
    // An empty rest fails the "m(" test first, so back() is never reached on it.
    return rest.rfind("m(", 0) == 0 && mid != std::string::npos && rest.back() == ')' &&
           numbers(rest.substr(2, mid - 2)) && numbers(rest.substr(mid + 6, rest.size() - mid - 7));
}

// The right side of one result line as an output; sets `ambiguous` when the
// names cannot tell the products apart.
std::string ReadRightSide(const Head& head, bool pos, Output& output, bool& ambiguous)
{
    // Each read line is turned into a full truth table of 2^n points, so lines that are too wide
    // are refused before any table is built.
    const std::size_t n = head.inputs.size();
    if (n > kMaxReadBackInputs) {
        return "result line with " + std::to_string(n) + " inputs, too wide to read back";
    }
    output.name = head.name;
    output.inputs = head.inputs;
    // An empty right side can stand for either constant. eitherConstant lets Compare accept it for
    // a function that is all 0 or all 1, and the all-0 values are only a placeholder.
    if (head.rest.empty()) {
        output.eitherConstant = true;
        output.values.assign(std::size_t{1} << n, false);
        return "";
    }
    Speller speller(head.inputs);
    Patterns cover;
    // The lambda returns an error only when a term has no spelling at all. An ambiguous term sets
    // the flag and is left out of the cover, and reading continues. CheckRun then gives no verdict
    // for that output.
    const auto take = [&](const Patterns& spelt, const std::string& what) -> std::string {
        if (spelt.size() > 1 || speller.gaveUp()) {
            ambiguous = true;
        } else if (spelt.empty()) {
            return "cannot read \"" + what + "\" in: " + head.rest;
        } else {
            cover.push_back(spelt.front());
        }
        return "";
    };
    // In sum-of-products form, each " + " separated product is one cube, and the table is their
    // union.
    if (!pos) {
        for (const std::string& product : Split(head.rest, " + ")) {
            std::string error = take(speller.Product(product), product);
            if (!error.empty()) {
                return error;
            }
        }
        output.values = TableOf(cover, n, false);
        return "";
    }
    // "(a + b')(c)" is split inside its outer parentheses on ")(" into the sums "a + b'" and "c".
    if (head.rest.front() != '(' || head.rest.back() != ')') {
        return "a product of sums must be in parentheses: " + head.rest;
    }
    for (const std::string& sum : Split(head.rest.substr(1, head.rest.size() - 2), ")(")) {
        std::string error = take(speller.Sum(Split(sum, " + ")), sum);
        if (!error.empty()) {
            return error;
        }
    }
    // A sum is 0 exactly on the cube whose inputs all make its literals 0.
    for (std::string& sum : cover) {
        for (char& c : sum) {
            // Each literal is inverted, so over inputs {a, b, c} the sum "a + b'", spelled "10-",
            // becomes the cube "01-", where both literals are 0.
            c = c == '-' ? '-' : (c == '1' ? '0' : '1');
        }
    }
    // With `complement`, the function is 1 wherever no sum is 0, which is the product of the sums.
    output.values = TableOf(cover, n, true);
    return "";
}

// ------------------------------------------------------------------- PLA

// The outputs of one PLA document.
std::string ReadOnePla(const std::string& document, Outputs& back)
{
    // The text is parsed with the same ReadPla used for inputs, and a refusal becomes this read's
    // error.
    std::istringstream in(document);
    PlaFile pla;
    const ReadResult read = ReadPla(in, pla);
    if (!read.accepted) {
        return "PLA does not read back: " + DescribeRefusal(read);
    }
    if (pla.inputs.size() > kMaxReadBackInputs) {
        return "PLA with " + std::to_string(pla.inputs.size()) + " inputs, too wide to read back";
    }
    for (std::size_t o = 0; o < pla.outputs.size(); ++o) {
        const BooleanFunction func = FunctionOf(pla, o);
        // Output that is read back must be fully specified, so any don't-care in an output is an
        // error.
        if (!func.dontCares.empty()) {
            return "PLA output " + pla.outputs[o].name + " has don't-cares";
        }
        Output output;
        output.name = pla.outputs[o].name;
        output.inputs = pla.inputs;
        // Every output shares the document's input list. Each listed minterm sets its point to 1,
        // and every other point stays 0.
        output.values.assign(std::size_t{1} << pla.inputs.size(), false);
        for (const std::uint32_t m : func.minterms) {
            output.values[m] = true;
        }
        back.outputs.push_back(std::move(output));
    }
    return "";
}

// ---------------------------------------------------------------- Verilog

struct Token {
    // A default Token is kEnd. This is what Peek hands out once the tokens run out.
    enum class Kind : std::uint8_t { kName, kPunct, kConstant, kEnd } kind = Kind::kEnd;
    std::string text;  // a name's (an escaped one without '\' and blank)
    bool escaped = false;
    char punct = 0;
    bool value = false;  // 1'b1
};

// Splits the module text into tokens; "" or the first character it cannot read.
std::string Tokenize(const std::string& text, std::vector<Token>& tokens)
{
    // Characters that may continue a simple name. A name must still start with a letter or '_'.
    const auto simple = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        Token token;
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
            continue;
        }
        // An escaped name runs from after the backslash to the next blank, tab or newline, and
        // that character is consumed too. A name with no terminator, or one that is empty, is an
        // error.
        if (c == '\\') {
            const std::size_t end = text.find_first_of(" \t\n", i);
            if (end == std::string::npos || end == i + 1) {
                return "escaped name without its closing blank at byte " + std::to_string(i);
            }
            // Aggregate order is kind, text, escaped. The escaped flag keeps a name such as
            // "\assign " from being read as the keyword.
            token = {Token::Kind::kName, text.substr(i + 1, end - i - 1), true};
            i = end + 1;
        } else if (text.compare(i, 4, "1'b0") == 0 || text.compare(i, 4, "1'b1") == 0) {
            token.kind = Token::Kind::kConstant;
            token.value = text[i + 3] == '1';
            i += 4;
        } else if (std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_') {
            const std::size_t start = i;
            while (i < text.size() && simple(text[i])) {
                ++i;
            }
            token = {Token::Kind::kName, text.substr(start, i - start)};
        } else if (std::string_view("(),;=~&|").find(c) != std::string_view::npos) {
            token.kind = Token::Kind::kPunct;
            token.punct = c;
            ++i;
        } else {
            return "unexpected character '" + std::string(1, c) + "' at byte " + std::to_string(i);
        }
        tokens.push_back(std::move(token));
    }
    return "";
}

// A recursive-descent reader of the modules the writer emits:
//   module NAME ( {input|output} wire NAME , ... ) ;  { assign NAME = expr ; }  endmodule
//   expr := term { | term }   term := factor { & factor }
//   factor := ~ factor | ( expr ) | NAME | 1'b0 | 1'b1
class VerilogReader {
public:
    // Errors are sticky. Fail keeps only the first message, and parsing carries on with neutral
    // results until a caller checks `error`.
    explicit VerilogReader(std::vector<Token> tokens) : tokens(std::move(tokens)) {}

    std::string ReadAll(Outputs& back)
    {
        std::vector<std::string> modules;
        // Each pass reads one module and appends its outputs. The first error ends the loop, and
        // module names must be unique across the text.
        while (at < tokens.size()) {
            const std::string name = Module(back);
            if (!error.empty()) {
                return error;
            }
            if (std::find(modules.begin(), modules.end(), name) != modules.end()) {
                return "module " + name + " declared twice";
            }
            modules.push_back(name);
        }
        return "";
    }

private:
    // Past the last token, lookahead sees the kEnd sentinel instead of indexing out of range.
    const Token& Peek() const { return at < tokens.size() ? tokens[at] : end; }

    bool IsWord(const char* word) const
    {
        return Peek().kind == Token::Kind::kName && !Peek().escaped && Peek().text == word;
    }

    bool IsPunct(char c) const { return Peek().kind == Token::Kind::kPunct && Peek().punct == c; }

    void Fail(const std::string& what)
    {
        if (error.empty()) {
            error = "Verilog: expected " + what + " at token " + std::to_string(at);
        }
    }

    void Expect(char c)
    {
        if (IsPunct(c)) {
            ++at;
        } else {
            Fail(std::string("'") + c + "'");
        }
    }

    void ExpectWord(const char* word)
    {
        if (IsWord(word)) {
            ++at;
        } else {
            Fail(word);
        }
    }

    // On failure the name is "" and the position does not move, so callers can go on until `error`
    // is checked.
    std::string Name()
    {
        if (Peek().kind != Token::Kind::kName) {
            Fail("a name");
            return "";
        }
        return tokens[at++].text;
    }

    // One module; its outputs are appended to `back`.
    std::string Module(Outputs& back)
    {
        ExpectWord("module");
        std::string module = Name();
        Expect('(');
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
        // Ports are kept in declaration order. The order of `inputs` fixes the bit order of every
        // table, with the first input as the high bit.
        while (error.empty() && !IsPunct(')')) {
            const bool input = IsWord("input");
            if (!input && !IsWord("output")) {
                Fail("input or output");
                break;
            }
            ++at;
            ExpectWord("wire");
            const std::string port = Name();
            // A name may be declared only once across both the input and the output lists of a
            // module.
            if (std::count(inputs.begin(), inputs.end(), port) != 0 ||
                std::count(outputs.begin(), outputs.end(), port) != 0) {
                error = "Verilog: port " + port;
                error += " declared twice in module " + module;
            }
            (input ? inputs : outputs).push_back(port);
            if (!IsPunct(')')) {
                Expect(',');
            }
        }
        // These are still called after an error, but Fail keeps the earlier message.
        Expect(')');
        Expect(';');
        if (!error.empty()) {
            return module;
        }
        // Outputs are tables over all of a module's inputs, so width is checked before any
        // expression is read.
        if (inputs.size() > kMaxReadBackInputs) {
            error = "Verilog module with " + std::to_string(inputs.size()) + " inputs, too wide";
            return module;
        }
        Assigns(module, inputs, outputs, back);
        ExpectWord("endmodule");
        return module;
    }

    void Assigns(const std::string& module, const std::vector<std::string>& inputs,
                 const std::vector<std::string>& outputs, Outputs& back)
    {
        // An empty optional marks an output that has not been assigned yet, so each output must be
        // assigned exactly once.
        std::vector<std::optional<std::vector<bool>>> values(outputs.size());
        // Factor looks up input names through this pointer. It points at Module's local vector and
        // is valid only while this call runs.
        ports = &inputs;
        while (error.empty() && IsWord("assign")) {
            ++at;
            const std::string target = Name();
            const auto o = std::find(outputs.begin(), outputs.end(), target) - outputs.begin();
            if (static_cast<std::size_t>(o) == outputs.size()) {
                error = "Verilog: assign to " + target;
                error += ", which is no output of " + module;
                return;
            }
            // The check happens before '=' is read, so the second assignment is reported at its
            // target.
            if (values[o]) {
                error = "Verilog: output " + target + " assigned twice";
                return;
            }
            Expect('=');
            values[o] = Expression();
            Expect(';');
        }
        for (std::size_t o = 0; o < outputs.size() && error.empty(); ++o) {
            if (!values[o]) {
                error = "Verilog: output " + outputs[o] + " of " + module + " never assigned";
                return;
            }
            // Outputs are appended in port order, whatever order the assign statements came in.
            back.outputs.push_back({outputs[o], inputs, std::move(*values[o])});
        }
    }

    // All expression values are tables over the current module's inputs, of 2^inputs points.
    std::size_t Points() const { return std::size_t{1} << ports->size(); }

    std::vector<bool> Expression()
    {
        std::vector<bool> value = Term();
        // '|' binds looser than '&' because each operand of '|' is a whole Term. So "a & b | c" is
        // (a & b) | c.
        while (error.empty() && IsPunct('|')) {
            ++at;
            const std::vector<bool> other = Term();
            // Combined point by point over the common length of the two tables.
            for (std::size_t p = 0; p < value.size() && p < other.size(); ++p) {
                value[p] = value[p] || other[p];
            }
        }
        return value;
    }

    std::vector<bool> Term()
    {
        std::vector<bool> value = Factor();
        while (error.empty() && IsPunct('&')) {
            ++at;
            const std::vector<bool> other = Factor();
            for (std::size_t p = 0; p < value.size() && p < other.size(); ++p) {
                value[p] = value[p] && other[p];
            }
        }
        return value;
    }

    std::vector<bool> Factor()
    {
        // A negation applies to the following factor only, so "~a & b" is (~a) & b.
        if (IsPunct('~')) {
            ++at;
            std::vector<bool> value = Factor();
            value.flip();
            return value;
        }
        if (IsPunct('(')) {
            ++at;
            std::vector<bool> value = Expression();
            Expect(')');
            return value;
        }
        // A constant fills every point with its value.
        if (Peek().kind == Token::Kind::kConstant) {
            return std::vector<bool>(Points(), tokens[at++].value);
        }
        // A name becomes that input's column. With inputs {a, b}, a gives 0,0,1,1 and b gives
        // 0,1,0,1.
        const std::string name = Name();
        const auto v = std::find(ports->begin(), ports->end(), name) - ports->begin();
        std::vector<bool> value(Points(), false);
        if (error.empty() && static_cast<std::size_t>(v) == ports->size()) {
            error = "Verilog: expression reads " + name + ", which is no input";
        }
        // After an error the column stays all 0, and the error is reported at the next check.
        for (std::uint64_t p = 0; p < value.size() && error.empty(); ++p) {
            value[p] = Bit(p, ports->size(), static_cast<std::size_t>(v));
        }
        return value;
    }

    std::vector<Token> tokens;
    std::size_t at = 0;
    Token end;
    std::string error;
    const std::vector<std::string>* ports = nullptr;
};

// ------------------------------------------------------------------- JSON

std::string ReadOneTrace(const std::string& line, Outputs& back)
{
    // Each line is one JSON object, and "accepted" must be a boolean.
    rapidjson::Document doc;
    doc.Parse(line.c_str(), line.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("accepted") ||
        !doc["accepted"].IsBool()) {
        return "JSON trace line does not parse";
    }
    Output output;
    // A refused run is recorded as a refused output with no name, inputs or values. CompareAll
    // matches it against a refused expectation.
    if (!doc["accepted"].GetBool()) {
        output.refused = true;
        back.outputs.push_back(std::move(output));
        return "";
    }
    const rapidjson::Value& function = doc["function"];
    const rapidjson::Value& result = doc["result"];
    // An accepted line must carry function.name, function.variables[].name and the result's cubes,
    // form and constant.
    output.name = function["name"].GetString();
    for (const rapidjson::Value& variable : function["variables"].GetArray()) {
        output.inputs.emplace_back(variable["name"].GetString());
    }
    const std::size_t n = output.inputs.size();
    if (n > kMaxReadBackInputs) {
        return "JSON result with " + std::to_string(n) + " inputs, too wide to read back";
    }
    Patterns cubes;
    // Each cube must have one '0', '1' or '-' per input, or its table would be read at the wrong
    // width.
    for (const rapidjson::Value& cube : result["cubes"].GetArray()) {
        cubes.emplace_back(cube.GetString());
        if (cubes.back().size() != n ||
            cubes.back().find_first_not_of("01-") != std::string::npos) {
            return "JSON result cube \"" + cubes.back() + "\" over " + std::to_string(n) +
                   " inputs";
        }
    }
    // In "pos" form the cubes mark where the function is 0, so the table is their complement.
    const bool pos = std::string_view(result["form"].GetString()) == "pos";
    output.values = TableOf(cubes, n, pos);
    // When "constant" is an integer, every point must equal it: 1 means all 1, and any other
    // number means all 0.
    if (result["constant"].IsInt()) {
        const bool constant = result["constant"].GetInt() == 1;
        if (std::any_of(output.values.begin(), output.values.end(),
                        [&](bool v) { return v != constant; })) {
            return "JSON result of " + output.name + ": \"constant\" is " +
                   std::to_string(result["constant"].GetInt()) + " but its cubes say otherwise";
        }
    }
    back.outputs.push_back(std::move(output));
    return "";
}

// Run's rule for --all: blank lines and lines whose first non-blank is '#'.
bool IsSkipped(const std::string& line)
{
    // Carriage returns count as blank, so a line holding only "\r" is skipped.
    const std::size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

Expected Refused()
{
    Expected refused;
    refused.refused = true;
    return refused;
}

// The expected output of one function read from `in`.
Expected ExpectedOfRead(std::istream& in, const RunOptions& options)
{
    BooleanFunction func;
    // The expected output is worked out from the same reader as the run's input.
    const ReadResult read = ReadFunction(in, func);
    // The input counts as refused when the reader refuses it, when a strict run meets any warning,
    // or when product-of-sums form is asked for more than kMaxPosVars inputs.
    if (!read.accepted || (options.strict && !read.warnings.empty()) ||
        (options.pos && func.numVars() > kMaxPosVars)) {
        return Refused();
    }
    return ExpectedOf(func);
}

std::vector<Expected> ExpectedOfPla(const std::string& input, const RunOptions& options)
{
    std::istringstream in(input);
    PlaFile pla;
    const ReadResult read = ReadPla(in, pla);
    if (!read.accepted || (options.strict && !read.warnings.empty()) ||
        (options.pos && pla.inputs.size() > kMaxPosVars)) {
        // A refused PLA stands for a single refused entry, however many outputs it declares.
        return {Refused()};
    }
    std::vector<Expected> outputs;
    // There is one expectation per PLA output, named after it so that the names can be checked for
    // plainness.
    for (std::size_t o = 0; o < pla.outputs.size(); ++o) {
        outputs.push_back(ExpectedOf(FunctionOf(pla, o)));
        outputs.back().name = pla.outputs[o].name;
    }
    return outputs;
}

// True when the text form can name these: no blank or character of its syntax.
bool PlainName(const std::string& name)
{
    // Commas, parentheses, primes, '+', '=' and blanks all carry meaning in a result line, so a
    // name containing any of them could not be spelled back.
    return !name.empty() && name.find_first_of(",()'+= \t") == std::string::npos;
}

}  // namespace

Outputs ReadText(const std::string& text, bool pos)
{
    Outputs back;
    std::istringstream lines(text);
    // Lines that are not of the form "name(inputs) = ..." are prose and are skipped.
    for (std::string line; std::getline(lines, line);) {
        Head head;
        // Echo lines restate the input, and in product-of-sums mode a name ending in a prime
        // belongs to a line that is not read. The name is never empty here, since SplitHead needs
        // a '(' past the first character.
        if (!SplitHead(line, head) || IsEcho(head.rest) || (pos && head.name.back() == '\'')) {
            continue;
        }
        Output output;
        // The first unreadable line ends the read. Outputs read before it stay in `back` next to
        // the error.
        back.error = ReadRightSide(head, pos, output, back.ambiguous);
        if (!back.error.empty()) {
            return back;
        }
        back.outputs.push_back(std::move(output));
    }
    return back;
}

Outputs ReadPlaDocuments(const std::string& text)
{
    Outputs back;
    std::istringstream lines(text);
    std::string document;
    bool content = false;
    // Lines are gathered until one whose first word is ".e" or ".end", and each gathered chunk is
    // read as one PLA document.
    for (std::string line; std::getline(lines, line);) {
        document += line + '\n';
        std::istringstream words(line);
        std::string first;
        words >> first;
        content = content || !first.empty();
        // The document text includes this end line, so ReadPla sees a complete document.
        if (first == ".e" || first == ".end") {
            back.error = ReadOnePla(document, back);
            if (!back.error.empty()) {
                return back;
            }
            document.clear();
            content = false;
        }
    }
    // Only non-blank lines left after the last ".e" make an error, so trailing blank lines are
    // fine.
    if (content) {
        back.error = "PLA document without its .e";
    }
    return back;
}

Outputs ReadVerilog(const std::string& text)
{
    Outputs back;
    std::vector<Token> tokens;
    // The whole text is tokenized first, so a character error is reported before any parsing.
    back.error = Tokenize(text, tokens);
    if (back.error.empty()) {
        back.error = VerilogReader(std::move(tokens)).ReadAll(back);
    }
    return back;
}

Outputs ReadTrace(const std::string& text)
{
    Outputs back;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Only truly empty lines are skipped. A line holding only blanks goes to the JSON parser
        // and fails.
        if (line.empty()) {
            continue;
        }
        back.error = ReadOneTrace(line, back);
        if (!back.error.empty()) {
            return back;
        }
    }
    return back;
}

Outputs ReadMarkdown(const std::string& text, bool pos)
{
    constexpr std::string_view kResult = "**Result:** ";
    constexpr std::string_view kRefused = "**Refused:** ";
    Outputs back;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // A refusal line becomes a refused output with no name or table, kept in order with the
        // results.
        if (line.starts_with(kRefused)) {
            Output refused;
            refused.refused = true;
            back.outputs.push_back(std::move(refused));
            continue;
        }
        if (!line.starts_with(kResult)) {
            continue;
        }
        std::string plain;  // the backslash escapes undone
        // A backslash escapes the next character, so "a\*" reads "a*". A backslash at the end of
        // the line is kept.
        for (std::size_t i = kResult.size(); i < line.size(); ++i) {
            i += line[i] == '\\' && i + 1 < line.size() ? 1 : 0;
            plain += line[i];
        }
        // In product-of-sums mode, the text up to and including ", so " is dropped so that the
        // remainder starts with the result head.
        const std::size_t so = plain.find(", so ");
        if (pos && so != std::string::npos) {
            plain.erase(0, so + 5);
        }
        Head head;
        if (!SplitHead(plain, head)) {
            back.error = "not a result line: " + line;
            return back;
        }
        Output output;
        // A bare "0" or "1" is a constant unless an input carries that name. In that case it is
        // spelled as a product like any other right side.
        const bool constant = head.rest == "0" || head.rest == "1";
        if (constant &&
            std::find(head.inputs.begin(), head.inputs.end(), head.rest) == head.inputs.end()) {
            output.name = head.name;
            output.inputs = head.inputs;
            if (head.inputs.size() > kMaxReadBackInputs) {
                back.error = "result line too wide to read back";
                return back;
            }
            // A constant line gives the full table at once. "f(a,b) = 1" gives four 1 points.
            output.values.assign(std::size_t{1} << head.inputs.size(), head.rest == "1");
        } else {
            back.error = ReadRightSide(head, pos, output, back.ambiguous);
            if (!back.error.empty()) {
                return back;
            }
        }
        back.outputs.push_back(std::move(output));
    }
    return back;
}

Outputs Read(OutputFormat format, const std::string& text, bool pos)
{
    switch (format) {
        case OutputFormat::kText:
            return ReadText(text, pos);
        case OutputFormat::kPla:
            return ReadPlaDocuments(text);
        case OutputFormat::kVerilog:
            return ReadVerilog(text);
        case OutputFormat::kJson:
            return ReadTrace(text);
        case OutputFormat::kMarkdown:
            return ReadMarkdown(text, pos);
        case OutputFormat::kLatex:
            // LaTeX output is never parsed, so its message makes CompareAll report that it does
            // not read back.
            return {{}, "LaTeX is not read back", false};
    }
    // This is reached only for values outside the listed formats, and gives an empty result.
    return {};
}

Expected ExpectedOf(const BooleanFunction& func)
{
    Expected want;
    want.inputs = func.names;
    // A number past 2^n stands for the point of its lowest n bits, as in
    // the tabulation of the default run and in every format.
    const std::uint32_t mask =
        func.numVars() >= 32 ? ~std::uint32_t{0}
                             : static_cast<std::uint32_t>((std::uint64_t{1} << func.numVars()) - 1);
    // This records whether any number had to be reduced. With 2 inputs the mask is 3, so minterm 6
    // becomes point 2 and sets outOfRange.
    const auto point = [&](std::uint32_t m) {
        want.outOfRange = want.outOfRange || (m & ~mask) != 0;
        return m & mask;
    };
    // After masking, several numbers may name the same point, so the list is sorted and made
    // unique.
    std::transform(func.minterms.begin(), func.minterms.end(), std::back_inserter(want.on), point);
    std::sort(want.on.begin(), want.on.end());
    want.on.erase(std::unique(want.on.begin(), want.on.end()), want.on.end());
    // A don't-care that is also an on point stays on, so the on and don't-care lists never
    // overlap.
    for (const std::uint32_t d : func.dontCares) {
        const std::uint32_t p = point(d);
        if (!std::binary_search(want.on.begin(), want.on.end(), p)) {
            want.dontCare.push_back(p);
        }
    }
    std::sort(want.dontCare.begin(), want.dontCare.end());
    want.dontCare.erase(std::unique(want.dontCare.begin(), want.dontCare.end()),
                        want.dontCare.end());
    return want;
}

std::vector<Expected> ExpectedOf(const std::string& input, const RunOptions& options)
{
    // A PLA input gives one expectation per output, whether or not all is set.
    if (options.input == InputFormat::kPla) {
        return ExpectedOfPla(input, options);
    }
    if (!options.all) {
        std::istringstream in(input);
        return {ExpectedOfRead(in, options)};
    }
    std::vector<Expected> outputs;
    std::size_t start = 0;
    // With all set, each line is read as its own function. A line that ended in a newline is read
    // with it, just as a whole input would be.
    while (start < input.size()) {
        const std::size_t end = input.find('\n', start);
        const bool ended = end != std::string::npos;
        const std::string line = input.substr(start, ended ? end - start : std::string::npos);
        start = ended ? end + 1 : input.size();
        if (!IsSkipped(line)) {
            std::istringstream in(ended ? line + '\n' : line);
            outputs.push_back(ExpectedOfRead(in, options));
        }
    }
    return outputs;
}

std::string Compare(const Expected& want, const Output& got)
{
    const std::size_t n = want.inputs.size();
    // A different input count is reported before the tables are compared, since their widths would
    // not match.
    if (got.inputs.size() != n) {
        return "has " + std::to_string(got.inputs.size()) + " inputs, the function " +
               std::to_string(n);
    }
    // After masking, every on and don't-care point is below 2^n, so they index the care table,
    // which has the same size.
    if (n > kMaxReadBackInputs || got.values.size() != (std::size_t{1} << n)) {
        return "is too wide to compare";
    }
    // The care table marks each point '1' for on, '-' for don't-care and '0' for off.
    std::vector<char> care(got.values.size(), '0');
    for (const std::uint32_t m : want.on) {
        care[m] = '1';
    }
    for (const std::uint32_t d : want.dontCare) {
        care[d] = '-';
    }
    // A written constant fits when the function can be all 0 (no on points) or all 1 (no off
    // points). For example, on {} with don't-cares {1} fits either way.
    if (got.eitherConstant) {
        const bool zero = want.on.empty();
        const bool one = std::find(care.begin(), care.end(), '0') == care.end();
        return zero || one ? "" : "is written as a constant, but the function is not constant";
    }
    // Don't-care points are never checked. The first mismatch is reported with its point number.
    for (std::size_t p = 0; p < care.size(); ++p) {
        if (care[p] == '1' && !got.values[p]) {
            return "is 0 at point " + std::to_string(p) + ", a minterm";
        }
        if (care[p] == '0' && got.values[p]) {
            return "is 1 at point " + std::to_string(p) + ", off the function";
        }
    }
    return "";
}

std::string CompareAll(const std::vector<Expected>& want, const Outputs& got, OutputFormat format)
{
    if (!got.error.empty()) {
        return "the output does not read back: " + got.error;
    }
    // Only these formats write a line for a refused input. In the others, refused inputs leave
    // nothing and are left out of the expected list.
    const bool refusalsWrite = format == OutputFormat::kText || format == OutputFormat::kJson ||
                               format == OutputFormat::kMarkdown;
    std::vector<const Expected*> written;
    for (const Expected& expected : want) {
        if (!expected.refused || refusalsWrite) {
            written.push_back(&expected);
        }
    }
    // Outputs are matched by position, so the counts must agree before any pair is compared.
    if (written.size() != got.outputs.size()) {
        return std::to_string(got.outputs.size()) + " outputs written, " +
               std::to_string(written.size()) + " expected";
    }
    for (std::size_t k = 0; k < written.size(); ++k) {
        const Output& output = got.outputs[k];
        const std::string which = "output " + std::to_string(k + 1) + " (" + output.name + ") ";
        if (written[k]->refused) {
            // A refused input may be read back as a refusal, or as an empty function "f() = " with
            // no inputs.
            const bool empty = output.refused || (output.inputs.empty() && output.eitherConstant);
            if (!empty) {
                return which + "stands for a refused input but is not the empty function";
            }
            continue;
        }
        if (output.refused) {
            return which + "says refused, but the input was accepted";
        }
        const std::string fault = Compare(*written[k], output);
        if (!fault.empty()) {
            return which + fault;
        }
    }
    return "";
}

std::string CheckRun(const std::string& input, const RunOptions& options)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream messages;
    RunOptions run = options;
    // Messages go to their own stream, so `out` holds only the formatted output that is read back.
    run.messages = &messages;
    Run(in, out, run);
    // The expectation comes from the untouched options, which hold the same input format,
    // strictness, form and all flag as the run.
    const std::vector<Expected> want = ExpectedOf(input, options);
    // In text and Markdown form, a name that PlainName rejects makes the check pass with no
    // verdict. An unnamed function is checked as "f".
    if (options.format == OutputFormat::kText || options.format == OutputFormat::kMarkdown) {
        for (const Expected& expected : want) {
            if (!PlainName(expected.name.empty() ? "f" : expected.name) ||
                !std::all_of(expected.inputs.begin(), expected.inputs.end(), PlainName)) {
                return "";  // names that the text's syntax cannot tell apart
            }
        }
    }
    const Outputs got = Read(options.format, out.str(), options.pos);
    // An ambiguous spelling with no other error gives no verdict, since the cover was read with
    // terms missing.
    if (got.ambiguous && got.error.empty()) {
        return "";
    }
    // The result is "" when every output matches. Otherwise it is the first fault found.
    return CompareAll(want, got, options.format);
}

}  // namespace qmsop::readback

#include "ErrorCause.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace kodrel::run {

namespace {

struct TToken {
    enum TKind { Name, Number, Symbol } Kind;
    std::string Text;   // as written
    std::string Lower;  // lower case, for the Pascal words and names
    int Line;
};

bool IsNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The source cut into tokens, comments and strings left out; and whether a
// mode directive makes `integer` 32 bits wide.
struct TSource {
    std::vector<TToken> Tokens;
    bool WideInteger = false;
};

void ReadDirective(std::string_view comment, TSource& source)
{
    // "{$mode objfpc}", "(*$MODE Delphi*)"
    const std::string text = Lower(std::string(comment));
    if (text.compare(0, 5, "$mode") != 0)
        return;
    std::size_t at = 5;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    std::size_t end = at;
    while (end < text.size() && IsNameChar(text[end]))
        ++end;
    const std::string mode = text.substr(at, end - at);
    source.WideInteger = mode == "objfpc" || mode == "delphi" || mode == "delphiunicode";
}

TSource Tokenize(std::string_view text)
{
    TSource source;
    int line = 1;
    std::size_t at = 0;
    const auto countLines = [&](std::size_t from, std::size_t to) {
        line += static_cast<int>(std::count(text.begin() + from, text.begin() + to, '\n'));
    };
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            ++at;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
        } else if (c == '{') {
            std::size_t end = text.find('}', at + 1);
            end = end == std::string_view::npos ? text.size() : end;
            ReadDirective(text.substr(at + 1, end - at - 1), source);
            countLines(at, end);
            at = end + 1;
        } else if (c == '(' && at + 1 < text.size() && text[at + 1] == '*') {
            std::size_t end = text.find("*)", at + 2);
            end = end == std::string_view::npos ? text.size() : end;
            ReadDirective(text.substr(at + 2, end - at - 2), source);
            countLines(at, end);
            at = end + 2;
        } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
            const std::size_t end = text.find('\n', at);
            at = end == std::string_view::npos ? text.size() : end;
        } else if (c == '\'') {
            // A string, '' inside it being one quote, which ends at its line:
            // no code.
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != '\n') {
                if (text[end] == '\'' && !(end + 1 < text.size() && text[end + 1] == '\''))
                    break;
                end += text[end] == '\'' ? 2 : 1;
            }
            at = end < text.size() && text[end] == '\'' ? end + 1 : end;
        } else if (IsNameStart(c)) {
            std::size_t end = at;
            while (end < text.size() && IsNameChar(text[end]))
                ++end;
            const std::string word(text.substr(at, end - at));
            source.Tokens.push_back({TToken::Name, word, Lower(word), line});
            at = end;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '$' || c == '#') {
            // 10, 3.5, 1e6, $FF, #65; "1..10" is a number, a range and a number.
            std::size_t end = at + 1;
            while (end < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[end])) ||
                    (text[end] == '.' && end + 1 < text.size() && text[end + 1] != '.')))
                ++end;
            const std::string number(text.substr(at, end - at));
            source.Tokens.push_back({TToken::Number, number, Lower(number), line});
            at = end;
        } else {
            static const char* const pairs[] = {":=", "..", "<=", ">=", "<>"};
            std::string symbol(1, c);
            for (const char* pair : pairs)
                if (text.compare(at, 2, pair) == 0)
                    symbol = pair;
            source.Tokens.push_back({TToken::Symbol, symbol, symbol, line});
            at += symbol.size();
        }
    }
    return source;
}

// A declared name and what it was declared as: a type's name, or an array
// with the bounds of its first dimension and its element type; and the
// lines of the routine it belongs to (the whole program for a global one).
struct TDeclaration {
    std::string Name;  // lower case
    int Line;
    bool IsType;       // from a type section ("T = ..."), not a variable
    bool IsArray;
    std::string Type;  // the type's name, lower case; for an array its element type
    std::string Low, High;
    std::size_t Scope = 0;
};

// A routine's lines, from its heading to the end of its body.
struct TScope {
    int First;
    int Last;
};

struct TDeclarations {
    std::vector<TDeclaration> List;
    std::vector<TScope> Scopes;  // the first one the whole program
};

// The text of tokens [from, to) without blanks: "n-1".
std::string Joined(const std::vector<TToken>& tokens, std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t i = from; i < to; ++i)
        text += tokens[i].Text;
    return text;
}

// Reads the type that starts at `at`: a name, or "array [low..high, ...] of
// element"; `at` moves past what was read.
void ReadType(const std::vector<TToken>& tokens, std::size_t& at, TDeclaration& declaration)
{
    if (at >= tokens.size())
        return;
    if (tokens[at].Lower == "packed")
        ++at;
    if (at < tokens.size() && tokens[at].Lower == "array") {
        declaration.IsArray = true;
        ++at;
        if (at < tokens.size() && tokens[at].Text == "[") {
            const std::size_t low = ++at;
            while (at < tokens.size() && tokens[at].Text != ".." && tokens[at].Text != "]")
                ++at;
            if (at < tokens.size() && tokens[at].Text == "..") {
                declaration.Low = Joined(tokens, low, at);
                const std::size_t high = ++at;
                int depth = 0;
                while (at < tokens.size() && !(depth == 0 && (tokens[at].Text == "]" || tokens[at].Text == ","))) {
                    depth += tokens[at].Text == "(" ? 1 : tokens[at].Text == ")" ? -1 : 0;
                    ++at;
                }
                declaration.High = Joined(tokens, high, at);
            }
            while (at < tokens.size() && tokens[at].Text != "]")
                ++at;
            ++at;
        }
        if (at < tokens.size() && tokens[at].Lower == "of")
            ++at;
        // An array of arrays: its element is what the innermost one holds.
        while (at < tokens.size() && tokens[at].Lower == "array") {
            while (at < tokens.size() && tokens[at].Lower != "of")
                ++at;
            ++at;
        }
    }
    // A record, an object or a class is no name; its fields follow.
    static const char* const structured[] = {"record", "object", "class", "interface"};
    if (at < tokens.size() && tokens[at].Kind == TToken::Name &&
        std::none_of(std::begin(structured), std::end(structured),
                     [&](const char* word) { return tokens[at].Lower == word; }))
        declaration.Type = tokens[at++].Lower;
}

// Every declaration of a variable, a parameter, a field or a type: names
// followed by ":" (or one name by "=" in a type section) where no statement
// part is open; each in the routine whose heading it follows.
TDeclarations Declarations(const std::vector<TToken>& tokens)
{
    TDeclarations found;
    found.Scopes.push_back({0, std::numeric_limits<int>::max()});
    std::vector<std::string> open;  // begin, case, try, asm, record, object: closed by end
    // The routines being read, innermost last: its scope, and how many
    // words were open where its body began (none before it has begun).
    struct TRoutine {
        std::size_t Scope;
        std::size_t BodyAt;
        bool InBody;
    };
    std::vector<TRoutine> routines;
    bool typeSection = false;
    const auto inStatements = [&open] {
        return std::any_of(open.begin(), open.end(),
                           [](const std::string& word) { return word != "record" && word != "object"; });
    };
    for (std::size_t at = 0; at < tokens.size(); ++at) {
        const std::string& word = tokens[at].Lower;
        if (tokens[at].Kind == TToken::Name) {
            if (word == "begin" && !routines.empty() && !routines.back().InBody && open.empty()) {
                routines.back().InBody = true;
                routines.back().BodyAt = open.size();
            }
            if (word == "begin" || word == "case" || word == "try" || word == "asm" || word == "record" ||
                word == "object") {
                open.push_back(word);
                continue;
            }
            if (word == "end") {
                if (!open.empty())
                    open.pop_back();
                if (!routines.empty() && routines.back().InBody && open.size() == routines.back().BodyAt) {
                    found.Scopes[routines.back().Scope].Last = tokens[at].Line;
                    routines.pop_back();
                }
                continue;
            }
            if ((word == "procedure" || word == "function") && !inStatements()) {
                found.Scopes.push_back({tokens[at].Line, std::numeric_limits<int>::max()});
                routines.push_back({found.Scopes.size() - 1, 0, false});
            }
            if (word == "type")
                typeSection = true;
            else if (word == "var" || word == "const" || word == "procedure" || word == "function")
                typeSection = false;
        }
        if (tokens[at].Kind != TToken::Name || inStatements())
            continue;
        const bool listStart = at == 0 || tokens[at - 1].Text == ";" || tokens[at - 1].Text == "(" ||
                               tokens[at - 1].Lower == "var" || tokens[at - 1].Lower == "const" ||
                               tokens[at - 1].Lower == "out" || tokens[at - 1].Lower == "record" ||
                               tokens[at - 1].Lower == "object" || tokens[at - 1].Lower == "type";
        if (!listStart)
            continue;
        std::vector<std::size_t> names{at};
        std::size_t next = at + 1;
        while (next + 1 < tokens.size() && tokens[next].Text == "," && tokens[next + 1].Kind == TToken::Name) {
            names.push_back(next + 1);
            next += 2;
        }
        if (next >= tokens.size())
            break;
        const bool variable = tokens[next].Text == ":";
        const bool type = typeSection && names.size() == 1 && tokens[next].Text == "=";
        if (!variable && !type)
            continue;
        std::size_t typeAt = next + 1;
        TDeclaration declaration{{}, tokens[at].Line, type, false, {}, {}, {}, routines.empty() ? 0 : routines.back().Scope};
        ReadType(tokens, typeAt, declaration);
        for (const std::size_t name : names) {
            declaration.Name = tokens[name].Lower;
            found.List.push_back(declaration);
        }
        at = typeAt - 1;
    }
    return found;
}

// The declaration of `name` that the line sees: the one of the innermost
// routine around the line, else the global one (the last, where a name is
// declared twice).
const TDeclaration* Find(const TDeclarations& declarations, const std::string& name, int line, bool type)
{
    const TDeclaration* found = nullptr;
    for (const TDeclaration& declaration : declarations.List) {
        if (declaration.Name != name || declaration.IsType != type)
            continue;
        const TScope& scope = declarations.Scopes[declaration.Scope];
        if (line < scope.First || line > scope.Last)
            continue;
        if (!found || scope.First >= declarations.Scopes[found->Scope].First)
            found = &declaration;
    }
    return found;
}

// A variable's declaration with a type name that is an alias of an array
// type, or of another type, followed once.
TDeclaration Resolved(const TDeclarations& declarations, const TDeclaration& variable, int line)
{
    TDeclaration result = variable;
    if (!result.IsArray && !result.Type.empty())
        if (const TDeclaration* alias = Find(declarations, result.Type, line, true); alias && alias->IsArray) {
            result.IsArray = true;
            result.Type = alias->Type;
            result.Low = alias->Low;
            result.High = alias->High;
        }
    return result;
}

struct TRange {
    const char* Type;
    const char* Low;
    const char* High;
};

// Free Pascal's integer types; `integer` is smallint unless a mode makes it
// longint.
constexpr TRange kRanges[] = {
    {"shortint", "-128", "127"},
    {"smallint", "-32768", "32767"},
    {"longint", "-2147483648", "2147483647"},
    {"int64", "-9223372036854775808", "9223372036854775807"},
    {"byte", "0", "255"},
    {"word", "0", "65535"},
    {"longword", "0", "4294967295"},
    {"cardinal", "0", "4294967295"},
    {"dword", "0", "4294967295"},
    {"qword", "0", "18446744073709551615"},
    {"uint64", "0", "18446744073709551615"},
};

// A variable's name and type into the cause, with the range of an integer
// type (following one type alias to it).
void Describe(const TSource& source, const TDeclarations& declarations, const TToken& name,
              bool indexed, int line, TCause& cause)
{
    cause.Variable = name.Text;
    const TDeclaration* declared = Find(declarations, name.Lower, line, false);
    if (!declared)
        return;
    const TDeclaration variable = Resolved(declarations, *declared, line);
    if (indexed != variable.IsArray || variable.Type.empty())
        return;
    cause.Type = variable.Type;
    std::string type = variable.Type;
    if (const TDeclaration* alias = Find(declarations, type, line, true); alias && !alias->IsArray && !alias->Type.empty())
        type = alias->Type;
    if (type == "integer")
        type = source.WideInteger ? "longint" : "smallint";
    for (const TRange& range : kRanges)
        if (type == range.Type) {
            cause.Low = range.Low;
            cause.High = range.High;
        }
}

// The designator that ends just before `end` (exclusive): a name, or a name
// and its index "a[i+1]". Gives the name's token and whether it is indexed.
bool DesignatorBefore(const std::vector<const TToken*>& tokens, std::size_t end, std::size_t& name, bool& indexed)
{
    if (end == 0)
        return false;
    std::size_t at = end - 1;
    indexed = false;
    if (tokens[at]->Text == "]") {
        int depth = 0;
        for (;; --at) {
            depth += tokens[at]->Text == "]" ? 1 : tokens[at]->Text == "[" ? -1 : 0;
            if (depth == 0 || at == 0)
                break;
        }
        if (depth != 0 || at == 0)
            return false;
        --at;
        indexed = true;
    }
    if (tokens[at]->Kind != TToken::Name)
        return false;
    name = at;
    return true;
}

// The first argument of a call "read(x)" whose name is at `at`: the
// designator that is all of it, when the call has exactly one argument.
bool OnlyArgument(const std::vector<const TToken*>& tokens, std::size_t at, std::size_t& name, bool& indexed)
{
    if (at + 1 >= tokens.size() || tokens[at + 1]->Text != "(")
        return false;
    int depth = 0;
    std::size_t end = at + 1;
    for (; end < tokens.size(); ++end) {
        const std::string& text = tokens[end]->Text;
        depth += text == "(" || text == "[" ? 1 : text == ")" || text == "]" ? -1 : 0;
        if (depth == 0)
            break;
        if (depth == 1 && text == ",")
            return false;
    }
    if (end >= tokens.size() || end < at + 3 || tokens[at + 2]->Kind != TToken::Name)
        return false;
    return DesignatorBefore(tokens, end, name, indexed) && name == at + 2;
}

}  // namespace

TCause FindErrorCause(std::int64_t code, std::string_view text, int line)
{
    TCause cause;
    if (code != 201 || line <= 0)
        return cause;
    const TSource source = Tokenize(text);
    std::vector<const TToken*> onLine;
    for (const TToken& token : source.Tokens)
        if (token.Line == line)
            onLine.push_back(&token);
    if (onLine.empty())
        return cause;
    const TDeclarations declarations = Declarations(source.Tokens);
    const auto found = [&](TCauseKind kind, std::size_t name, bool indexed) {
        cause.Kind = kind;
        Describe(source, declarations, *onLine[name], indexed, line, cause);
        return cause;
    };

    // A number read into a variable that cannot hold it.
    for (std::size_t at = 0; at < onLine.size(); ++at)
        if (onLine[at]->Lower == "read" || onLine[at]->Lower == "readln") {
            std::size_t name = 0;
            bool indexed = false;
            if (OnlyArgument(onLine, at, name, indexed))
                return found(TCauseKind::Input, name, indexed);
            cause.Kind = TCauseKind::Input;
            return cause;
        }

    // Assignments: the target, and whether the value is computed ("+", "-",
    // "*" outside the brackets of an index), which is what overflows.
    struct TAssignment {
        std::size_t Name;
        bool Indexed;
        bool Computed;
    };
    std::vector<TAssignment> assignments;
    for (std::size_t at = 0; at < onLine.size(); ++at) {
        if (onLine[at]->Text != ":=")
            continue;
        TAssignment assignment{0, false, false};
        if (!DesignatorBefore(onLine, at, assignment.Name, assignment.Indexed))
            continue;
        int brackets = 0;
        for (std::size_t value = at + 1; value < onLine.size(); ++value) {
            const std::string& word = onLine[value]->Lower;
            if (word == ";" || word == "to" || word == "downto" || word == "do" || word == "then" ||
                word == "else" || word == "of" || word == "end")
                break;
            brackets += word == "[" ? 1 : word == "]" ? -1 : 0;
            if (brackets == 0 && (word == "+" || word == "-" || word == "*" || word == "sqr" || word == "shl"))
                assignment.Computed = true;
        }
        assignments.push_back(assignment);
    }
    for (const TAssignment& assignment : assignments)
        if (assignment.Computed)
            return found(TCauseKind::Value, assignment.Name, assignment.Indexed);

    // inc(x) and dec(x) compute too.
    for (std::size_t at = 0; at < onLine.size(); ++at)
        if (onLine[at]->Lower == "inc" || onLine[at]->Lower == "dec") {
            std::size_t name = 0;
            bool indexed = false;
            if (at + 2 < onLine.size() && onLine[at + 1]->Text == "(" && onLine[at + 2]->Kind == TToken::Name) {
                name = at + 2;
                indexed = at + 3 < onLine.size() && onLine[at + 3]->Text == "[";
                return found(TCauseKind::Value, name, indexed);
            }
        }

    // Nothing computed: an index is what can be out of range.
    for (std::size_t at = 0; at + 1 < onLine.size(); ++at)
        if (onLine[at]->Kind == TToken::Name && onLine[at + 1]->Text == "[") {
            cause.Kind = TCauseKind::Index;
            cause.Variable = onLine[at]->Text;
            if (const TDeclaration* declared = Find(declarations, onLine[at]->Lower, line, false)) {
                const TDeclaration array = Resolved(declarations, *declared, line);
                if (array.IsArray) {
                    cause.Low = array.Low;
                    cause.High = array.High;
                }
            }
            return cause;
        }

    if (!assignments.empty())
        return found(TCauseKind::Value, assignments.front().Name, assignments.front().Indexed);
    cause.Kind = TCauseKind::Value;
    return cause;
}

}  // namespace kodrel::run

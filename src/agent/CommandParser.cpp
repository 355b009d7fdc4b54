/*
 * Splits a command line into positional arguments and named parameters. Parse empties both, feeds
 * each character to a Scan state machine, then lets finish close the last token. Names are stored
 * in upper-case ASCII in order of appearance, with an index from name to position, so lookups by
 * name ignore case and a repeated name is refused. For example, copy a.txt /Q /N=3 "b c" gives the
 * arguments copy, a.txt and b c, and the parameters Q (empty) and N = 3.
 */
#include "agent/CommandParser.h"

namespace quorbel {

namespace {

// Only a to z change, whatever the locale; other bytes pass through untouched.
std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool isSpecial(char c) {
    return c == ' ' || c == '/' || c == '=' || c == '"';
}

}  // namespace

// Reads the line one character at a time. Each state has its own handler; a handler returns
// false for a syntax error (or a repeated name), which ends the parse.
struct CommandParser::Scan {
    enum class State {
        Between,     // between tokens
        Bare,        // a bare argument
        SwitchName,  // after "/"
        ValueStart,  // after "/NAME="
        BareValue,   // an unquoted value
        Quoted,      // inside double quotes, an argument or a value
        Escaped,     // after "/" inside quotes
    };

    explicit Scan(CommandParser& owner) : parser(owner) {}

    CommandParser& parser;
    State state = State::Between;
    std::string item;
    std::string key;

    bool step(char c) {
        switch (state) {
            case State::Between:
                return between(c);
            case State::Bare:
                return bare(c);
            case State::SwitchName:
                return switchName(c);
            case State::ValueStart:
                return valueStart(c);
            case State::BareValue:
                return bareValue(c);
            case State::Quoted:
                return quoted(c);
            case State::Escaped:
                // The character after the escape is taken literally: inside quotes, a slash before
                // a double quote keeps the quote, and two slashes give one slash.
                item += c;
                state = State::Quoted;
                return true;
        }
        return false;
    }

    bool finish() {
        switch (state) {
            case State::Between:
                return true;
            case State::Bare:
                addArgument();
                return true;
            case State::SwitchName:
                // A trailing lone "/" names nothing: refused rather than stored under "".
                return !item.empty() && addSwitch();
            case State::ValueStart:
            case State::BareValue:
                // A line ending at /N= stores N with an empty value.
                return addParameter();
            case State::Quoted:
            case State::Escaped:
                return false;  // unclosed quote
        }
        return false;
    }

    bool between(char c) {
        if (c == ' ')
            return true;
        if (c == '/')
            return go(State::SwitchName);
        if (c == '"')
            return go(State::Quoted);
        if (c == '=')
            return false;
        item = c;
        return go(State::Bare);
    }

    bool bare(char c) {
        // A slash ends the argument without a space: a/b gives the argument a and the switch B.
        if (c == ' ' || c == '/') {
            addArgument();
            return go(c == ' ' ? State::Between : State::SwitchName);
        }
        if (c == '=' || c == '"')
            return false;
        item += c;
        return true;
    }

    bool switchName(char c) {
        if (!isSpecial(c)) {
            item += c;
            return true;
        }
        if (c == '=' && !item.empty()) {
            key = upperAscii(item);
            item.clear();
            return go(State::ValueStart);
        }
        if (c == ' ' && !item.empty())
            return addSwitch() && go(State::Between);
        // Reached for a quote or slash within the name, or for = or a space straight after the
        // slash, as in /A/B or /=.
        return false;
    }

    bool valueStart(char c) {
        if (c == '=')
            return false;
        if (c == '"')
            return go(State::Quoted);
        if (c == '/' || c == ' ')
            return addParameter() && go(c == ' ' ? State::Between : State::SwitchName);
        item += c;
        return go(State::BareValue);
    }

    bool bareValue(char c) {
        if (c == '"' || c == '=')
            return false;
        if (c == '/' || c == ' ')
            return addParameter() && go(c == ' ' ? State::Between : State::SwitchName);
        item += c;
        return true;
    }

    bool quoted(char c) {
        if (c == '/')
            return go(State::Escaped);
        if (c != '"') {
            item += c;
            return true;
        }
        // A set key means the quotes held the value after /NAME=; otherwise they held an argument,
        // which may be empty.
        if (key.empty())
            addArgument();
        else if (!addParameter())
            return false;
        return go(State::Between);
    }

    bool go(State next) {
        state = next;
        return true;
    }

    void addArgument() {
        parser.addArgument(std::move(item));
        item.clear();
        key.clear();
    }

    // The item under the key.
    bool addParameter() {
        // The moved-from strings are cleared so that the next token starts empty.
        bool added = parser.addParameter(std::move(key), std::move(item));
        item.clear();
        key.clear();
        return added;
    }

    // A switch without value: the item is the name.
    bool addSwitch() {
        key = upperAscii(item);
        item.clear();
        // The item is empty by now, so a switch is stored with an empty value.
        return addParameter();
    }
};

bool CommandParser::Parse(std::string_view sCmd) {
    // Cleared first so that one parser can be reused; a failed parse keeps whatever it stored
    // before the error.
    arguments_.clear();
    parameters_.clear();
    parameterIndex_.clear();
    Scan scan(*this);
    for (char c : sCmd)
        if (!scan.step(c))
            return false;
    return scan.finish();
}

int32_t CommandParser::ArgumentCount() const {
    return static_cast<int32_t>(arguments_.size());
}

std::string CommandParser::Argument(int32_t position) const {
    // Positions count from 1; a position out of range gives an empty text, the same as an empty
    // argument.
    if (position < 1 || static_cast<size_t>(position) > arguments_.size())
        return {};
    return arguments_[position - 1];
}

int32_t CommandParser::ParameterCount() const {
    return static_cast<int32_t>(parameters_.size());
}

std::string CommandParser::Parameter(std::string_view name) const {
    auto it = parameterIndex_.find(upperAscii(name));
    return it == parameterIndex_.end() ? std::string() : parameters_[it->second].second;
}

std::string CommandParser::Parameter(int32_t position) const {
    if (position < 1 || static_cast<size_t>(position) > parameters_.size())
        return {};
    return parameters_[position - 1].second;
}

bool CommandParser::ParameterExists(std::string_view name) const {
    return parameterIndex_.count(upperAscii(name)) != 0;
}

bool CommandParser::ParameterTest(std::string_view name) const {
    // A switch given without a value holds an empty text and so tests false; ParameterExists shows
    // that it is present.
    std::string value = upperAscii(Parameter(name));
    return value == "1" || value == "T" || value == "TRUE" || value == "Y" || value == "YES";
}

void CommandParser::addArgument(std::string text) {
    arguments_.push_back(std::move(text));
}

bool CommandParser::addParameter(std::string upperName, std::string value) {
    // The name is copied into the index before it is moved into the list; on a repeated name
    // nothing is stored and the parse fails.
    if (!parameterIndex_.emplace(upperName, parameters_.size()).second)
        return false;
    parameters_.emplace_back(std::move(upperName), std::move(value));
    return true;
}

}  // namespace quorbel

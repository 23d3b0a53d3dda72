/*
 * Parses JSON text into a document while recording the byte offset at which each value starts.
 * ParseJson runs the nlohmann SAX parser over an iterator that publishes how far it has read;
 * JsonDomBuilder receives the events, works out each token's place from that position and builds
 * the tree through a stack of open containers. The first refusal fills the JsonProblem and ends
 * the parse by returning false. Afterwards the recorded paths and line starts let ProblemAt place
 * a complaint about a field, so both sides must spell paths through JsonMember and JsonElement.
 */
#include "platform/JsonText.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace pw {

namespace {

using Json = nlohmann::json;

// Decides whether a key may stand bare in a path. An empty key, a leading digit or a byte outside
// ASCII letters, digits and underscore makes JsonMember quote it, which keeps a key holding a dot
// or bracket from reading like two path segments.
bool IsPlainName(std::string_view key) {
    if (key.empty() || (key[0] >= '0' && key[0] <= '9')) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNumberByte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// The first entry is 0 even for empty text, so Place finds a line for every offset. "a\nbc\n"
// gives 0, 2 and 5; the 5 is the end of the text, where a problem with a missing token may be
// placed.
std::vector<size_t> LineStarts(std::string_view text) {
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    return starts;
}

void Place(const std::vector<size_t>& lineStarts, size_t offset, JsonProblem& problem) {
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
    const auto line = static_cast<size_t>(after - lineStarts.begin());
    problem.line = static_cast<int>(line);
    problem.column = static_cast<int>(offset - lineStarts[line - 1] + 1);
}

// The parser's message without its "[json.exception...] parse error at line 1, column 5: "
// preamble; the place is reported by us, counted the same way for every kind of problem.
std::string Detail(const char* what) {
    const std::string_view text(what);
    if (const auto at = text.find("parse error at line "); at != std::string_view::npos) {
        if (const auto colon = text.find(": ", at); colon != std::string_view::npos) return std::string(text.substr(colon + 2));
    }
    // Messages without a position still carry the bracketed exception name, which is dropped here;
    // text in neither form is returned whole.
    if (const auto bracket = text.find("] "); bracket != std::string_view::npos) return std::string(text.substr(bracket + 2));
    return std::string(text);
}

// Hands the parser one byte at a time and leaves in `consumed` how far it has read, which
// is the only way a SAX handler can learn where in the text an event happened.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // Copies share the `consumed` target, so whichever copy the parser advances, the builder sees
    // the progress.
    CountingIterator(const char* at, const char** consumed) : at(at), consumed(consumed) {}
    reference operator*() const { return *at; }
    CountingIterator& operator++() {
        *consumed = ++at;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at == other.at; }
    bool operator!=(const CountingIterator& other) const { return at != other.at; }

private:
    const char* at;
    const char** consumed;
};

}  // namespace

// Builds the document from the parser's events, remembering where each value starts.
// Containers are held by pointer while open: a parent gains no new child until the open
// one is closed, so the pointers stay valid.
class JsonDomBuilder {
public:
    // `consumed` is a reference to the caller's pointer, not a copy of it, so Read() follows the
    // parser. The line starts are filled in before parsing because Refuse needs them at the first
    // problem.
    JsonDomBuilder(std::string_view text, const char* const& consumed, JsonDocument& document, JsonProblem& problem)
        : text(text), consumed(consumed), document(document), problem(problem) {
        document.lineStarts = LineStarts(text);
    }

    // A literal is reported as soon as its last byte is read, so its start lies a fixed length
    // back: 4 bytes for null and true, 5 for false.
    bool null() { return Scalar(Json(nullptr), Read() - 4, Read()); }
    bool boolean(bool value) { return Scalar(Json(value), Read() - (value ? 4 : 5), Read()); }
    bool number_integer(Json::number_integer_t value) { return Scalar(Json(value), NumberStart(), NumberEnd()); }
    bool number_unsigned(Json::number_unsigned_t value) { return Scalar(Json(value), NumberStart(), NumberEnd()); }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        return Scalar(Json(value), NumberStart(), NumberEnd());
    }
    bool string(Json::string_t& value) { return Scalar(Json(std::move(value)), StringStart(), Read()); }
    // JSON text has no binary values; the parser's SAX interface requires the handler all the
    // same.
    bool binary(Json::binary_t& value) { return Scalar(Json::binary(std::move(value)), Read(), Read()); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(Json::string_t& key) {
        Frame& top = frames.back();
        const size_t at = StringStart();
        // Checked before the slot is created, since operator[] would hand back the first value's
        // slot and the second value would overwrite it.
        if (top.node->contains(key)) return Refuse(at, JsonMember(top.path, key), "the field is given twice");
        // This inserts a null member for Insert to fill later. The object is a node-based map, so
        // the slot's address holds.
        top.member = &(*top.node)[key];
        top.key = std::move(key);
        top.keyStart = at;
        top.inMember = true;
        Took(Read(), true);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const Json::exception& failure) {
        // The parser's own position is the last byte it read, which for a bad literal or a
        // missing comma lies past the token to blame. That token starts after the last one
        // taken and the separator that may follow it.
        size_t offset = resume;
        auto skipBlanks = [&] {
            while (offset < text.size() && IsBlank(text[offset])) ++offset;
        };
        skipBlanks();
        if (offset < text.size() && text[offset] == (afterKey ? ':' : ',')) {
            ++offset;
            skipBlanks();
        }
        std::string field;
        // Between members no key is pending, so the blame falls on the object itself. After a key
        // it falls on that member, and in an array on the element about to be read.
        if (!frames.empty()) field = frames.back().node->is_object() && !frames.back().inMember ? frames.back().path : ChildPath();
        // 406 is the library's id for a number that overflows a double. The digits are copied from
        // the text, so the message shows them as written.
        if (failure.id == 406) return Refuse(offset, std::move(field), "the number " + NumberAt(offset) + " is out of range");
        return Refuse(offset, std::move(field), "not valid JSON: " + Detail(failure.what()));
    }

private:
    struct Frame {
        Json* node;
        std::string path;
        Json* member = nullptr; // the slot of the member being read, in an object
        std::string key{};
        size_t keyStart = 0;
        bool inMember = false;
    };

    // Counts the bytes read so far, which makes it the offset just past the last byte the parser
    // took.
    size_t Read() const { return static_cast<size_t>(consumed - text.data()); }

    // A number ends only where the next byte is not part of it, so the parser has read one
    // byte too far unless the text ended.
    size_t NumberEnd() const {
        // In `[12,3]` the 12 is reported once the comma has been read, so Read() is 4 and the end
        // is 3; NumberStart then walks back to 1.
        size_t end = Read();
        if (end > 0 && !IsNumberByte(text[end - 1])) --end;
        return end;
    }
    size_t NumberStart() const {
        size_t start = NumberEnd();
        while (start > 0 && IsNumberByte(text[start - 1])) --start;
        return start;
    }

    // Back from the closing quote to the opening one, passing quotes that are escaped.
    size_t StringStart() const {
        size_t at = Read() - 1;
        while (at > 0) {
            --at;
            if (text[at] != '"') continue;
            // An odd run of backslashes escapes the quote, an even run is only escaped
            // backslashes. In `"a\"b"` the inner quote has one before it and is passed, and the
            // walk ends at offset 0.
            size_t backslashes = 0;
            while (at > backslashes && text[at - 1 - backslashes] == '\\') ++backslashes;
            if (backslashes % 2 == 0) break;
        }
        return at;
    }

    // Path of the value about to be inserted. An array's current size is the index of its next
    // element, so this must be called before Insert.
    std::string ChildPath() const {
        if (frames.empty()) return {};
        const Frame& top = frames.back();
        if (top.node->is_array()) return JsonElement(top.path, top.node->size());
        return JsonMember(top.path, top.key);
    }

    // Stores the value under the innermost open container, or as the root, and returns its final
    // address, which Open keeps as the new frame's node. A member's start is replaced by that of
    // its key, so problems point at the name.
    Json* Insert(Json&& value, std::string path, size_t start) {
        if (!frames.empty() && frames.back().inMember) start = frames.back().keyStart;
        document.starts.emplace(std::move(path), start);
        if (frames.empty()) {
            document.value = std::move(value);
            return &document.value;
        }
        Frame& top = frames.back();
        if (top.node->is_array()) {
            top.node->push_back(std::move(value));
            return &top.node->back();
        }
        *top.member = std::move(value);
        return top.member;
    }

    // Run when a value is complete, for a container only at its closing bracket. Until then the
    // parent's inMember stays set and its key still names the path.
    void ChildDone() {
        if (!frames.empty()) frames.back().inMember = false;
    }

    bool Scalar(Json&& value, size_t start, size_t end) {
        Insert(std::move(value), ChildPath(), start);
        ChildDone();
        Took(end);
        return true;
    }

    // Each accepted token must pass through here, as parse_error searches for the faulty one from
    // `resume`.
    void Took(size_t end, bool key = false) {
        resume = end;
        afterKey = key;
    }

    std::string NumberAt(size_t offset) const {
        size_t end = offset;
        while (end < text.size() && IsNumberByte(text[end])) ++end;
        return std::string(text.substr(offset, end - offset));
    }

    bool Open(Json&& container) {
        const size_t at = Read() - 1;
        std::string path = ChildPath();
        // Tested before anything is inserted: 64 containers may be open at once and the 65th is
        // refused.
        if (frames.size() >= kMaxJsonDepth)
            return Refuse(at, std::move(path), "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        Json* node = Insert(std::move(container), path, at);
        frames.push_back({node, std::move(path)});
        Took(Read());
        return true;
    }

    bool Close() {
        // The pop must come first, so that ChildDone reaches the parent and not the container just
        // closed.
        frames.pop_back();
        ChildDone();
        Took(Read());
        return true;
    }

    // The false it returns goes back through the event handler to the parser, which stops there
    // without a further event.
    bool Refuse(size_t offset, std::string field, std::string what) {
        Place(document.lineStarts, offset, problem);
        problem.field = std::move(field);
        problem.what = std::move(what);
        return false;
    }

    std::string_view text;
    const char* const& consumed;
    JsonDocument& document;
    JsonProblem& problem;
    std::vector<Frame> frames;
    size_t resume = 0;     // where the text goes on after the last token taken
    bool afterKey = false; // that token was a key, so a ':' is due
};

std::string JsonProblem::Reason() const { return field.empty() ? what : field + ": " + what; }

std::string JsonProblem::Describe() const {
    if (line == 0) return Reason();
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + Reason();
}

JsonProblem JsonDocument::ProblemAt(const std::string& field, std::string what) const {
    JsonProblem problem;
    // A path that was not recorded, or a document that was never parsed, leaves line and column at
    // 0, and Describe then omits the place.
    if (const auto found = starts.find(field); found != starts.end() && !lineStarts.empty())
        Place(lineStarts, found->second, problem);
    problem.field = field;
    problem.what = std::move(what);
    return problem;
}

namespace {

// Depth-first search by address, so two equal values are told apart. `path` changes only on
// success, because the siblings tried next still build on it.
bool FindPath(const Json& in, const Json& node, std::string& path) {
    if (&in == &node) return true;
    if (in.is_object()) {
        for (const auto& [key, child] : in.items()) {
            std::string inner = JsonMember(path, key);
            if (FindPath(child, node, inner)) {
                path = std::move(inner);
                return true;
            }
        }
    } else if (in.is_array()) {
        for (size_t i = 0; i < in.size(); ++i) {
            std::string inner = JsonElement(path, i);
            if (FindPath(in[i], node, inner)) {
                path = std::move(inner);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> JsonDocument::PathOf(const nlohmann::json& node) const {
    std::string path;
    // The root's path is the empty string, so an empty result still means found; nullopt alone
    // means the node lies elsewhere.
    if (FindPath(value, node, path)) return path;
    return std::nullopt;
}

std::optional<JsonDocument> ParseJson(std::string_view text, JsonProblem& problem) {
    JsonDocument document;
    // Written by the iterators and read by the builder; it has to outlive both, as does the text
    // behind the view.
    const char* consumed = text.data();
    JsonDomBuilder builder(text, consumed, document, problem);
    const CountingIterator first(text.data(), &consumed);
    const CountingIterator last(text.data() + text.size(), &consumed);
    if (!Json::sax_parse(first, last, &builder)) return std::nullopt;
    return document;
}

std::string JsonMember(std::string_view parent, std::string_view key) {
    // The quoted form takes no dot, at the root or below it: key "a b" under "x" gives x["a b"].
    if (!IsPlainName(key)) return std::string(parent) + "[" + JsonQuote(key) + "]";
    if (parent.empty()) return std::string(key);
    return std::string(parent) + "." + std::string(key);
}

std::string JsonElement(std::string_view parent, size_t index) {
    return std::string(parent) + "[" + std::to_string(index) + "]";
}

std::string JsonQuote(std::string_view text) {
    // The replace handler puts a replacement character where the text is not valid UTF-8; the
    // default handler would throw.
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace pw

/*
 * Decides in one pass, without building a tree, whether a text is a complete XML document of a
 * plain kind: one root, matching tags, no DOCTYPE or CDATA, and no more depth or elements than the
 * caller allows. isPlainXmlDocument chooses what to expect and keeps the stack of open tags, while
 * Scanner holds the position and steps over one construct at a time. The first thing that does not
 * fit ends the whole check with false. Names are kept as views into the caller's bytes, which must
 * stay in place during the call.
 */
#include "state/StrictXml.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace lowmancer
{

namespace
{
// Methods that return bool move past their construct on success. After false the position may lie
// in the middle of it, so a caller has to give up rather than try something else.
class Scanner
{
public:
    explicit Scanner(std::string_view textToScan)
        : text(textToScan)
    {
    }

    bool atEnd() const { return pos >= text.size(); }
    // Past the end this gives a null character, so look-ahead needs no bounds check; atEnd tells
    // the end from a null byte in the text.
    char peek(std::size_t ahead = 0) const { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }
    bool startsWith(std::string_view s) const { return text.substr(pos, s.size()) == s; }
    // Unchecked: callers advance only over characters they have just matched, which keeps `pos`
    // within the range that substr in startsWith needs.
    void advance(std::size_t n = 1) { pos += n; }

    void skipSpace()
    {
        while (!atEnd() && isSpace(peek()))
            ++pos;
    }

    bool name(std::string_view& out)
    {
        const auto start = pos;
        if (!isNameStart(peek()))
            return false;
        while (!atEnd() && isNameChar(peek()))
            ++pos;
        out = text.substr(start, pos - start);
        return true;
    }

    // An entity after '&': the five named ones or a character reference.
    bool entity()
    {
        for (std::string_view e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
            if (startsWith(e))
            {
                advance(e.size());
                return true;
            }
        // Any other named entity, such as "&nbsp;", fails here.
        if (!startsWith("&#"))
            return false;
        advance(2);
        const bool hex = peek() == 'x';
        if (hex)
            advance();
        std::size_t digits = 0;
        while (!atEnd() && (isDigit(peek()) || (hex && isHexLetter(peek()))))
        {
            advance();
            ++digits;
        }
        // Counts digits and does not look at the value: "&#65;" has two and passes, "&#;" has none
        // and fails, and so does a ninth digit.
        if (digits == 0 || digits > 8 || peek() != ';')
            return false;
        advance();
        return true;
    }

    // A comment after "<!": "<!--", text without "--", "-->".
    bool comment()
    {
        // DOCTYPE and CDATA begin with the same two characters and are refused here.
        if (!startsWith("<!--"))
            return false;
        advance(4);
        // Stops at the first double hyphen, so one in the middle of a comment makes the next test
        // fail.
        while (!atEnd() && !startsWith("--"))
            advance();
        if (!startsWith("-->"))
            return false;
        advance(3);
        return true;
    }

    // A processing instruction: "<?", a name, text without "?>", "?>".
    bool processingInstruction()
    {
        if (!startsWith("<?"))
            return false;
        advance(2);
        std::string_view target;
        if (!name(target))
            return false;
        while (!atEnd() && !startsWith("?>"))
            advance();
        if (atEnd())
            return false;
        advance(2);
        return true;
    }

    // What may stand between tags besides space: a comment or a processing instruction.
    bool atMarkup() const { return startsWith("<!") || startsWith("<?"); }
    bool markup() { return startsWith("<?") ? processingInstruction() : comment(); }

    bool quotedValue()
    {
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        advance();
        // The other kind of quote may stand inside, and an entity is stepped over whole, so
        // "&quot;" does not end the value.
        while (!atEnd() && peek() != quote)
        {
            const char c = peek();
            if (c == '<' || c == '\0')
                return false;
            if (c == '&')
            {
                if (!entity())
                    return false;
            }
            else
                advance();
        }
        if (atEnd())
            return false;
        advance();
        return true;
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isHexLetter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    static bool isNameStart(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }
    static bool isNameChar(char c) { return isNameStart(c) || isDigit(c) || c == '-' || c == '.'; }

    std::string_view text;
    std::size_t pos = 0;
};
} // namespace

bool isPlainXmlDocument(const char* data, std::size_t size, int maximumDepth, int maximumElements)
{
    if (data == nullptr)
        return false;
    Scanner s(std::string_view(data, size));

    // Declaration: "<?xml" ... "?>" with nothing but plain characters inside.
    s.skipSpace();
    if (s.startsWith("<?xml"))
    {
        s.advance(5);
        while (!s.atEnd() && !s.startsWith("?>"))
        {
            if (s.peek() == '<' || s.peek() == '>' || s.peek() == '\0')
                return false;
            s.advance();
        }
        if (s.atEnd())
            return false;
        s.advance(2);
    }
    s.skipSpace();

    std::vector<std::string_view> open;
    std::unordered_set<std::string_view> attributes; // of the element being read: each name once
    bool rootSeen = false;
    int elements = 0;
    while (true)
    {
        if (open.empty())
        {
            s.skipSpace();
            while (s.atMarkup())
            {
                if (!s.markup())
                    return false;
                s.skipSpace();
            }
            // Only space, comments and processing instructions may follow the root, so a second
            // root element fails here.
            if (rootSeen)
                return s.atEnd();
            if (s.peek() != '<')
                return false;
        }

        if (s.atEnd())
            return false;

        const char c = s.peek();
        // Comments, instructions and closing tags share their first character with a start tag, so
        // they are tested before it.
        if (s.atMarkup())
        {
            if (!s.markup())
                return false;
        }
        else if (c == '<' && s.peek(1) == '/')
        {
            s.advance(2);
            std::string_view closing;
            // Tags close in reverse order: with a and then b open, closing a fails because the
            // last open tag is b. The empty test must precede back().
            if (!s.name(closing) || open.empty() || closing != open.back())
                return false;
            s.skipSpace();
            if (s.peek() != '>')
                return false;
            s.advance();
            open.pop_back();
        }
        else if (c == '<')
        {
            s.advance();
            std::string_view tag;
            if (!s.name(tag) || ++elements > maximumElements)
                return false;
            attributes.clear();
            while (true)
            {
                // Noted before the space is skipped, as it cannot be told afterwards: x="1"y="2"
                // fails for want of a space between the two attributes.
                const bool spaced =
                    s.peek() == ' ' || s.peek() == '\t' || s.peek() == '\r' || s.peek() == '\n';
                s.skipSpace();
                if (s.startsWith("/>"))
                {
                    s.advance(2);
                    break;
                }
                if (s.peek() == '>')
                {
                    s.advance();
                    // Only elements that stay open count: with a maximum of 2 and two open, a
                    // third start tag fails, while a self-closing element passes.
                    if (static_cast<int>(open.size()) >= maximumDepth)
                        return false;
                    open.push_back(tag);
                    break;
                }
                std::string_view attribute;
                if (!spaced || !s.name(attribute))
                    return false;
                if (!attributes.insert(attribute).second)
                    return false; // an attribute may appear only once
                s.skipSpace();
                if (s.peek() != '=')
                    return false;
                s.advance();
                s.skipSpace();
                if (!s.quotedValue())
                    return false;
            }
            // A self-closing root leaves `open` empty, so the next turn goes straight to the check
            // that nothing else follows.
            rootSeen = true;
        }
        else if (c == '&')
        {
            if (open.empty() || !s.entity())
                return false;
        }
        else if (c == '>' || c == '\0')
            return false;
        else
        {
            if (open.empty())
                return false;
            s.advance();
        }
    }
}

} // namespace lowmancer

#include "sql/SqlWaitingToken.h"
#include "sql/WideVectors.h"

#include <algorithm>
#include <array>

namespace SqlFilling {

namespace {

// The digits of a character carried escaped.
constexpr char16_t HexDigits[] = u"0123456789abcdef";

// ASCII letters and digits, and every character beyond ASCII. Compared by
// ranges, which the compiler can do for many characters at once where it
// counts them.
constexpr bool AsItIsByRanges(char16_t u)
{
    return (u >= 0x80) | (char16_t(u - u'0') < 10) | (char16_t((u | 0x20) - u'a') < 26);
}

// The same looked up, where a character is asked on its own: a branch on
// one look-up is taken sooner than on three comparisons.
constexpr std::array<bool, 0x80> AsciiAsItIs = [] {
    std::array<bool, 0x80> table{};
    for (char16_t u = 0; u < 0x80; ++u)
        table[u] = AsItIsByRanges(u);
    return table;
}();

bool CarriedAsItIs(char16_t u)
{
    return u >= 0x80 || AsciiAsItIs[u];
}

// How many characters of the text are carried as they are, counting each
// `comma` too (a list's separator, written as one character). Counted in
// blocks whose count fits the characters' own width, so that many characters
// are counted at once.
[[gnu::always_inline]] inline qsizetype CountAsItIs(const char16_t* s, qsizetype size, char16_t comma)
{
    constexpr qsizetype Block = 0xffff;
    qsizetype asItIs = 0;
    for (qsizetype block = 0; block < size; block += Block) {
        const qsizetype end = std::min(size, block + Block);
        char16_t count = 0;
        for (qsizetype i = block; i < end; ++i)
            count += char16_t(AsItIsByRanges(s[i]) | (s[i] == comma));
        asItIs += count;
    }
    return asItIs;
}

TEMBRA_WIDE_VECTORS qsizetype CountAsItIsWide(const char16_t* s, qsizetype size, char16_t comma)
{
    return CountAsItIs(s, size, comma);
}

// The length of the text carried (WriteCarried); commaSeparates: the text
// is a list joined by ",", whose separators are written as the list's ".".
qsizetype CarriedLength(QStringView text, bool commaSeparates = false)
{
    const char16_t* s = text.utf16();
    const qsizetype size = text.size();
    const char16_t comma = commaSeparates ? u',' : u'a';
    const qsizetype asItIs = size < WideVectorsFrom ? CountAsItIs(s, size, comma) : CountAsItIsWide(s, size, comma);
    return size + (size - asItIs) * 4;
}

// Writes the text carried from `to` on; its end.
char16_t* WriteCarried(char16_t* to, QStringView text, bool commaSeparates = false)
{
    const char16_t* s = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = s[i];
        if (CarriedAsItIs(u)) {
            *to++ = u;
            continue;
        }
        if (commaSeparates && u == u',') {
            *to++ = u'.';
            continue;
        }
        *to++ = EscapeMark;
        *to++ = HexDigits[u >> 12];
        *to++ = HexDigits[(u >> 8) & 0xf];
        *to++ = HexDigits[(u >> 4) & 0xf];
        *to++ = HexDigits[u & 0xf];
    }
    return to;
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The character that the escape mark at s and the four digits after it
// stand for; -1 where the digits are none.
int EscapedCode(const char16_t* s)
{
    int code = 0;
    for (int k = 1; k <= 4; ++k) {
        const int digit = HexValue(s[k]);
        if (digit < 0)
            return -1;
        code = code * 16 + digit;
    }
    return code;
}

} // namespace

qsizetype FindMark(QStringView text, QStringView mark, qsizetype from)
{
    const qsizetype before = mark.size() - 1;
    for (qsizetype last = text.indexOf(mark.back(), from + before); last >= 0;
         last = text.indexOf(mark.back(), last + 1)) {
        if (text.sliced(last - before, before) == mark.first(before))
            return last - before;
    }
    return -1;
}

namespace {

// Decodes a carried text from `to` on: the characters carried as they are
// copied, "~" and four digits made the character they stand for; in a list
// (List) each "." made the "," between two values; with DoubleApostrophes
// each apostrophe written twice, as a plain '...' holds it. It takes at most
// the carried text's length, apostrophes doubled included: an escaped
// character takes five. The end written, or null for a text the carrying
// cannot have written.
template <bool List, bool DoubleApostrophes>
char16_t* DecodeCarried(QStringView carried, char16_t* to)
{
    const char16_t* s = carried.utf16();
    const qsizetype size = carried.size();
    for (qsizetype i = 0; i < size;) {
        const char16_t u = s[i];
        if (CarriedAsItIs(u)) {
            *to++ = u;
            ++i;
            continue;
        }
        if (List && u == u'.') {
            *to++ = u',';
            ++i;
            continue;
        }
        const int code = u == EscapeMark && i + 4 < size ? EscapedCode(s + i) : -1;
        if (code < 0)
            return nullptr;
        *to++ = char16_t(code);
        if (DoubleApostrophes && code == u'\'')
            *to++ = u'\'';
        i += 5;
    }
    return to;
}

// The text decoded into a string of its own (DecodeCarried).
template <bool List>
std::optional<QString> Decoded(QStringView carried)
{
    QString text(carried.size(), Qt::Uninitialized);
    char16_t* begin = reinterpret_cast<char16_t*>(text.data());
    const char16_t* end = DecodeCarried<List, false>(carried, begin);
    if (!end)
        return std::nullopt;
    text.truncate(end - begin);
    return text;
}

} // namespace

std::optional<QString> FromCarried(QStringView carried)
{
    return Decoded<false>(carried);
}

QString Waiting::Joined() const
{
    // Read as the token was: a carried text that cannot be decoded is no
    // waiting token.
    return Decoded<true>(carried).value();
}

void Waiting::AppendJoinedDoubled(QString& out) const
{
    const qsizetype at = out.size();
    out.resize(at + carried.size());
    char16_t* begin = reinterpret_cast<char16_t*>(out.data());
    out.truncate(DecodeCarried<true, true>(carried, begin + at) - begin);
}

bool Waiting::Holds(char16_t c) const
{
    if (CarriedAsItIs(c))
        return carried.contains(QChar(c));
    if (c < escapedAscii.size())
        return escapedAscii[c];
    const char16_t escaped[] = {EscapeMark, HexDigits[c >> 12], HexDigits[(c >> 8) & 0xf], HexDigits[(c >> 4) & 0xf],
                                HexDigits[c & 0xf]};
    return carried.contains(QStringView(escaped, 5));
}

CWaitingToken::CWaitingToken(WaitingKind kind, const QString& token, const QStringList& values, const QString& giver)
    : m_kind(kind)
    , m_token(token)
    , m_giver(giver)
    , m_values(&values)
{
    m_length = WaitingOpening.size() + 3 + CarriedLength(token) + CarriedLength(giver) + WaitingClosing.size();
    for (const QString& value : values)
        m_length += CarriedLength(value);
    // The "." between the values.
    m_length += std::max<qsizetype>(values.size() - 1, 0);
}

CWaitingToken::CWaitingToken(const QString& token, QStringView joined, const QString& giver)
    : m_kind(WaitingKind::List)
    , m_token(token)
    , m_giver(giver)
    , m_joined(joined)
{
    m_length = WaitingOpening.size() + 3 + CarriedLength(token) + CarriedLength(giver) + CarriedLength(joined, true)
             + WaitingClosing.size();
}

char16_t* CWaitingToken::Write(char16_t* to) const
{
    const auto put = [&to](QStringView text) { to = std::copy(text.utf16(), text.utf16() + text.size(), to); };
    put(WaitingOpening);
    *to++ = char16_t(m_kind);
    to = WriteCarried(to, m_token);
    *to++ = u'/';
    to = WriteCarried(to, m_giver);
    *to++ = u':';
    if (m_values) {
        for (qsizetype i = 0; i < m_values->size(); ++i) {
            if (i > 0)
                *to++ = u'.';
            to = WriteCarried(to, m_values->at(i));
        }
    } else {
        to = WriteCarried(to, m_joined, true);
    }
    put(WaitingClosing);
    return to;
}

QString CWaitingToken::Text() const
{
    QString text(m_length, Qt::Uninitialized);
    Write(reinterpret_cast<char16_t*>(text.data()));
    return text;
}

namespace {

// Checks that the waiting's carried values are only what WriteCarried
// writes (characters carried as they are, "~" and four digits, "." between
// values), noting the ASCII characters carried escaped. The values are
// decoded where they are put in, straight into the filled text.
bool ReadCarriedValues(Waiting& waiting)
{
    const char16_t* c = waiting.carried.utf16();
    const qsizetype size = waiting.carried.size();
    for (qsizetype i = 0; i < size;) {
        const char16_t u = c[i];
        if (CarriedAsItIs(u) || u == u'.') {
            ++i;
            continue;
        }
        const int code = u == EscapeMark && i + 4 < size ? EscapedCode(c + i) : -1;
        if (code < 0)
            return false;
        if (code < int(waiting.escapedAscii.size()))
            waiting.escapedAscii.set(size_t(code));
        i += 5;
    }
    return true;
}

// A name (a token's, a giver's) as carried and the text it stands for, kept
// from the waiting token read last: a token put in many places is decoded
// once and its text shared.
struct CarriedName
{
    QStringView carried;
    std::optional<QString> text;

    bool Read(QStringView name)
    {
        if (!text || name != carried) {
            text = FromCarried(name);
            carried = name;
        }
        return text.has_value();
    }
};

// The waiting token whose body (between the opening and the closing) is
// given; nothing for a text that only looks like one. token and giver hold
// the names read last.
std::optional<Waiting> ReadWaiting(QStringView body, CarriedName& token, CarriedName& giver)
{
    const qsizetype colon = body.indexOf(u':');
    const qsizetype slash = body.indexOf(u'/');
    if (body.isEmpty() || slash < 1 || colon < slash)
        return std::nullopt;
    Waiting waiting;
    waiting.kind = WaitingKind(body[0].unicode());
    if (waiting.kind != WaitingKind::Value && waiting.kind != WaitingKind::List
        && waiting.kind != WaitingKind::RowLimit)
        return std::nullopt;
    if (!token.Read(body.sliced(1, slash - 1)) || !giver.Read(body.sliced(slash + 1, colon - slash - 1)))
        return std::nullopt;
    waiting.token = *token.text;
    waiting.giver = *giver.text;
    waiting.carried = body.sliced(colon + 1);
    if (!ReadCarriedValues(waiting))
        return std::nullopt;
    return waiting;
}

} // namespace

QList<WaitingAt> FindWaitings(QStringView text)
{
    QList<WaitingAt> found;
    CarriedName token;
    CarriedName giver;
    qsizetype i = 0;
    for (;;) {
        const qsizetype open = FindMark(text, WaitingOpening, i);
        if (open < 0)
            break;
        const qsizetype bodyBegin = open + WaitingOpening.size();
        const qsizetype close = FindMark(text, WaitingClosing, bodyBegin);
        if (close < 0)
            break;
        std::optional<Waiting> waiting = ReadWaiting(text.sliced(bodyBegin, close - bodyBegin), token, giver);
        if (waiting) {
            found.append({open, close + WaitingClosing.size(), std::move(*waiting)});
            i = close + WaitingClosing.size();
        } else {
            i = open + 1;
        }
    }
    return found;
}

} // namespace SqlFilling

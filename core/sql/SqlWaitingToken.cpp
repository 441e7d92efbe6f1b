#include "sql/SqlWaitingToken.h"

#include <algorithm>
#include <array>

namespace SqlFilling {

namespace {

// The digits of a character carried escaped.
constexpr char16_t HexDigits[] = u"0123456789abcdef";

// The ASCII characters carried as they are, looked up rather than compared
// by ranges: every character of a long value is asked.
constexpr std::array<bool, 0x80> AsciiAsItIs = [] {
    std::array<bool, 0x80> table{};
    for (char16_t u = 0; u < 0x80; ++u)
        table[u] = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    return table;
}();

bool CarriedAsItIs(char16_t u)
{
    return u >= 0x80 || AsciiAsItIs[u];
}

// commaSeparates: the text is a list joined by ",", whose separators are
// written as the list's ".".
auto CarriedAsItIsIn(bool commaSeparates)
{
    return [commaSeparates](char16_t u) { return CarriedAsItIs(u) || (commaSeparates && u == u','); };
}

// The length of the text carried (AppendCarried).
qsizetype CarriedLength(QStringView text, bool commaSeparates = false)
{
    const auto asItIs = CarriedAsItIsIn(commaSeparates);
    qsizetype escapes = 0;
    for (const QChar c : text)
        escapes += asItIs(c.unicode()) ? 0 : 1;
    return text.size() + escapes * 4;
}

// Appends the text carried, its length (CarriedLength) given.
void AppendCarried(QString& out, QStringView text, qsizetype length, bool commaSeparates = false)
{
    const char16_t* s = text.utf16();
    const qsizetype size = text.size();
    const auto asItIs = CarriedAsItIsIn(commaSeparates);
    const qsizetype at = out.size();
    out.resize(at + length);
    char16_t* d = reinterpret_cast<char16_t*>(out.data()) + at;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = s[i];
        if (asItIs(u)) {
            *d++ = u == u',' ? u'.' : u;
            continue;
        }
        *d++ = EscapeMark;
        *d++ = HexDigits[u >> 12];
        *d++ = HexDigits[(u >> 8) & 0xf];
        *d++ = HexDigits[(u >> 4) & 0xf];
        *d++ = HexDigits[u & 0xf];
    }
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

std::optional<QString> FromCarried(QStringView carried)
{
    QString text(carried.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    const char16_t* s = carried.utf16();
    const qsizetype size = carried.size();
    for (qsizetype i = 0; i < size;) {
        const char16_t u = s[i];
        if (CarriedAsItIs(u)) {
            *d++ = u;
            ++i;
            continue;
        }
        const int code = u == EscapeMark && i + 4 < size ? EscapedCode(s + i) : -1;
        if (code < 0)
            return std::nullopt;
        *d++ = char16_t(code);
        i += 5;
    }
    text.truncate(d - reinterpret_cast<char16_t*>(text.data()));
    return text;
}

QString Waiting::Joined() const
{
    return decoded.isNull() ? carried.toString().replace(u'.', u',') : decoded;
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

namespace {

// The waiting token of the token and its giver around the values, joined
// by "." (commaSeparates as for AppendCarried). Its length is known before
// it is written: a long value is written once, into room of its size.
template <typename Values>
QString MakeWaiting(WaitingKind kind, const QString& token, const QString& giver, const Values& values,
                    bool commaSeparates = false)
{
    const qsizetype tokenLength = CarriedLength(token);
    const qsizetype giverLength = CarriedLength(giver);
    QList<qsizetype> valueLengths;
    valueLengths.reserve(values.size());
    qsizetype length = WaitingOpening.size() + 3 + tokenLength + giverLength + WaitingClosing.size();
    for (const auto& value : values) {
        valueLengths.append(CarriedLength(value, commaSeparates));
        length += valueLengths.back() + 1;
    }
    QString waiting;
    waiting.reserve(length);
    waiting += WaitingOpening;
    waiting += QChar(char16_t(kind));
    AppendCarried(waiting, token, tokenLength);
    waiting += u'/';
    AppendCarried(waiting, giver, giverLength);
    waiting += u':';
    for (qsizetype i = 0; i < valueLengths.size(); ++i) {
        if (i > 0)
            waiting += u'.';
        AppendCarried(waiting, values[i], valueLengths[i], commaSeparates);
    }
    waiting += WaitingClosing;
    return waiting;
}

} // namespace

QString WaitingToken(WaitingKind kind, const QString& token, const QStringList& values, const QString& giver)
{
    return MakeWaiting(kind, token, giver, values);
}

QString WaitingListToken(const QString& token, QStringView joined, const QString& giver)
{
    return MakeWaiting(WaitingKind::List, token, giver, std::array<QStringView, 1>{joined}, true);
}

namespace {

// Checks that the waiting's carried values are only what AppendCarried
// writes (characters carried as they are, "~" and four digits, "." between
// values), noting the ASCII characters carried escaped; where one is, the
// values are decoded in the same pass, joined by ",", so that a long value
// is gone through once.
bool ReadCarriedValues(Waiting& waiting)
{
    const char16_t* c = waiting.carried.utf16();
    const qsizetype size = waiting.carried.size();
    qsizetype i = 0;
    while (i < size && (CarriedAsItIs(c[i]) || c[i] == u'.'))
        ++i;
    if (i == size)
        return true;
    QString decoded(size, Qt::Uninitialized);
    char16_t* begin = reinterpret_cast<char16_t*>(decoded.data());
    char16_t* d = std::transform(c, c + i, begin, [](char16_t u) { return u == u'.' ? u',' : u; });
    while (i < size) {
        const char16_t u = c[i];
        if (CarriedAsItIs(u)) {
            *d++ = u;
            ++i;
            continue;
        }
        if (u == u'.') {
            *d++ = u',';
            ++i;
            continue;
        }
        const int code = u == EscapeMark && i + 4 < size ? EscapedCode(c + i) : -1;
        if (code < 0)
            return false;
        if (code < int(waiting.escapedAscii.size()))
            waiting.escapedAscii.set(size_t(code));
        *d++ = char16_t(code);
        i += 5;
    }
    decoded.truncate(d - begin);
    waiting.decoded = std::move(decoded);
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

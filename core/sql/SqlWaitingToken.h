#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <bitset>
#include <optional>

// The waiting tokens of the filling (SqlFill.h): what PutSqlValue and its
// kin put in place of a template token, carrying the value, the token's name
// and what gave the value, until FillSqlValues puts the value in where the
// token finally stands. Parts of the filling, not for use elsewhere.
namespace SqlFilling {

// "{{" and a control character no form description can hold (XML forbids
// it), so a template never holds a waiting token of its own making.
inline const QString WaitingOpening = QStringLiteral("{{\x01");
inline const QString WaitingClosing = QStringLiteral("}}");

enum class WaitingKind : char16_t { Value = u'v', List = u'l', RowLimit = u'r' };

// A value rides in its waiting token as its own letters and digits (ASCII
// ones, and every character beyond ASCII); any other character is written
// "~" and four hexadecimal digits. So nothing in a waiting token is a quote,
// a comment mark, a backslash, a dollar, a token's brace or one of the
// token's separators ("/", ":", "."), and it passes unchanged through every
// level of quoting, while most text keeps its length.
inline constexpr char16_t EscapeMark = u'~';

// Where the mark (of two characters or more) first stands in the text from
// the position on, or -1. Looked for by its last character, with the
// vectorised search for one character: the control character that ends a
// waiting token's opening stands nowhere else, a carried value holds no
// "}", and "{" is rare in a value, so a long template or value is gone
// through at memory speed.
qsizetype FindMark(QStringView text, QStringView mark, qsizetype from = 0);

// The text a value carried as above stands for; nothing for a text the
// carrying cannot have written.
std::optional<QString> FromCarried(QStringView carried);

struct Waiting
{
    WaitingKind kind = WaitingKind::Value;
    QString token;
    QString giver;
    // The values as the waiting token carries them (CWaitingToken), joined
    // by "."; a view of the text, which outlives the filling, so that a list
    // of many keys is read without a string for each.
    QStringView carried;
    // The ASCII characters the values carry escaped, noted as the token is
    // read, so that asking for one does not search a long value again.
    std::bitset<0x80> escapedAscii;

    // The values joined by ",": the text that goes into a literal.
    QString Joined() const;
    // The same appended with each apostrophe doubled, as a plain '...'
    // holds it, without a string of its own: a long value (a memo) is
    // decoded straight into the text it goes into.
    void AppendJoinedDoubled(QString& out) const;
    // Whether a value holds the character.
    bool Holds(char16_t c) const;
};

// The waiting token of a template token, carrying its values (joined by ".")
// and what gave them. Its length is known before it is written, so that the
// text it goes into is made once in its size and a long value is written
// once, straight into it. It reads the texts it is given as they stand: they
// outlive it.
class CWaitingToken
{
public:
    CWaitingToken(WaitingKind kind, const QString& token, const QStringList& values, const QString& giver = {});
    // A list given as one text joined by ",", carried without a string for
    // each value.
    CWaitingToken(const QString& token, QStringView joined, const QString& giver = {});

    qsizetype Length() const { return m_length; }
    // Writes the token's Length() characters from `to` on; their end.
    char16_t* Write(char16_t* to) const;
    QString Text() const;

private:
    WaitingKind m_kind;
    QStringView m_token;
    QStringView m_giver;
    const QStringList* m_values = nullptr; // or the list joined by ","
    QStringView m_joined;
    qsizetype m_length = 0;
};

// A waiting token found in a text: where it stands and what it carries.
struct WaitingAt
{
    qsizetype begin = 0;
    qsizetype end = 0;
    Waiting waiting;
};

// Every waiting token of the text, in order, found in one pass.
QList<WaitingAt> FindWaitings(QStringView text);

} // namespace SqlFilling

#include "sql/SqlFill.h"

#include "sql/SqlFillDriver.h"
#include "sql/SqlLiteralRoles.h"
#include "sql/SqlStatements.h"
#include "sql/SqlTexts.h"
#include "sql/SqlWaitingToken.h"
#include "sql/WideVectors.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>
#include <span>

using SqlFilling::CWaitingToken;
using SqlFilling::DecodeBody;
using SqlFilling::EscapeMark;
using SqlFilling::FindMark;
using SqlFilling::FindWaitings;
using SqlFilling::FromCarried;
using SqlFilling::LiteralRole;
using SqlFilling::ReadLiteralRoles;
using SqlFilling::Waiting;
using SqlFilling::WaitingAt;
using SqlFilling::WaitingKind;
using SqlFilling::WaitingOpening;

namespace {

// A template token, the waiting token that takes its place and the values
// it carries.
struct WaitingPut
{
    const QString* token;
    CWaitingToken waiting;
    const QStringList* values;
};

// Puts each token's waiting token in one pass over the text, as replacing
// them one after the other would: a token is "{{name}}" without a brace in
// its name, so no two tokens overlap, and a waiting token makes none. A
// token is looked for only where "{{" stands, among the tokens of that
// length, so that the time grows with the text and not with the text times
// the tokens. -1 when all went in; else, with the text unchanged, the first
// put whose token stands in the text with a value holding a token's opening.
qsizetype PutWaitings(QString& sql, const QList<WaitingPut>& puts)
{
    QHash<QStringView, qsizetype> putOfToken;
    QList<qsizetype> lengths;
    for (qsizetype i = 0; i < puts.size(); ++i) {
        const QString& token = *puts[i].token;
        Q_ASSERT(token.isEmpty() || token.startsWith(SqlTokenOpening));
        if (token.isEmpty() || putOfToken.contains(token))
            continue;
        putOfToken.insert(token, i);
        if (!lengths.contains(token.size()))
            lengths.append(token.size());
    }
    std::sort(lengths.begin(), lengths.end());

    struct Found
    {
        qsizetype at;
        qsizetype put;
    };
    QList<Found> found;
    qsizetype refused = -1;
    for (qsizetype at = FindMark(sql, SqlTokenOpening); at >= 0;) {
        qsizetype next = at + 1;
        for (const qsizetype length : std::as_const(lengths)) {
            if (at + length > sql.size())
                break;
            const auto put = putOfToken.constFind(QStringView(sql).sliced(at, length));
            if (put == putOfToken.cend())
                continue;
            found.append({at, *put});
            const QStringList& values = *puts[*put].values;
            if ((refused < 0 || *put < refused)
                && std::any_of(values.cbegin(), values.cend(),
                               [](const QString& v) { return FindMark(v, SqlTokenOpening) >= 0; }))
                refused = *put;
            next = at + length;
            break;
        }
        at = FindMark(sql, SqlTokenOpening, next);
    }
    if (refused >= 0 || found.isEmpty())
        return refused;

    // The text as it comes out, made in its size: a long value is written
    // once, straight into it.
    qsizetype length = sql.size();
    for (const Found& token : std::as_const(found))
        length += puts[token.put].waiting.Length() - puts[token.put].token->size();
    QString filled(length, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(filled.data());
    const char16_t* from = reinterpret_cast<const char16_t*>(sql.constData());
    qsizetype copied = 0;
    for (const Found& token : std::as_const(found)) {
        to = std::copy(from + copied, from + token.at, to);
        to = puts[token.put].waiting.Write(to);
        copied = token.at + puts[token.put].token->size();
    }
    std::copy(from + copied, from + sql.size(), to);
    sql = std::move(filled);
    return -1;
}

// The number a user typed (an optional sign, then digits with at most one
// point), without the blanks around it; empty for no number.
QStringView NumberText(QStringView value)
{
    const QStringView trimmed = value.trimmed();
    qsizetype i = trimmed.startsWith(u'+') || trimmed.startsWith(u'-') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return {};
    }
    return digits ? trimmed : QStringView();
}

// Two characters that would read as a comment mark if a number put them
// side by side ("5-{{p1}}" with -1 is 5- -1, not a comment).
bool WouldJoin(QChar first, QChar second)
{
    return (first == u'-' && second == u'-') || (first == u'/' && second == u'*') || (first == u'*' && second == u'/');
}

// Whether a sign put after the text would become part of an operator that
// ends it: PostgreSQL lets a run of operator characters end in "+" or "-"
// when it holds one of "~!@#%^&|`?" ("1!={{p1}}" with -1 would hold the
// operator "!=-").
bool SignWouldJoin(QStringView text)
{
    for (qsizetype i = text.size() - 1; i >= 0 && QStringView(u"+-*/<>=~!@#%^&|`?").contains(text[i]); --i) {
        if (QStringView(u"~!@#%^&|`?").contains(text[i]))
            return true;
    }
    return false;
}

// A value that means the same wherever SQL text may stand, read once or
// again: letters, digits and characters of other scripts, with single
// ".", "_", "-" or "@" between them.
bool IsInert(QStringView value)
{
    bool afterSign = true; // at the start as after a sign: no sign first
    for (const QChar c : value) {
        if (c.isLetterOrNumber() && c.unicode() != 0xff04) {
            afterSign = false;
            continue;
        }
        if (afterSign || !(c == u'.' || c == u'_' || c == u'-' || c == u'@'))
            return false;
        afterSign = true;
    }
    return !afterSign;
}

// A chain of literals written in E'...' so that it reads the same whatever
// standard_conforming_strings says: a backslash doubled, an apostrophe by
// its number (no "''" and no "\'", which the ODBC driver may read otherwise
// than the server).
void AppendEscapeForm(QString& out, QStringView text)
{
    qsizetype i = 0;
    for (qsizetype j = 0; j < text.size(); ++j) {
        const QChar c = text[j];
        if (c != u'\\' && c != u'\'')
            continue;
        out += text.sliced(i, j - i);
        out += c == u'\\' ? QStringView(u"\\\\") : QStringView(u"\\047");
        i = j + 1;
    }
    out += text.sliced(i);
}

// Whether a "{", "}" or "?" stands in the text. The three are looked for in
// one pass, many characters at once, a block at a time: a long literal (a
// memo) is gone through once at memory speed.
[[gnu::always_inline]] inline bool HoldsDriverCharacterIn(const char16_t* s, qsizetype size)
{
    constexpr qsizetype Block = 256;
    for (qsizetype at = 0; at < size; at += Block) {
        const qsizetype end = std::min(size, at + Block);
        char16_t holds = 0;
        for (qsizetype i = at; i < end; ++i)
            holds |= char16_t((s[i] == u'{') | (s[i] == u'}') | (s[i] == u'?'));
        if (holds)
            return true;
    }
    return false;
}

TEMBRA_WIDE_VECTORS bool HoldsDriverCharacterWide(const char16_t* s, qsizetype size)
{
    return HoldsDriverCharacterIn(s, size);
}

bool HoldsDriverCharacter(QStringView text)
{
    return text.size() < WideVectorsFrom ? HoldsDriverCharacterIn(text.utf16(), text.size())
                                         : HoldsDriverCharacterWide(text.utf16(), text.size());
}

// Written into room of its size, without a branch for each character: a
// memo has apostrophes often and irregularly, and neither looking for each
// anew nor a guess at each character keeps up with copying.
void AppendDoubled(QString& out, QStringView text)
{
    const char16_t* s = text.utf16();
    const qsizetype size = text.size();
    qsizetype quotes = 0;
    for (qsizetype i = 0; i < size; ++i)
        quotes += s[i] == u'\'' ? 1 : 0;
    if (quotes == 0) {
        out += text;
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + size + quotes);
    char16_t* d = reinterpret_cast<char16_t*>(out.data()) + at;
    // Each character but the last is written with an apostrophe after it,
    // which the next character overwrites unless it doubles one.
    for (qsizetype i = 0; i + 1 < size; ++i) {
        d[0] = s[i];
        d[1] = u'\'';
        d += 1 + qsizetype(s[i] == u'\'');
    }
    *d++ = s[size - 1];
    if (s[size - 1] == u'\'')
        *d = u'\'';
}

// Reads the statement and puts the waiting values in. The text is cut into
// its statements first, and each is filled on its own: no value can make or
// move a statement's end, and the cut that runs the statements later
// (CutSqlStatements) finds the same ends in the filled text. A literal that
// the database reads again as SQL is filled as SQL of its own, at every
// depth, and written back escaped for the literal that holds it.
class CSqlFiller
{
public:
    CSqlFiller(const QString& sql, SqlDialect dialect)
        : m_sql(sql)
        , m_dialect(dialect)
        , m_postgres(dialect == SqlDialect::PostgreSql)
    {
    }

    bool Fill(QString& filled, QString& error, int* rowLimit)
    {
        QList<SqlPiece> pieces;
        if (!LexSql(m_sql, m_dialect, pieces, error))
            return false;
        const QList<WaitingAt> waitings = FindWaitings(m_sql);
        m_readingMayChange = m_postgres && SqlMayChangeLiteralReading(TemplateText(waitings));
        QString out;
        qsizetype first = 0;   // the first piece not wholly before the statement
        qsizetype waiting = 0; // the first waiting token not before it
        const QList<SqlStatement> statements = CutLexedSql(m_sql, m_dialect, pieces);
        QList<SqlPiece> own;
        QString text; // a statement filled, its room kept for the next
        QList<SqlPiece> placed;
        for (qsizetype s = 0; s < statements.size(); ++s) {
            const SqlStatement& statement = statements[s];
            while (first < pieces.size() && pieces[first].end <= statement.begin)
                ++first;
            own.clear();
            for (qsizetype p = first; p < pieces.size() && pieces[p].begin < statement.end; ++p) {
                SqlPiece piece = pieces[p];
                piece.begin = std::max(piece.begin, statement.begin);
                piece.end = std::min(piece.end, statement.end);
                if (piece.end > piece.begin)
                    own.append(piece);
            }
            while (waiting < waitings.size() && waitings[waiting].begin < statement.begin)
                ++waiting;
            qsizetype waitingEnd = waiting;
            while (waitingEnd < waitings.size() && waitings[waitingEnd].begin < statement.end)
                ++waitingEnd;
            if (s > 0)
                out += u';';
            if (waitingEnd == waiting) {
                // Nothing to put in: the statement as it stands.
                out += QStringView(m_sql).sliced(statement.begin, statement.end - statement.begin);
                continue;
            }
            m_rowLimit.reset();
            text.truncate(0);
            if (!FillLevel(m_sql, own, std::span(waitings.constData() + waiting, size_t(waitingEnd - waiting)), 0, text, error,
                           placed))
                return false;
            if (!DriverReadsAsServer(text, placed, waitings[waiting].waiting, error))
                return false;
            if (m_rowLimit && !rowLimit)
                text.insert(StatementEnd(text), SqlTexts::LimitRows.arg(*m_rowLimit));
            else if (m_rowLimit)
                m_handedLimit = std::min(*m_rowLimit, m_handedLimit.value_or(*m_rowLimit));
            if (out.isEmpty() && s == 0)
                out = std::move(text);
            else
                out += text;
            waiting = waitingEnd;
        }
        if (rowLimit)
            *rowLimit = m_handedLimit.value_or(0);
        filled = out;
        return true;
    }

private:
    // The template's own text: the waiting tokens, whose values name no
    // setting of the template, left out.
    QString TemplateText(const QList<WaitingAt>& waitings) const
    {
        if (waitings.isEmpty())
            return m_sql;
        QString text;
        text.reserve(m_sql.size());
        qsizetype i = 0;
        for (const WaitingAt& at : waitings) {
            text += QStringView(m_sql).sliced(i, at.begin - i);
            text += u' ';
            i = at.end;
        }
        text += QStringView(m_sql).sliced(i);
        return text;
    }

    // What a level's filling came to.
    enum class Outcome { Filled, Refused, Unsure };

    // The text of one level (the template's statement, or a body read
    // again) with its pieces and waiting tokens, filled into out.
    // The pieces of the filled text are handed back in placed.
    bool FillLevel(QStringView text, const QList<SqlPiece>& pieces, std::span<const WaitingAt> waitings, int depth,
                   QString& out, QString& error, QList<SqlPiece>& placed)
    {
        return FillPieces(text, pieces, waitings, depth, out, error, &placed) == Outcome::Filled;
    }

    Outcome FillPieces(QStringView text, const QList<SqlPiece>& pieces, std::span<const WaitingAt> waitings, int depth,
                       QString& out, QString& error, QList<SqlPiece>* placed = nullptr)
    {
        Level level{text, pieces, waitings, depth, out, error, {}, {}, nullptr};
        level.roles = ReadLiteralRoles(text, m_dialect, pieces);
        level.placed.reserve(pieces.size() + 1);
        // Room for the level's own text: a statement's pieces cover only
        // its part of the template.
        if (!pieces.isEmpty())
            out.reserve(out.size() + pieces.back().end - pieces.front().begin);
        qsizetype p = 0;
        while (p < pieces.size()) {
            const SqlPiece& piece = pieces[p];
            if (IsLiteralKind(piece.kind) && !piece.continued) {
                const Outcome outcome = PutChain(level, p);
                if (outcome != Outcome::Filled)
                    return outcome;
                continue;
            }
            if (!PutOther(level, piece))
                return Outcome::Refused;
            ++p;
        }
        // The net under the judgements: read again, the filled text must
        // have exactly those pieces, so no value (nor a value's absence)
        // has joined, ended or opened a literal, name or comment.
        QList<SqlPiece> after;
        QString unused;
        if (!LexSql(out, m_dialect, after, unused) || after != level.placed)
            return Refuse(level, SqlTexts::StructureChanged);
        if (placed)
            *placed = std::move(after);
        return Outcome::Filled;
    }

    struct Level
    {
        QStringView text;
        const QList<SqlPiece>& pieces;
        std::span<const WaitingAt> waitings;
        int depth;
        QString& out;
        QString& error;
        QList<LiteralRole> roles;
        QList<SqlPiece> placed; // each piece where it stands in out
        const Waiting* last = nullptr; // the value put last, named when the net fails
        qsizetype searched = 0; // the first waiting token of the pieces asked about last (WaitingsIn)
    };

    Outcome Refuse(Level& level, const QString& reason, const Waiting* waiting = nullptr)
    {
        if (!waiting)
            waiting = level.last;
        level.error = waiting ? SqlTexts::RefusedValueText(waiting->giver, waiting->token,
                                                             waiting->Joined(), reason)
                              : reason;
        return Outcome::Refused;
    }

    void Place(Level& level, SqlPiece piece, qsizetype begin)
    {
        piece.begin = begin;
        piece.end = level.out.size();
        if (piece.end == piece.begin)
            return;
        if (piece.kind == SqlPieceKind::Code && !level.placed.isEmpty()
            && level.placed.back().kind == SqlPieceKind::Code && level.placed.back().end == begin) {
            level.placed.back().end = piece.end;
            return;
        }
        level.placed.append(piece);
    }

    // The waiting tokens inside [begin, end) of the level's text. The pieces
    // are asked about in their order (a chain of literals twice over): the
    // search goes on from where the last one ended, so that a statement of
    // many tokens is not searched through for each of its pieces.
    static std::pair<qsizetype, qsizetype> WaitingsIn(Level& level, qsizetype begin, qsizetype end)
    {
        const std::span<const WaitingAt> all = level.waitings;
        const qsizetype count = qsizetype(all.size());
        qsizetype first = level.searched;
        if (first > 0 && all[first - 1].begin >= begin) {
            const auto before = [](const WaitingAt& at, qsizetype position) { return at.begin < position; };
            first = std::lower_bound(all.begin(), all.begin() + first, begin, before) - all.begin();
        }
        while (first < count && all[first].begin < begin)
            ++first;
        qsizetype last = first;
        while (last < count && all[last].begin < end)
            ++last;
        level.searched = first;
        return {first, last};
    }

    // The text of a value where it goes into a literal: a row limit is its
    // "TOP n" there, or nothing without a limit.
    static QString ValueText(const Waiting& waiting)
    {
        if (waiting.kind != WaitingKind::RowLimit)
            return waiting.Joined();
        const int rows = waiting.Joined().toInt();
        return rows > 0 ? SqlTexts::TopRows.arg(rows) : QString();
    }

    // Checks that every value may go in at all; the reason otherwise.
    std::optional<QString> CommonRefusal(const Waiting& waiting) const
    {
        if (waiting.kind == WaitingKind::RowLimit)
            return std::nullopt;
        // Literals after such a statement would be read otherwise than the
        // filling reads them.
        if (m_readingMayChange)
            return SqlTexts::LiteralReadingChanges;
        // The drivers end the statement's text at the first U+0000: the rest
        // of the value, and of the statement, would be lost.
        if (waiting.Holds(0))
            return SqlTexts::NulInValue;
        return std::nullopt;
    }

    // Code, a comment or a quoted name: numbers go into code, nothing
    // into the others.
    bool PutOther(Level& level, const SqlPiece& piece)
    {
        const qsizetype begin = level.out.size();
        const auto [first, last] = WaitingsIn(level, piece.begin, piece.end);
        qsizetype i = piece.begin;
        for (qsizetype w = first; w < last; ++w) {
            const WaitingAt& at = level.waitings[w];
            const Waiting& waiting = at.waiting;
            if (const std::optional<QString> refusal = CommonRefusal(waiting)) {
                Refuse(level, *refusal, &waiting);
                return false;
            }
            if (piece.kind == SqlPieceKind::LineComment || piece.kind == SqlPieceKind::BlockComment) {
                Refuse(level, SqlTexts::TokenInComment, &waiting);
                return false;
            }
            if (piece.kind == SqlPieceKind::QuotedName) {
                Refuse(level, SqlTexts::TokenInName, &waiting);
                return false;
            }
            level.out += level.text.sliced(i, at.begin - i);
            i = at.end;
            level.last = &waiting;
            QString put;
            if (waiting.kind == WaitingKind::RowLimit) {
                const int rows = waiting.Joined().toInt();
                if (rows > 0 && level.depth > 0) {
                    Refuse(level, SqlTexts::RowLimitReadAgain, &waiting);
                    return false;
                }
                if (rows > 0 && m_dialect != SqlDialect::SqlServer)
                    m_rowLimit = std::min(rows, m_rowLimit.value_or(rows));
                else if (rows > 0)
                    put = SqlTexts::TopRows.arg(rows);
            } else {
                put.reserve(waiting.carried.size());
                bool first = true;
                for (QStringView part : waiting.carried.tokenize(u'.')) {
                    // A number has no character carried escaped but a blank.
                    const QString value = part.contains(EscapeMark) ? *FromCarried(part) : QString();
                    const QStringView number = NumberText(part.contains(EscapeMark) ? QStringView(value) : part);
                    if (number.isEmpty() && !part.isEmpty()) {
                        Refuse(level, SqlTexts::NotANumber, &waiting);
                        return false;
                    }
                    if (!first)
                        put += u',';
                    put += number;
                    first = false;
                }
                // An empty value would leave the statement without its
                // number (a list may be empty: IN () on SQLite).
                if (waiting.kind == WaitingKind::Value && put.isEmpty()) {
                    Refuse(level, SqlTexts::EmptyNumber, &waiting);
                    return false;
                }
            }
            AppendCode(level, put, i < level.text.size() ? level.text[i] : QChar());
        }
        level.out += level.text.sliced(i, piece.end - i);
        Place(level, piece, begin);
        return true;
    }

    // Outside literals a blank keeps the value from making a comment mark
    // or a longer operator with its neighbours.
    static void AppendCode(Level& level, QString put, QChar after)
    {
        QString& out = level.out;
        const QChar before = out.isEmpty() ? QChar() : out.back();
        if (put.isEmpty()) {
            if (WouldJoin(before, after))
                put = QStringLiteral(" ");
        } else {
            const bool sign = put.front() == u'-' || put.front() == u'+';
            if (WouldJoin(before, put.front()) || (sign && SignWouldJoin(out)))
                put.prepend(u' ');
            if (WouldJoin(put.back(), after))
                put.append(u' ');
        }
        out += put;
    }

    // A literal and its continuations (PostgreSQL: literals apart by
    // blanks and "--" comments with a line break), with the pieces between
    // them. Written as the template wrote them, or, on PostgreSQL, where a
    // backslash stands in a '...' chain, as E'...' (AppendEscapeForm): then
    // it reads the same whatever standard_conforming_strings says, in this
    // statement and in any later one that a function or trigger of the
    // script may have set otherwise.
    Outcome PutChain(Level& level, qsizetype& p)
    {
        const qsizetype head = p;
        qsizetype end = head + 1; // one past the chain's last piece
        for (qsizetype q = head + 1; q < level.pieces.size(); ++q) {
            const SqlPiece& piece = level.pieces[q];
            if (IsLiteralKind(piece.kind) && piece.continued) {
                end = q + 1;
                continue;
            }
            if (piece.kind != SqlPieceKind::Code && piece.kind != SqlPieceKind::LineComment)
                break;
        }
        // The contents of the chain's literals, values in: a plain '...' is
        // rewritten whole; the other kinds keep their text and get the
        // value escaped for them.
        struct Content
        {
            QString text;
            bool whole = false; // text is the literal's content, to be written anew
            bool direct = false; // a plain '...': its text and values are written as they go
        };
        QVarLengthArray<Content, 4> contents(end - head);
        bool backslash = false;
        for (qsizetype q = head; q < end; ++q) {
            const SqlPiece& piece = level.pieces[q];
            if (!IsLiteralKind(piece.kind))
                continue;
            Content& content = contents[q - head];
            if (piece.kind == SqlPieceKind::Literal && level.roles[q] == LiteralRole::Plain) {
                const std::optional<bool> slash = PlainLiteralChecked(level, q);
                if (!slash)
                    return Outcome::Refused;
                content.direct = true;
                backslash = backslash || *slash;
                continue;
            }
            const Outcome outcome = LiteralContent(level, q, content.text, content.whole);
            if (outcome != Outcome::Filled)
                return outcome;
            backslash = backslash || (piece.kind == SqlPieceKind::Literal && content.text.contains(u'\\'));
        }
        const SqlPiece& first = level.pieces[head];
        const bool escapeForm = m_postgres && first.kind == SqlPieceKind::Literal && backslash && !BitString(level, first);
        if (escapeForm) {
            // The E before the chain, apart from a name before it (a type:
            // date E'...'); N'...' is the type NCHAR and a literal.
            const qsizetype begin = level.out.size();
            if (begin > 0 && IsPgNameChar(level.out.back())) {
                qsizetype nameBegin = begin;
                while (nameBegin > 0 && IsPgNameChar(level.out[nameBegin - 1]))
                    --nameBegin;
                if (begin - nameBegin == 1 && level.out.back().toUpper() == u'N') {
                    level.out.chop(1);
                    level.out += QStringLiteral("NCHAR");
                }
                level.out += u' ';
            }
            level.out += u'E';
            Place(level, SqlPiece{SqlPieceKind::Code, 0, 0, {}, {}, false}, begin);
        }
        for (qsizetype q = head; q < end; ++q) {
            SqlPiece piece = level.pieces[q];
            if (!IsLiteralKind(piece.kind)) {
                if (!PutOther(level, piece))
                    return Outcome::Refused;
                continue;
            }
            const Content& content = contents[q - head];
            const qsizetype begin = level.out.size();
            if (content.direct) {
                WritePlainLiteral(level, q, escapeForm);
                if (escapeForm)
                    piece.kind = SqlPieceKind::EscapeLiteral;
            } else if (escapeForm) {
                // A plain '...' whose content is written anew.
                level.out += u'\'';
                AppendEscapeForm(level.out, content.text);
                level.out += u'\'';
                piece.kind = SqlPieceKind::EscapeLiteral;
            } else if (content.whole) {
                WriteLiteral(level, piece, content.text);
            } else {
                level.out += content.text;
            }
            // An E'...' of the template is written with a capital E, which
            // the ODBC driver reads as the server does.
            if (piece.kind == SqlPieceKind::EscapeLiteral && !piece.continued && begin > 0
                && level.out[begin - 1] == u'e')
                level.out[begin - 1] = u'E';
            Place(level, piece, begin);
        }
        p = end;
        return Outcome::Filled;
    }

    // The values of a plain '...' checked; whether the literal, values in,
    // holds a backslash; nothing when a value is refused.
    std::optional<bool> PlainLiteralChecked(Level& level, qsizetype q)
    {
        const SqlPiece& piece = level.pieces[q];
        const auto [first, last] = WaitingsIn(level, piece.begin, piece.end);
        bool backslash = false;
        qsizetype i = piece.begin;
        for (qsizetype w = first; w < last; ++w) {
            const WaitingAt& at = level.waitings[w];
            if (const std::optional<QString> refusal = CommonRefusal(at.waiting)) {
                Refuse(level, *refusal, &at.waiting);
                return std::nullopt;
            }
            if (at.waiting.kind == WaitingKind::RowLimit && level.depth > 0 && at.waiting.Joined().toInt() > 0) {
                Refuse(level, SqlTexts::RowLimitReadAgain, &at.waiting);
                return std::nullopt;
            }
            backslash = backslash || level.text.sliced(i, at.begin - i).contains(u'\\')
                || at.waiting.Holds(u'\\');
            i = at.end;
            level.last = &at.waiting;
        }
        return backslash || level.text.sliced(i, piece.end - i).contains(u'\\');
    }

    // A plain '...' with its values in: the template's text as it stands and
    // each value with its apostrophes doubled, or the whole read and
    // written as the content of an E'...'.
    void WritePlainLiteral(Level& level, qsizetype q, bool escapeForm)
    {
        const SqlPiece& piece = level.pieces[q];
        const auto [first, last] = WaitingsIn(level, piece.begin, piece.end);
        const auto text = [&](qsizetype from, qsizetype to) {
            const QStringView written = level.text.sliced(from, to - from);
            if (escapeForm)
                AppendEscapeForm(level.out, written.toString().replace(QStringLiteral("''"), QStringLiteral("'")));
            else
                level.out += written;
        };
        level.out += u'\'';
        qsizetype i = piece.begin + 1;
        for (qsizetype w = first; w < last; ++w) {
            const WaitingAt& at = level.waitings[w];
            text(i, at.begin);
            if (escapeForm)
                AppendEscapeForm(level.out, ValueText(at.waiting));
            else if (at.waiting.kind == WaitingKind::RowLimit)
                AppendDoubled(level.out, ValueText(at.waiting));
            else
                at.waiting.AppendJoinedDoubled(level.out);
            i = at.end;
        }
        text(i, piece.end - 1);
        level.out += u'\'';
    }

    // B'...' and X'...' on PostgreSQL: bits, where a backslash is no escape.
    static bool BitString(const Level& level, const SqlPiece& piece)
    {
        if (piece.begin < 1 || (piece.begin >= 2 && IsPgNameChar(level.text[piece.begin - 2])))
            return false;
        const QChar mark = level.text[piece.begin - 1].toUpper();
        return mark == u'B' || mark == u'X';
    }

    // A literal written anew with the given content, in its own kind.
    static void WriteLiteral(Level& level, const SqlPiece& piece, const QString& content)
    {
        switch (piece.kind) {
        case SqlPieceKind::DollarLiteral:
            level.out += piece.dollarMark;
            level.out += content;
            level.out += piece.dollarMark;
            return;
        case SqlPieceKind::EscapeLiteral:
            level.out += u'\'';
            AppendEscapeForm(level.out, content);
            level.out += u'\'';
            return;
        default:
            level.out += u'\'';
            AppendDoubled(level.out, content);
            level.out += u'\'';
            return;
        }
    }

    // The content of the literal piece q with its values in. whole: the
    // text is the literal's content, to be written anew (a plain '...', a
    // body read again); otherwise the piece's text with each value escaped
    // for it (E'...', U&'...', $tag$...$tag$ that are no body).
    Outcome LiteralContent(Level& level, qsizetype q, QString& content, bool& whole)
    {
        const SqlPiece& piece = level.pieces[q];
        const QStringView raw = level.text.sliced(piece.begin, piece.end - piece.begin);
        const auto [first, last] = WaitingsIn(level, piece.begin, piece.end);
        const LiteralRole role = level.roles[q];
        if (first == last) {
            // Nothing to put in: a plain '...' is read, for its backslashes.
            whole = piece.kind == SqlPieceKind::Literal && m_postgres;
            content = whole ? *DecodeBody(raw, piece) : raw.toString();
            return Outcome::Filled;
        }
        for (qsizetype w = first; w < last; ++w) {
            const Waiting& waiting = level.waitings[w].waiting;
            if (const std::optional<QString> refusal = CommonRefusal(waiting))
                return Refuse(level, *refusal, &waiting);
            if (waiting.kind == WaitingKind::RowLimit && waiting.Joined().toInt() > 0
                && (level.depth > 0 || role != LiteralRole::Plain))
                return Refuse(level, SqlTexts::RowLimitReadAgain, &waiting);
        }
        if (role == LiteralRole::Body) {
            const Outcome outcome = BodyContent(level, q, first, last, content);
            whole = true;
            if (outcome != Outcome::Unsure)
                return outcome;
        }
        if (role != LiteralRole::Plain)
            return UnsureContent(level, q, first, last, content, whole);
        if (piece.kind == SqlPieceKind::Literal) {
            // Read as the content it stands for, with each value as typed.
            whole = true;
            content.clear();
            qsizetype i = piece.begin + 1;
            for (qsizetype w = first; w < last; ++w) {
                const WaitingAt& at = level.waitings[w];
                // The template's text is read (its "''" made one), the
                // value is taken as it is.
                content += level.text.sliced(i, at.begin - i).toString().replace(QStringLiteral("''"),
                                                                                  QStringLiteral("'"));
                content += ValueText(at.waiting);
                level.last = &at.waiting;
                i = at.end;
            }
            content += level.text.sliced(i, piece.end - 1 - i).toString().replace(QStringLiteral("''"),
                                                                                   QStringLiteral("'"));
            return Outcome::Filled;
        }
        // E'...', U&'...', $tag$...$tag$: the template's text, each value
        // escaped for the literal.
        whole = false;
        content.clear();
        qsizetype i = piece.begin;
        for (qsizetype w = first; w < last; ++w) {
            const WaitingAt& at = level.waitings[w];
            content += level.text.sliced(i, at.begin - i);
            i = at.end;
            level.last = &at.waiting;
            const QString value = ValueText(at.waiting);
            if (EndsInEscape(piece, content)) {
                // An escape character of the template would take the value's
                // first characters with it: in E'...' the value's first
                // character could then end the literal, in U&'...' its
                // first digits would stand for another character.
                return Refuse(level, SqlTexts::StructureChanged, &at.waiting);
            }
            switch (piece.kind) {
            case SqlPieceKind::EscapeLiteral:
                AppendEscapeForm(content, value);
                break;
            case SqlPieceKind::UnicodeLiteral: {
                if (piece.unicodeEscape.isNull())
                    return Refuse(level, SqlTexts::UnicodeEscapeUnknown, &at.waiting);
                QString escaped = value;
                escaped.replace(piece.unicodeEscape, QString(2, piece.unicodeEscape));
                AppendDoubled(content, escaped);
                break;
            }
            default: // a dollar-quoted literal
                if (value.contains(piece.dollarMark))
                    return Refuse(level, SqlTexts::DollarMarkInValue.arg(piece.dollarMark), &at.waiting);
                content += value;
            }
        }
        content += level.text.sliced(i, piece.end - i);
        return Outcome::Filled;
    }

    // A body read again, filled as SQL of its own and handed back as the
    // content the literal is to hold; Unsure where its reading is not
    // followed (escapes by number, a text that cannot be read alone).
    Outcome BodyContent(Level& level, qsizetype q, qsizetype first, qsizetype last, QString& content)
    {
        const SqlPiece& piece = level.pieces[q];
        const std::optional<QString> body = DecodeBody(level.text.sliced(piece.begin, piece.end - piece.begin), piece);
        if (!body)
            return Outcome::Unsure;
        QList<SqlPiece> inner;
        QString unused;
        if (!LexSql(*body, m_dialect, inner, unused))
            return Outcome::Unsure;
        const QList<WaitingAt> waitings = FindWaitings(*body);
        if (waitings.size() != last - first)
            return Outcome::Unsure;
        content.clear();
        const Outcome outcome = FillPieces(*body, inner, std::span(waitings.constData(), size_t(waitings.size())), level.depth + 1, content,
                                           level.error);
        if (outcome == Outcome::Filled) {
            level.last = &level.waitings[last - 1].waiting;
            if (piece.kind == SqlPieceKind::DollarLiteral && content.contains(piece.dollarMark)) {
                return Refuse(level, SqlTexts::DollarMarkInValue.arg(piece.dollarMark),
                              &level.waitings[first].waiting);
            }
        }
        return outcome;
    }

    // Text read again in a way not followed: inert values only, as they
    // are (they need no escaping at any depth).
    Outcome UnsureContent(Level& level, qsizetype q, qsizetype first, qsizetype last, QString& content, bool& whole)
    {
        const SqlPiece& piece = level.pieces[q];
        whole = false;
        content.clear();
        qsizetype i = piece.begin;
        for (qsizetype w = first; w < last; ++w) {
            const WaitingAt& at = level.waitings[w];
            const QString value = ValueText(at.waiting);
            content += level.text.sliced(i, at.begin - i);
            i = at.end;
            const QChar before = content.isEmpty() ? QChar() : content.back();
            const QChar after = i < level.text.size() ? level.text[i] : QChar();
            if (value.isEmpty() ? WouldJoin(before, after) : !IsInert(value))
                return Refuse(level, SqlTexts::ReadAgainUnsure, &at.waiting);
            content += value;
            level.last = &at.waiting;
        }
        content += level.text.sliced(i, piece.end - i);
        return Outcome::Filled;
    }

    // The filled text so far ends in an escape character of the literal
    // that is not itself escaped.
    static bool EndsInEscape(const SqlPiece& piece, const QString& text)
    {
        QChar escape;
        if (piece.kind == SqlPieceKind::EscapeLiteral)
            escape = u'\\';
        else if (piece.kind == SqlPieceKind::UnicodeLiteral)
            escape = piece.unicodeEscape;
        else
            return false;
        qsizetype escapes = 0;
        for (qsizetype i = text.size() - 1; i >= 0 && text[i] == escape; --i)
            ++escapes;
        return escapes % 2 == 1;
    }

    // The ODBC driver reads each statement for escape clauses ("{fn
    // ...}"), parameters ("?") and, psqlODBC, a "}" to drop before the
    // server does (SqlFillDriver.h); where it would act on a character the
    // server reads inside a literal, a quoted name or a comment, a value
    // (or the template's text after it) would arrive changed. The first
    // value of the statement is named.
    bool DriverReadsAsServer(const QString& text, const QList<SqlPiece>& pieces, const Waiting& named,
                             QString& error) const
    {
        if (m_dialect == SqlDialect::Access || !ServerReadsDriverCharacterOutsideCode(text, pieces))
            return true;
        const QList<QList<qsizetype>> readings = m_postgres
            ? QList<QList<qsizetype>>{PsqlOdbcActions(text, false), PsqlOdbcActions(text, true)}
            : QList<QList<qsizetype>>{FreeTdsActions(text)};
        for (const QList<qsizetype>& acts : readings) {
            qsizetype p = 0;
            for (const qsizetype at : acts) {
                while (p < pieces.size() && pieces[p].end <= at)
                    ++p;
                if (p < pieces.size() && pieces[p].kind != SqlPieceKind::Code) {
                    error = SqlTexts::RefusedValueText(named.giver, named.token, ValueText(named),
                                                       SqlTexts::DriverReadsValue);
                    return false;
                }
            }
        }
        return true;
    }

    // Whether a "{", "}" or "?" stands where the server reads no code. The
    // drivers act only on those characters, so without one no reading of
    // theirs can change the text, and the statement need not be read as
    // they read it.
    static bool ServerReadsDriverCharacterOutsideCode(QStringView text, const QList<SqlPiece>& pieces)
    {
        for (const SqlPiece& piece : pieces) {
            if (piece.kind == SqlPieceKind::Code)
                continue;
            if (HoldsDriverCharacter(text.sliced(piece.begin, piece.end - piece.begin)))
                return true;
        }
        return false;
    }

    // Where a LIMIT clause goes: behind the last literal, name or code that
    // is more than blanks and ";", so that trailing comments and the
    // statement's ";" stay behind it.
    qsizetype StatementEnd(const QString& text) const
    {
        QList<SqlPiece> pieces;
        QString unused;
        LexSql(text, m_dialect, pieces, unused);
        for (qsizetype p = pieces.size() - 1; p >= 0; --p) {
            const SqlPiece& piece = pieces[p];
            if (piece.kind == SqlPieceKind::LineComment || piece.kind == SqlPieceKind::BlockComment)
                continue;
            if (piece.kind != SqlPieceKind::Code)
                return piece.end;
            for (qsizetype i = piece.end - 1; i >= piece.begin; --i) {
                if (!text[i].isSpace() && text[i] != u';')
                    return i + 1;
            }
        }
        return text.size();
    }

    const QString& m_sql;
    SqlDialect m_dialect;
    bool m_postgres;
    // The statement's row limit.
    std::optional<int> m_rowLimit;
    // The smallest row limit of the statements, when the caller takes it.
    std::optional<int> m_handedLimit;
    // The text may change how PostgreSQL reads its literals: no value goes in.
    bool m_readingMayChange = false;
};

} // namespace

QString SqlNumberText(const QString& value)
{
    return NumberText(value).toString();
}

bool PutSqlValue(QString& sql, const QString& token, const QString& value, const QString& giver)
{
    const QStringList values{value};
    return PutWaitings(sql, {{&token, CWaitingToken(WaitingKind::Value, token, values, giver), &values}}) < 0;
}

bool PutSqlValues(QString& sql, const QString& token, const QStringList& values, const QString& giver)
{
    return PutWaitings(sql, {{&token, CWaitingToken(WaitingKind::List, token, values, giver), &values}}) < 0;
}

bool PutSqlJoinedValues(QString& sql, const QString& token, const QString& joined, const QString& giver)
{
    // A token's opening holds no ",": the joined text holds one where a value does.
    const QStringList checked{joined};
    return PutWaitings(sql, {{&token, CWaitingToken(token, joined, giver), &checked}}) < 0;
}

qsizetype PutSqlTokenValues(QString& sql, const QList<SqlTokenValues>& puts)
{
    QList<WaitingPut> waitings;
    waitings.reserve(puts.size());
    for (const SqlTokenValues& put : puts)
        waitings.append({&put.token, CWaitingToken(WaitingKind::List, put.token, put.values, put.giver), &put.values});
    return PutWaitings(sql, waitings);
}

QString SqlRowLimitToken(int rows, const QString& token)
{
    const QStringList limit{QString::number(rows)};
    return CWaitingToken(WaitingKind::RowLimit, token, limit).Text();
}

bool FillSqlValues(QString& sql, SqlDialect dialect, QString& error, int* rowLimit)
{
    if (rowLimit)
        *rowLimit = 0;
    if (FindMark(sql, WaitingOpening) < 0)
        return true;
    // The template's text stays alive while the values read from it are in
    // use, also after the filled text takes its place.
    const QString source = sql;
    return CSqlFiller(source, dialect).Fill(sql, error, rowLimit);
}

#include "TextBoxInput.h"

#include "WindowStyles.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

// A text's length with each line break counting two.
qsizetype CountedLength(QStringView text)
{
    return text.size() + text.count(u'\n');
}

// Takes back the end of what was just put into a document that goes beyond
// maxLength characters. What went in is where the text differs from the
// one before, taken from both ends: the stretch the document reports as
// changed can be all of it (a paste at the start of a line), which would
// cut the text after the insertion instead.
void TrimInsertion(QTextDocument* document, int maxLength, const QString& before)
{
    const QString text = document->toPlainText();
    const qsizetype length = CountedLength(text);
    if (length <= maxLength)
        return;
    const qsizetype shorter = qMin(text.size(), before.size());
    qsizetype start = 0;
    while (start < shorter && text[start] == before[start])
        ++start;
    qsizetype unchangedEnd = 0;
    while (unchangedEnd < shorter - start
           && text[text.size() - 1 - unchangedEnd] == before[before.size() - 1 - unchangedEnd])
        ++unchangedEnd;
    const qsizetype end = text.size() - unchangedEnd;
    qsizetype room = maxLength - (length - CountedLength(QStringView(text).sliced(start, end - start)));
    qsizetype kept = start;
    for (; kept < end; ++kept) {
        room -= text[kept] == u'\n' ? 2 : 1;
        if (room < 0)
            break;
    }
    if (kept == end)
        return;
    QTextCursor cursor(document);
    cursor.setPosition(int(kept));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace

CTextBoxValidator::CTextBoxValidator(int style, int maxLength, QLineEdit* edit)
    : QValidator(edit)
    , m_nStyle(style)
    , m_nMaxLength(maxLength)
    , m_pEdit(edit)
    , m_strBefore(edit->text())
{
    QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_strBefore = text; });
}

QValidator::State CTextBoxValidator::validate(QString& input, int& pos) const
{
    if (m_nStyle & WindowStyle::EditUpperCase)
        input = input.toUpper();
    else if (m_nStyle & WindowStyle::EditLowerCase)
        input = input.toLower();
    pos = qMin(pos, int(input.size()));
    if (m_nStyle & WindowStyle::EditNumber) {
        for (const QChar c : input) {
            if (c < u'0' || c > u'9')
                return Invalid;
        }
    }
    // setText clears the box's modified flag before it validates; the
    // user's typing, pasting and dropping have set it by then.
    if (m_nMaxLength > 0 && input.size() > m_nMaxLength && m_pEdit->isModified() && !FitTyped(input, pos))
        return Invalid;
    return Acceptable;
}

bool CTextBoxValidator::FitTyped(QString& input, int& pos) const
{
    // The text behind the cursor is as it was; what lies between the part
    // both texts begin with and the cursor went in now. The beginning shared
    // is sought only in the old text before that unchanged end: a character
    // typed before an equal one would otherwise pass for part of it.
    const int limit = qMin(pos, int(m_strBefore.size() - (input.size() - pos)));
    int start = 0;
    while (start < limit && input[start] == m_strBefore[start])
        ++start;
    const int typed = pos - start;
    const int room = qMax(0, m_nMaxLength - (int(input.size()) - typed));
    if (typed <= room)
        return true;
    input.remove(start + room, typed - room);
    pos = start + room;
    return input != m_strBefore;
}

void LimitTyping(QPlainTextEdit* edit, int maxLength)
{
    QTextDocument* document = edit->document();
    auto before = std::make_shared<QString>(document->toPlainText());
    QObject::connect(document, &QTextDocument::contentsChange, edit, [document, maxLength, before] {
        // The user's typing, pasting and dropping go on the undo stack;
        // setPlainText empties it.
        if (document->isUndoAvailable())
            TrimInsertion(document, maxLength, *before);
        *before = document->toPlainText();
    });
}

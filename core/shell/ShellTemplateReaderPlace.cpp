#include "shell/ShellTemplateFrames.h"

// What CShellTemplateReader tells of where its reading has come to, from
// the frames open there: the place of a token that begins there, the
// pipelines around it, and whether arithmetic or a shell that reads the text
// again holds it, and whether it stands in code another program reads.

QList<int> CShellTemplateReader::Pipelines() const
{
    QList<int> ids;
    AppendPipelines(ids);
    return ids;
}

void CShellTemplateReader::AppendPipelines(QList<int>& ids) const
{
    if (m_frames.back()->kind == FrameKind::Backquote) {
        static_cast<const BackquoteFrame&>(*m_frames.back()).inner->AppendPipelines(ids);
        return;
    }
    const qsizetype start = ids.size();
    ids += m_parentPipelines;
    for (const auto& frame : m_frames) {
        if (frame->kind == FrameKind::Commands) {
            static_cast<const CommandsFrame&>(*frame).grammar.AppendPipelines(ids);
        } else if (frame->kind == FrameKind::HereDocument) {
            // the pipelines of its operator's line, all levels
            ids.resize(start);
            ids += static_cast<const HereDocumentFrame&>(*frame).document.pipelines;
        }
    }
}

CShellTemplateReader* CShellTemplateReader::InnermostAgainReader(bool& atStart, bool& dash) const
{
    atStart = false;
    dash = false;
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        if ((*it)->kind == FrameKind::HereDocument) {
            const auto& here = static_cast<const HereDocumentFrame&>(**it);
            if (here.again)
                return here.again.get();
        } else if ((*it)->kind == FrameKind::Commands) {
            const auto& list = static_cast<const CommandsFrame&>(**it);
            if (list.inWord && list.role == ShellWordRole::ReadAgain) {
                dash = list.dashReadsAgain;
                return list.again.get();
            }
            if (!list.inWord && it == m_frames.rbegin() && list.grammar.NextWordRole() == ShellWordRole::ReadAgain) {
                // The token begins a word: joined to the words before, or a
                // text of its own.
                dash = list.grammar.DashReadsAgain();
                if (list.again && list.grammar.JoinsWordsReadAgain())
                    return list.again.get();
                atStart = true;
                return nullptr;
            }
        }
    }
    return nullptr;
}

void CShellTemplateReader::AgainPlace(ShellTokenPlace& place) const
{
    place.hereDocument.reset();
    bool atStart = false;
    bool dash = false;
    CShellTemplateReader* again = InnermostAgainReader(atStart, dash);
    if (!again) {
        // The start of a text of its own is followed exactly; a text that
        // a shell gets otherwise (the output of a function or a pipeline,
        // env -S) is not.
        place.exact = atStart && dash;
        return;
    }
    // Where another shell reads the text, what dash's reading says can
    // only add to what is refused.
    const ShellTokenPlace inner = again->TokenPlace();
    if (inner.place == ShellPlace::NoValue) {
        if (dash)
            place.place = ShellPlace::NoValue;
        place.exact = false;
        return;
    }
    place.afterName = place.afterName || inner.afterName;
    place.hereDocument = inner.hereDocument;
    if (inner.code)
        place.code = inner.code;
    place.exact = dash && inner.place != ShellPlace::Unsure && inner.exact;
}

const CShellTemplateReader::CommandsFrame* CShellTemplateReader::DirectList() const
{
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        switch ((*it)->kind) {
        case FrameKind::SingleQuote:
        case FrameKind::DoubleQuote:
        case FrameKind::Parameter:
            continue;
        case FrameKind::Commands:
            return static_cast<const CommandsFrame*>(it->get());
        default:
            return nullptr;
        }
    }
    return nullptr;
}

void CShellTemplateReader::CodePlace(ShellTokenPlace& place) const
{
    // The innermost word that is code tells the place; its code before the
    // token is known in the word the token is directly part of.
    const CommandsFrame* direct = DirectList();
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        // The text of a here-document that a program reads as its code.
        if ((*it)->kind == FrameKind::HereDocument) {
            if (const auto& here = static_cast<const HereDocumentFrame&>(**it); here.code) {
                place.code = ShellCodePlace{*here.code, {}, false};
                return;
            }
        }
        if ((*it)->kind != FrameKind::Commands)
            continue;
        const auto& list = static_cast<const CommandsFrame&>(**it);
        // A list not inside one of its words lies below a here-document's text.
        if (!list.inWord && &list != direct)
            continue;
        ShellWord next;
        next.keepsCode = list.grammar.NextWordKeepsCode();
        const ShellWord& word = list.inWord ? list.ownWord : next;
        if (const std::optional<ShellCodeWord> code = list.grammar.CodeAt(word)) {
            ShellCodePlace inCode{code->language, {}, &list == direct && code->start >= 0};
            if (inCode.known)
                inCode.before = word.codeText.mid(code->start);
            place.code = inCode;
            return;
        }
    }
}

bool CShellTemplateReader::BeginsArgument() const
{
    const CommandsFrame* list = DirectList();
    if (!list)
        return false;
    return list->inWord ? list->mayBeOption && list->ownWord.text.isEmpty() : list->grammar.NextWordMayBeOption();
}

bool CShellTemplateReader::Arithmetic() const
{
    for (const auto& frame : m_frames) {
        if (frame->kind == FrameKind::Arithmetic)
            return true;
    }
    return m_parentArithmetic;
}

bool CShellTemplateReader::ReadAgain() const
{
    // Every command list below the innermost one is among its grammar's
    // parents (those of an enclosing reader too): asking it once covers the
    // function bodies around all of them, where asking each list would walk
    // the same parents again at every level of nesting.
    if (InnermostCommands().grammar.InFedFunction())
        return true;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        const Frame& frame = *m_frames[i];
        const bool top = i + 1 == m_frames.size();
        if (frame.kind == FrameKind::HereDocument && static_cast<const HereDocumentFrame&>(frame).feedsShell)
            return true;
        // A list below the top is inside one of its words, unless a
        // here-document's text is what lies above it.
        if (frame.kind == FrameKind::Commands) {
            const auto& list = static_cast<const CommandsFrame&>(frame);
            if (list.inWord || top) {
                const ShellWordRole role = list.inWord ? list.role : list.grammar.NextWordRole();
                if (role == ShellWordRole::ReadAgain
                    || list.grammar.SplitsWithin(list.inWord ? list.ownWord : ShellWord()))
                    return true;
            }
        }
    }
    return m_parentReadAgain;
}

ShellTokenPlace CShellTemplateReader::TokenPlace()
{
    const auto only = [](ShellPlace where) {
        ShellTokenPlace place;
        place.place = where;
        return place;
    };
    // What waits for its next character is settled as before the first
    // character of a word, as far as that can be told.
    m_boundary = true;
    Advance();
    m_boundary = false;
    if (m_lost)
        return only(ShellPlace::Unsure);
    const QStringView rest = QStringView(m_text).sliced(m_pos);
    // A backslash escapes what follows it.
    if (rest.startsWith(u'\\'))
        return only(ShellPlace::Unsure);
    // Right after $, or after ${name: a name or an operator would follow.
    if (rest == u"$"
        || (Top().kind == FrameKind::Parameter && static_cast<ParameterFrame&>(Top()).stage != ParameterStage::Word))
        return only(ShellPlace::NoValue);
    ShellTokenPlace place = FramePlace();
    CodePlace(place);
    return place;
}

ShellTokenPlace CShellTemplateReader::FramePlace()
{
    const Frame& top = *m_frames.back();
    ShellTokenPlace place;
    place.afterName = top.inName;
    ShellPlace where = ShellPlace::Word;
    switch (top.kind) {
    case FrameKind::Commands: {
        const auto& list = static_cast<const CommandsFrame&>(top);
        if ((list.inWord ? list.role : list.grammar.NextWordRole()) == ShellWordRole::HereWord)
            where = ShellPlace::NoValue;
        break;
    }
    case FrameKind::SingleQuote:
        where = ShellPlace::SingleQuoted;
        break;
    case FrameKind::DoubleQuote:
        where = ShellPlace::DoubleQuoted;
        break;
    case FrameKind::Parameter: {
        // A pattern inside double quotes is still a pattern: the value goes
        // in quoted again.
        const auto& parameter = static_cast<const ParameterFrame&>(top);
        if (parameter.stage != ParameterStage::Word)
            where = ShellPlace::NoValue;
        else if (parameter.quoted && !parameter.pattern)
            where = ShellPlace::DoubleQuoted;
        break;
    }
    case FrameKind::Arithmetic:
        where = ShellPlace::Arithmetic;
        break;
    case FrameKind::Backquote: {
        ShellTokenPlace inner = static_cast<const BackquoteFrame&>(top).inner->TokenPlace();
        // Its text passes the backquotes' own backslash rules as it stands.
        if (inner.place == ShellPlace::LiteralHereDocument)
            inner.place = ShellPlace::Unsure;
        return inner;
    }
    case FrameKind::Comment:
        where = ShellPlace::Comment;
        break;
    case FrameKind::HereDocument: {
        const auto& here = static_cast<const HereDocumentFrame&>(top);
        where = here.document.literal ? ShellPlace::LiteralHereDocument : ShellPlace::DoubleQuoted;
        place.hereDocument = here.lines;
        break;
    }
    }
    place.option = BeginsArgument();
    place.numbersAreOperands = InnermostCommands().grammar.NumbersAreOperands();
    if (where == ShellPlace::NoValue) {
        place.place = ShellPlace::NoValue;
    } else if (Arithmetic()) {
        place.place = ShellPlace::Arithmetic;
        place.written = where;
    } else if (ReadAgain()) {
        place.place = ShellPlace::ReadAgain;
        AgainPlace(place);
    } else {
        place.place = where;
    }
    return place;
}

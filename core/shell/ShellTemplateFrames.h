#pragma once

#include "shell/ShellHereDocument.h"
#include "shell/ShellTemplateReader.h"

#include <memory>
#include <optional>

// The frames of CShellTemplateReader: what it keeps of each construct open
// where it reads (a command list, quotes, ${...}, $((...)), backquotes, a
// comment, the text of a here-document). Its reading (ShellTemplateReader.cpp)
// pushes and pops them; where a token stands (ShellTemplateReaderPlace.cpp) is told
// from them.

enum class ParameterStage { Start, Name, Digits, Operator, Word };

// What every frame has: the word its text is part of, and whether a $name
// is being read in it.
struct CShellTemplateReader::Frame
{
    Frame(FrameKind frameKind, ShellWord* frameWord)
        : kind(frameKind)
        , word(frameWord)
    {
    }
    virtual ~Frame() = default;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    const FrameKind kind;
    // The word this frame's text is part of; null in a here-document's text.
    ShellWord* word;
    bool inName = false; // after $ and the first letter of a name
};

// A command list with its grammar, the word being read and the
// here-documents whose text begins at the end of the line.
struct CShellTemplateReader::CommandsFrame final : Frame
{
    // parent: the list this one is a substitution inside, or null.
    CommandsFrame(ShellReading& reading, const CShellCommandGrammar* parent, bool substitution)
        : Frame(FrameKind::Commands, &ownWord)
        , grammar(reading, parent, substitution)
    {
    }

    // Held in the frame, which stays where it is: the lists of nested
    // substitutions point to it as their parent.
    CShellCommandGrammar grammar;
    bool inWord = false;
    ShellWord ownWord;
    QString spareText; // a second buffer for the words' text
    ShellWordRole role = ShellWordRole::Plain;
    bool mayBeOption = false; // the word is an argument its program may read as an option
    // The reading of the text a shell reads again from the command's words,
    // and whether that shell is dash.
    std::unique_ptr<CShellTemplateReader> again;
    bool dashReadsAgain = false;
    bool dropTabsNext = false; // the here-document whose word comes next drops tabs
    int hereCommand = -1;
    QList<int> herePipelines;
    QList<HereDocument> hereDocuments;
};

// ${...}, inside double quotes or not.
struct CShellTemplateReader::ParameterFrame final : Frame
{
    ParameterFrame(ShellWord* frameWord, bool inQuotes)
        : Frame(FrameKind::Parameter, frameWord)
        , quoted(inQuotes)
    {
    }

    const bool quoted;
    ParameterStage stage = ParameterStage::Start;
    bool length = false;  // ${#name}
    bool pattern = false; // the word of # ## % %%
};

// $((...)), with the parentheses open inside it.
struct CShellTemplateReader::ArithmeticFrame final : Frame
{
    explicit ArithmeticFrame(ShellWord* frameWord)
        : Frame(FrameKind::Arithmetic, frameWord)
    {
    }

    int depth = 0;
};

// A backquoted command: its text goes to a reader of its own.
struct CShellTemplateReader::BackquoteFrame final : Frame
{
    BackquoteFrame(ShellWord* frameWord, bool inDoubleQuotes, std::unique_ptr<CShellTemplateReader> reader)
        : Frame(FrameKind::Backquote, frameWord)
        , inner(std::move(reader))
        , dquoted(inDoubleQuotes)
    {
    }

    std::unique_ptr<CShellTemplateReader> inner;
    const bool dquoted;
};

// The text of a here-document, compared with its closing word at each
// line's start.
struct CShellTemplateReader::HereDocumentFrame final : Frame
{
    HereDocumentFrame(HereDocument here, std::unique_ptr<CShellTemplateReader> shellReading,
                      std::optional<ShellPrograms::CodeLanguage> codeReading)
        : Frame(FrameKind::HereDocument, shellReading ? &text : nullptr)
        , document(std::move(here))
        , feedsShell(shellReading != nullptr)
        , code(codeReading)
        , lines(document.delimiter, document.dropTabs)
        , again(std::move(shellReading))
    {
        text.again = again.get();
    }

    const HereDocument document;
    const bool feedsShell;
    // A program reads the text as its code, in this language.
    const std::optional<ShellPrograms::CodeLanguage> code;
    CShellHereDocumentLines lines;
    // A shell reads the text: its reading, and the text that goes on it.
    std::unique_ptr<CShellTemplateReader> again;
    ShellWord text;
};

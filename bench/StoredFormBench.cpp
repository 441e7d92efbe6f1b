// A menu entry's stored form of 1, 10 and 20 MB (its description's UTF-16
// text; 20 MB is the most characters a form may have) opened as the program
// opens it: the stored codes decoded, the text made and the description
// parsed and checked (CFormDescription::LoadForm). Beside it, timed in
// rounds (PairedRounds.h), a textbook LZW decoder of the same codes and
// QXmlStreamReader reading the text into a tree of plain nodes. Both run
// under the program's policy for freed memory, as every benchmark does: how
// the time grows from 1 MB to 20 MB is what the heap's policy makes of it.
#include "FormDescription.h"
#include "PairedRounds.h"
#include "PlainLzwDecoder.h"
#include "PlainXmlTree.h"
#include "storedform/LzwDecode.h"
#include "storedform/LzwEncode.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <map>

namespace {

constexpr int CodeWidth = 12;
constexpr qsizetype BytesPerMB = 1000000;

// A text box with a change event whose SQL template writes many columns:
// about a thousand characters, so that a form of 20 MB holds 10,000
// controls, half the most a form may have.
QString Control(int id)
{
    QString columns;
    for (int column = 0; column < 24; ++column)
        columns += QStringLiteral("col_%1_%2='{{%1}}', ").arg(id).arg(column);
    return QStringLiteral("<textbox id='%1' pos='%2,%3,%4,%5' value='字段%1'><ACTION><EN_CHANGE id='0'>"
                          "<run_sql sql=\"update 销售单 set %6state_0=1 where uid_0={{id}}\"/></EN_CHANGE></ACTION>"
                          "</textbox>\n")
        .arg(id)
        .arg(id % 10 * 95)
        .arg(id / 10 % 30 * 26)
        .arg(id % 10 * 95 + 90)
        .arg(id / 10 % 30 * 26 + 22)
        .arg(columns);
}

// A form description of the controls that fit in `bytes` bytes of UTF-16.
QString FormOfBytes(qsizetype bytes)
{
    const QString head = QStringLiteral("<html version='1.0' id='0'><head title='大表单' pos='0,0,960,800'/>"
                                        "<body><dialog>\n");
    const QString end = QStringLiteral("</dialog></body></html>");
    const qsizetype characters = bytes / 2;
    QString text = head;
    text.reserve(characters);
    for (int id = 1;; ++id) {
        const QString control = Control(id);
        if (text.size() + control.size() + end.size() > characters)
            break;
        text += control;
    }
    return text + end;
}

struct StoredForm
{
    QByteArray stored;
    qsizetype characters = 0;
};

const StoredForm& StoredFormOf(int megabytes)
{
    static std::map<int, StoredForm> kept;
    StoredForm& form = kept[megabytes];
    if (form.stored.isEmpty()) {
        const QString text = FormOfBytes(megabytes * BytesPerMB);
        form.characters = text.size();
        form.stored = LzwEncode(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), CodeWidth);
    }
    return form;
}

QString TextOf(const QByteArray& decoded)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(decoded.constData()), decoded.size() / 2);
}

// As the program opens a stored form; false when it refused it.
bool OpenStored(const QByteArray& stored)
{
    QByteArray decoded;
    if (!LzwDecode(stored, decoded))
        return false;
    CFormDescription description;
    QString error;
    return description.LoadForm(TextOf(decoded), error);
}

bool OpenPlainly(const QByteArray& stored)
{
    QByteArray decoded;
    return PlainLzwDecode(stored, decoded) >= 0 && PlainXmlTree(TextOf(decoded)) > 0;
}

void BM_OpenStoredForm(benchmark::State& state)
{
    const StoredForm& form = StoredFormOf(int(state.range(0)));
    if (form.characters > CFormDescription::MaxFormLength || !OpenStored(form.stored) || !OpenPlainly(form.stored)) {
        state.SkipWithError("the form was refused");
        return;
    }
    RunPairedRounds(
        state, [&form] { benchmark::DoNotOptimize(OpenStored(form.stored)); },
        [&form] { benchmark::DoNotOptimize(OpenPlainly(form.stored)); });
    state.counters["stored_MB"] = double(form.stored.size()) / BytesPerMB;
}

} // namespace

BENCHMARK(BM_OpenStoredForm)->ArgName("MB")->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

/*
 * Derives the update folder's path and its hold from the installation's fields, and compares
 * version texts. UpdateFolder joins programFolder and the folder's name. UseUpdateFolder builds a
 * FolderUse on that path in its local file-name encoding. CompareVersions walks the dotted parts
 * of both texts through LeadingNumber.
 */
#include "UpdateInstallation.h"

#include "UpdateTexts.h"
#include "WorkerDatabase.h"
#include "durable/FolderUse.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

QString UpdateInstallation::UpdateFolder() const
{
    return programFolder + UpdateTexts::UpdateFolder;
}

std::unique_ptr<durable::FolderUse> UpdateInstallation::UseUpdateFolder(durable::FileSystem& files) const
{
    return std::make_unique<durable::FolderUse>(QFile::encodeName(UpdateFolder()).toStdString(), files);
}

bool UpdateInstallation::ConnectDatabase(CDbConnection& db) const
{
    return ConnectGivenText(db, connectText);
}

namespace {

// The leading decimal digits of a part ("2a" reads 2); 0 when there are none.
// Very long runs stop growing instead of overflowing.
qlonglong LeadingNumber(const QString& part)
{
    qlonglong value = 0;
    for (const QChar c : part.trimmed()) {
        if (c < u'0' || c > u'9')
            break;
        // The cap at 2^40 keeps value * 10 far inside qlonglong; "2025" reads 2, 20, 202, 2025.
        value = std::min<qlonglong>(value * 10 + (c.unicode() - u'0'), qlonglong(1) << 40);
    }
    return value;
}

} // namespace

int CompareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    // The longer text sets the count, and value() gives an empty part past a list's end, which
    // reads 0.
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qlonglong x = LeadingNumber(left.value(i));
        const qlonglong y = LeadingNumber(right.value(i));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

/*
 * Gathers durable files, each opened as it is added, and commits them as one. Commit first closes
 * every file not yet committed, and only when all have closed does it put each in place, in the
 * order added.
 */
#include "files/WholeFileGroup.h"

#include "files/DurableFile.h"

CWholeFileGroup::CWholeFileGroup() = default;

CWholeFileGroup::~CWholeFileGroup() = default;

CDurableFile& CWholeFileGroup::Add(const QString& path)
{
    m_files.push_back(std::make_unique<CDurableFile>(path));
    m_files.back()->Open();
    return *m_files.back();
}

QString CWholeFileGroup::ErrorText() const
{
    return m_strError;
}

bool CWholeFileGroup::Commit()
{
    // Records only the first error and cancels each file not yet committed; files already put in
    // place stay there.
    const auto giveUp = [this](const QString& error) {
        if (m_strError.isEmpty())
            m_strError = error;
        for (const auto& file : m_files)
            if (!file->m_file.Committed())
                file->Cancel();
        return false;
    };
    for (const auto& file : m_files)
        if (!file->m_file.Committed() && !file->Close())
            return giveUp(file->ErrorText());
    for (const auto& file : m_files)
        if (!file->m_file.PutInPlace())
            return giveUp(file->ErrorText());
    return true;
}

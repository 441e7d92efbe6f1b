/*
 * Groups CDurableFile writers under one family lock and commits them in two passes: every file is
 * closed before any is renamed, so a failed close leaves all targets untouched.
 */
#include "durable/WholeFileGroup.h"

#include "durable/DurableFile.h"

CWholeFileGroup::CWholeFileGroup(durable::FileSystem& files) : m_fileSystem(files), m_family(files)
{
}

CWholeFileGroup::~CWholeFileGroup() = default;

CDurableFile& CWholeFileGroup::Add(const QString& path)
{
    m_files.push_back(std::make_unique<CDurableFile>(path, m_fileSystem, &m_family));
    m_files.back()->Open();
    return *m_files.back();
}

QString CWholeFileGroup::ErrorText() const
{
    return m_strError;
}

bool CWholeFileGroup::Commit()
{
    const auto giveUp = [this](const QString& error) {
        // Only the first failure's text is kept; cancelling the rest does not replace it.
        if (m_strError.isEmpty())
            m_strError = error;
        for (const auto& file : m_files)
            if (!file->Committed())
                file->Cancel();
        // The family is cleared only once its files are in place or cancelled.
        m_family.Clear();
        return false;
    };
    for (const auto& file : m_files)
        if (!file->Committed() && !file->Close())
            return giveUp(file->ErrorText());
    for (const auto& file : m_files)
        if (!file->PutInPlace())
            return giveUp(file->ErrorText());
    m_family.Clear();
    return true;
}

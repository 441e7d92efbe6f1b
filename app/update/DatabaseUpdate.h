#pragma once

#include "UpdateInstallation.h"

class UpdateSeams;

// The update through the database: when a newer program is published in
// c_app, it is written into the update folder, the published `up` beside the
// program, and `up` is started. A program or `up` that cannot be written is
// said, and no `up` is started.
class CDatabaseUpdate
{
public:
    CDatabaseUpdate(const UpdateInstallation& installation, UpdateSeams& seams);

    // True ends the start-up worker's run: the database did not open, or `up`
    // was started. False lets the run go on with the menu data.
    bool UpdateFromDatabase();

private:
    // False when nothing is to be installed, or with failure saying what
    // could not be written, where and why.
    bool InstallPublished(const QByteArray& program, const QByteArray& updater, QString& failure);
    bool WriteProgram(const QString& path, const QByteArray& bytes, QString& failure) const;

    const UpdateInstallation& m_installation;
    UpdateSeams& m_seams;
};

#include "StoredFile.h"

#include "FileTexts.h"
#include "durable/DurableFile.h"
#include "files/ModuleFolder.h"

bool WriteStoredFile(const QString& folder, const QString& storedName, const QByteArray& bytes,
                     QString& path, QString& error)
{
    // Names stored from Windows may carry its folder separators too.
    QString name = storedName;
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name == u"." || name == u"..") {
        error = FileTexts::BadFileName.arg(storedName);
        return false;
    }
    const QString dir = GetModuleFolder() + folder;
    path = dir + u'/' + name;
    // A folder that cannot be made says why (a program folder closed to the
    // user, a read-only disk), not that it is missing.
    if (const int made = durable::MakeFolders(SystemPath(dir))) {
        error = FileNotWrittenText(path, made);
        return false;
    }
    return WriteFileDurably(path, bytes, &error);
}

#pragma once

#include <QSet>
#include <QString>

// The favourites of a user (c_user.auth1_0), like the rights (auth_0): menu
// uids joined by ",", without a leading or trailing comma.

// The list with uid at its end; an entry already present moves there.
QString AddFavourite(const QString& list, const QString& uid);

// The list without uid.
QString RemoveFavourite(const QString& list, const QString& uid);

// The uids of the list as a set: an entry is in the list when its uid is one
// of the pieces between the commas.
QSet<QString> UidSet(const QString& list);

// The uids of the first list that the second one holds too; the second may
// be long (the rights to every entry of a large menu) and is only read.
QSet<QString> SharedUids(const QString& list, const QString& other);

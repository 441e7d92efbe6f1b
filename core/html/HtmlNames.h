#pragma once

#include <QString>
#include <QStringView>

// Tag names, attribute names and the filter's values of HTML pages are
// compared ignoring case, as QString::compare with Qt::CaseInsensitive does
// (each character's simple case folding), with a fast path for ASCII.

// Whether the two texts are equal ignoring case: exactly when their folded
// forms are equal.
bool SameHtmlText(QStringView a, QStringView b);

// Whether the text is its own folded form (as QString::toCaseFolded gives
// it) at a glance: ASCII without capitals, as most names are. Other texts
// may be too; toCaseFolded tells.
bool IsPlainFoldedHtmlText(QStringView text);

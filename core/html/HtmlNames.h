#pragma once

#include <QString>
#include <QStringView>

// Tag names, attribute names and the filter's values of HTML pages are
// compared ignoring case, as QString::compare with Qt::CaseInsensitive does
// (each character's simple case folding), with a fast path for ASCII.

// Whether the two texts are equal ignoring case.
bool SameHtmlText(QStringView a, QStringView b);

// The text in folded case: two texts are SameHtmlText exactly when their
// folded forms are equal. A text folded already is shared, not copied.
QString FoldedHtmlText(const QString& text);

#pragma once

#include <QString>

// A well-formed document with one root, read by QXmlStreamReader (which
// checks the same well-formedness, repeated attributes among it) into a tree
// of plain nodes: names, attributes and texts. 1, or -1 for a document that
// is not well formed or has more than one root.
qsizetype PlainXmlTree(const QString& text);

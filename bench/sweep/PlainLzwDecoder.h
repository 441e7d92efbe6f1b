#pragma once

#include <QByteArray>

// A textbook LZW decoder of a stored form (the declared length in four
// bytes, the code width in one, then the codes, least-significant bit
// first), its dictionary's strings kept as byte arrays: the reference of the
// stored-form decoder. The decoded length, or -1 for codes that do not make
// the declared length.
qsizetype PlainLzwDecode(const QByteArray& stored, QByteArray& decoded);

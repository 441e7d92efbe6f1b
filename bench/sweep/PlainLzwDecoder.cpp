/*
 * Decodes the stored LZW form and returns -1 for a form under six bytes, for a code the dictionary
 * cannot yet give, for output past the declared length, or for codes that end early.
 */
#include "PlainLzwDecoder.h"

#include <cstdint>
#include <vector>

qsizetype PlainLzwDecode(const QByteArray& stored, QByteArray& decoded)
{
    if (stored.size() < 6)
        return -1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stored.constData());
    // The length is little-endian: bytes 01 02 00 00 give 513.
    const qsizetype length = qsizetype(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
    const int width = bytes[4];
    const uint64_t bitCount = uint64_t(stored.size()) * 8;
    uint64_t position = 5 * 8;
    const auto next = [&](uint32_t& code) {
        if (position + uint64_t(width) > bitCount)
            return false;
        code = 0;
        for (int bit = 0; bit < width; ++bit, ++position)
            code |= uint32_t(bytes[position / 8] >> (position % 8) & 1) << bit;
        return true;
    };
    // Codes from 256 up index the dictionary, so width w leaves 2^w - 256 entries, 3840 for width
    // 12. A full dictionary is cleared before the next code, and widths of 8 or less keep no
    // dictionary.
    const size_t capacity = width > 8 ? (size_t(1) << width) - 256 : 0;
    std::vector<QByteArray> dictionary;
    decoded.clear();
    decoded.reserve(length);
    QByteArray previous;
    for (uint32_t code; decoded.size() < length && next(code);) {
        if (capacity > 0 && dictionary.size() == capacity)
            dictionary.clear();
        QByteArray string;
        if (code < 256)
            string = QByteArray(1, char(code));
        else if (code - 256 < dictionary.size())
            string = dictionary[code - 256];
        else if (code - 256 == dictionary.size() && !previous.isEmpty())
            string = previous + previous[0]; // the entry this very code defines
        else
            return -1;
        if (string.size() > length - decoded.size())
            return -1;
        if (!previous.isEmpty() && capacity > 0)
            dictionary.push_back(previous + string[0]);
        decoded += string;
        previous = string;
    }
    return decoded.size() == length ? length : -1;
}

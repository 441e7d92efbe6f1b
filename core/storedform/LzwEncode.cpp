/*
 * Writes a stored form: the input length as four little-endian bytes, one byte of code width, then
 * LZW codes packed least-significant bit first by BitWriter. The loop extends the current string
 * while the dictionary holds it, then writes its code and adds that string plus the next byte as a
 * new entry. For example "aaaa" at width 9 gives the codes 97, 256, 97.
 */
#include "storedform/LzwEncode.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace {

class BitWriter
{
public:
    explicit BitWriter(QByteArray& out) : m_out(out) {}

    void Put(uint32_t code, int width)
    {
        for (int bit = 0; bit < width; ++bit, ++m_position) {
            // A fresh zero byte is appended at each byte boundary, so later bits are ORed into the
            // last byte.
            if (m_position % 8 == 0)
                m_out.append('\0');
            if (code >> bit & 1)
                m_out[m_out.size() - 1] = static_cast<char>(m_out.back() | (1 << (m_position % 8)));
        }
    }

private:
    QByteArray& m_out;
    uint64_t m_position = 0;
};

} // namespace

QByteArray LzwEncode(const QByteArray& input, int width)
{
    QByteArray out;
    const auto n = static_cast<uint32_t>(input.size());
    for (int k = 0; k < 4; ++k)
        out.append(static_cast<char>(n >> (8 * k)));
    out.append(static_cast<char>(width));
    if (input.isEmpty())
        return out;

    BitWriter writer(out);
    // Width 9 gives 512 - 256 = 256 entries; a width of 8 or less keeps no dictionary, so each
    // byte is written as a literal code.
    const size_t capacity = width > 8 ? (size_t(1) << width) - 256 : 0;
    std::unordered_map<std::string, uint32_t> dictionary;
    const auto codeOf = [&](const std::string& s) {
        // Single bytes are never entries: their code is the byte's own value.
        return s.size() == 1 ? static_cast<uint8_t>(s[0]) : dictionary.at(s);
    };
    std::string current(1, input[0]);
    for (qsizetype p = 1; p < input.size(); ++p) {
        const std::string longer = current + input[p];
        if (dictionary.count(longer)) {
            current = longer;
            continue;
        }
        writer.Put(codeOf(current), width);
        if (capacity > 0) {
            // A full dictionary is emptied just before the new entry, which then takes code 256
            // again.
            if (dictionary.size() == capacity)
                dictionary.clear();
            dictionary.emplace(longer, static_cast<uint32_t>(256 + dictionary.size()));
        }
        current.assign(1, input[p]);
    }
    writer.Put(codeOf(current), width);
    return out;
}

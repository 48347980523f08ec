#include "CraftedWebp.h"

#include "BitWriter.h"

namespace quorvane::test {

namespace {

void putLittleEndian(QByteArray& out, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

QByteArray huffmanGroupsWebp(int side)
{
    const int blocks = side / 4;
    BitWriter bits;
    bits.put(0x2F, 8); // the signature, then the size, no alpha, version 0
    bits.put(side - 1, 14);
    bits.put(side - 1, 14);
    bits.put(0, 4);
    // A prefix code of one symbol (the simplest code): no bit read for it.
    const auto singleSymbol = [&bits](int symbol) {
        bits.put(1, 1); // simple
        bits.put(0, 1); // one symbol
        bits.put(0, 1); // of one bit
        bits.put(symbol, 1);
    };
    // A code giving the first `symbols` symbols `length` bits each (a power of two of them, a
    // complete code): its code-length code has the one symbol `length`, read without a bit.
    const auto uniformCode = [&bits](int length, int symbols) {
        static constexpr int order[] = {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const int count = int(std::find(std::begin(order), std::end(order), length) - std::begin(order)) + 1;
        bits.put(0, 1); // normal
        bits.put(count - 4, 4);
        for (int i = 0; i < count; ++i)
            bits.put(order[i] == length ? 1 : 0, 3);
        bits.put(1, 1); // the count of code lengths read follows, in 2 + 2 k bits
        int k = 0;
        while ((symbols - 2) >> (2 + 2 * k))
            ++k;
        bits.put(k, 3);
        bits.put(symbols - 2, 2 + 2 * k);
    };
    // A symbol of a uniform code, its first bit first.
    const auto symbol = [&bits](int value, int length) {
        int reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((value >> i) & 1) << (length - 1 - i);
        bits.put(reversed, length);
    };
    bits.put(0, 1); // no transform
    bits.put(1, 1); // a colour cache of 2¹¹ entries: green codes of 256 + 24 + 2048 symbols
    bits.put(11, 4);
    bits.put(1, 1); // meta prefix codes
    bits.put(0, 3); // in blocks of 2² pixels
    // The prefix image: no colour cache, its five codes, then group i in block i (red and green).
    bits.put(0, 1);
    uniformCode(8, 256); // green
    uniformCode(8, 256); // red
    singleSymbol(0);     // blue
    singleSymbol(0);     // alpha
    singleSymbol(0);     // distance
    for (int group = 0; group < blocks * blocks; ++group) {
        symbol(group & 0xFF, 8);
        symbol(group >> 8, 8);
    }
    // Every group's five codes: green, 2048 symbols of 11 bits (a table of 2304 entries where a
    // single symbol takes 256), the others of one symbol each, the distance code's giving the
    // pixel on the left.
    for (int group = 0; group < blocks * blocks; ++group) {
        uniformCode(11, 2048);
        singleSymbol(0);
        singleSymbol(0);
        singleSymbol(0);
        singleSymbol(1);
    }
    // The pixels: a black one, then copies of it of up to 4096 pixels (a length's prefix symbol
    // after the 256 literals, its extra bits).
    symbol(0, 11);
    for (qint64 left = qint64(side) * side - 1; left > 0;) {
        const int length = int(std::min<qint64>(left, 4096));
        left -= length;
        const int value = length - 1;
        if (value < 4) {
            symbol(256 + value, 11);
            continue;
        }
        int highest = 0;
        while (value >> (highest + 1))
            ++highest;
        const int extraBits = highest - 1;
        symbol(256 + 2 * highest + ((value >> (highest - 1)) & 1), 11);
        bits.put(value & ((1 << extraBits) - 1), extraBits);
    }
    QByteArray bitstream = bits.finish();
    bitstream.append(QByteArray(4, '\0'));
    if (bitstream.size() % 2)
        bitstream.append('\0');
    QByteArray out("RIFF");
    putLittleEndian(out, quint32(4 + 8 + bitstream.size()), 4);
    out += "WEBPVP8L";
    putLittleEndian(out, quint32(bitstream.size()), 4);
    return out + bitstream;
}

} // namespace quorvane::test

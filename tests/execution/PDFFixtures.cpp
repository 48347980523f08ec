/*
 * Builds small PDF files in memory, optionally encrypted with 40-bit RC4 under the standard
 * password scheme. makePDF fixes the object numbers in advance, derives the keys, appends the
 * objects in that order while noting their offsets, and closes with the cross-reference table and
 * trailer. Neither time nor randomness enters, so the same arguments give the same bytes.
 */
#include "PDFFixtures.h"

#include <QCryptographicHash>

namespace quorvane::test {

namespace {

const unsigned char passwordPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                           0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                           0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Gives exactly 32 bytes: a password of 5 is followed by the first 27 padding bytes, and a longer
// one is cut at 32.
QByteArray padded(const QByteArray& password)
{
    QByteArray result = password.left(32);
    result.append(reinterpret_cast<const char*>(passwordPadding), 32 - result.size());
    return result;
}

// RC4 is its own inverse and keeps the length of the data. The key must not be empty, as its size
// is used as a divisor.
QByteArray rc4(const QByteArray& key, const QByteArray& data)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    for (int n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = static_cast<char>(data[n] ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

QByteArray md5(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// Fixed notation, because PDF numbers allow no exponent.
QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 3);
}

} // namespace

// PDF coordinates start at the bottom left, so the square sits in that corner of an unrotated page
// whose box starts at 0 0.
QByteArray redCornerSquare(double side)
{
    return "1 0 0 rg 0 0 " + number(side) + " " + number(side) + " re f\n";
}

QByteArray makePDF(const QList<PDFPage>& pages, const std::optional<PDFEncryption>& encryption)
{
    const int pageCount = int(pages.size());
    // Object 1 is the catalog, 2 the page list, 3 + 2i page i and 4 + 2i its content. With two
    // pages the encryption dictionary is therefore object 7. The calls to object() below must keep
    // this order.
    const int encryptObject = 3 + 2 * pageCount;
    const QByteArray fileId = md5("quorvane test file");
    const qint32 permissions = -44;

    QByteArray key;
    QByteArray ownerEntry;
    QByteArray userEntry;
    if (encryption) {
        const QByteArray ownerKey = md5(padded(encryption->ownerPassword)).left(5);
        ownerEntry = rc4(ownerKey, padded(encryption->userPassword));
        // The owner entry is part of the key material, so it has to be computed first. The
        // permissions follow with the lowest byte in front: -44 gives D4 FF FF FF. These
        // permissions and the file ID must match /P and /ID below, or readers derive another key.
        QByteArray material = padded(encryption->userPassword) + ownerEntry;
        for (int i = 0; i < 4; ++i)
            material.append(char((quint32(permissions) >> (8 * i)) & 0xFF));
        material += fileId;
        key = md5(material).left(5);
        userEntry = rc4(key, QByteArray(reinterpret_cast<const char*>(passwordPadding), 32));
    }
    // Each object has its own key: the file key, three bytes of object number and two of
    // generation, hashed and cut to 5 + 5 = 10 bytes. Object 4 adds 04 00 00 00 00.
    auto encrypted = [&](int object, const QByteArray& data) {
        if (!encryption)
            return data;
        QByteArray objectKey = key;
        objectKey.append(char(object & 0xFF)).append(char((object >> 8) & 0xFF)).append(char(object >> 16));
        objectKey.append('\0').append('\0');
        return rc4(md5(objectKey).left(10), data);
    };

    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    auto object = [&](const QByteArray& body) {
        // Noted before the object is written, so it points at the object's number. The list's new
        // size is that number, starting at 1.
        offsets.append(out.size());
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < pageCount; ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>");
    for (int i = 0; i < pageCount; ++i) {
        const PDFPage& page = pages[i];
        QByteArray dictionary = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(page.width) + " " +
                                number(page.height) + "] /Rotate " + QByteArray::number(page.rotate) +
                                " /Resources << >> /Contents " + QByteArray::number(4 + 2 * i) + " 0 R";
        if (page.cropBox)
            dictionary += " /CropBox [" + *page.cropBox + "]";
        object(dictionary + " >>");
        // Encrypted under the number of the content object written next; a different number would
        // make the text unreadable.
        const QByteArray stream = encrypted(4 + 2 * i, page.content);
        object("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    if (encryption) {
        object("<< /Filter /Standard /V 1 /R 2 /O <" + ownerEntry.toHex() + "> /U <" + userEntry.toHex() +
               "> /P " + QByteArray::number(permissions) + " >>");
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, which the padding and the space before the line break
    // ensure. The first object starts at byte 15 and is listed as 0000000015.
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R";
    if (encryption)
        out += " /Encrypt " + QByteArray::number(encryptObject) + " 0 R";
    out += " /ID [<" + fileId.toHex() + "> <" + fileId.toHex() + ">] >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace quorvane::test

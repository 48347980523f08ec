/*
 * Checks a request protocol at its two layers. InstanceFrames splits a byte stream into payloads,
 * each led by a four-byte big-endian length, until a zero length ends the stream; InstanceRequest
 * turns the list of payloads into a command with its paths, or into an error. The frame tests
 * build their streams by hand with header() and frame(), so the decoder is not judged by its own
 * encoder alone. The request tests work on payload lists, going round through toFrames() and
 * fromFrames() or starting from lists that must be refused. The last test joins both layers at
 * their limits.
 */
#include "platform/network/InstanceFrames.h"
#include "platform/network/InstanceRequest.h"

#include <QtEndian>
#include <QtTest>

using namespace quorvane::platform;
using Command = InstanceRequest::Command;
using FrameError = InstanceFrames::Error;

namespace {

// Puts the most significant byte first whatever the host's order: 10 becomes 00 00 00 0A. The
// explicit size of 4 keeps the zero bytes, at which a plain C string would end.
QByteArray header(quint32 length)
{
    char bytes[4];
    qToBigEndian(length, bytes);
    return QByteArray(bytes, 4);
}

// The length counts the payload without its own four bytes. An empty payload would therefore give
// the same bytes as header(0), the end of the stream.
QByteArray frame(const QByteArray& payload)
{
    return header(quint32(payload.size())) + payload;
}

// What a decoder reports once its stream is over. The error is empty when nothing was refused, and
// the frame rows expect complete to be true in just those cases.
struct Outcome
{
    QList<QByteArray> payloads;
    std::optional<FrameError> error;
    bool complete = false;
};

// Runs a new decoder over the chunks in order. The views own no bytes, so the caller's arrays must
// outlive the call, while the payloads handed back are arrays of their own.
Outcome decode(const QList<QByteArrayView>& chunks, int maxFrames, qsizetype maxBytes)
{
    InstanceFrames frames(maxFrames, maxBytes);
    for (const QByteArrayView chunk : chunks)
        frames.feed(chunk);
    // Only the end of the input tells a stream cut short from one still on its way, so this comes
    // after the last chunk and before the results are read.
    frames.finish();
    return {frames.payloads(), frames.error(), frames.isComplete()};
}

} // namespace

// Lets the optional error serve as a test column, which Qt Test handles through the meta-type
// system. The macro specialises a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<FrameError>)

class InstanceProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    void frames_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("maxFrames");
        QTest::addColumn<qsizetype>("maxBytes");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::addColumn<std::optional<FrameError>>("error");

        const QByteArray largest(InstanceFrames::maxPayload, 'x');
        // Typed on purpose: a row's values must have exactly the types of their columns, and
        // std::nullopt is of another type. The casts to qsizetype below are there for the same
        // reason.
        const std::optional<FrameError> none;
        QTest::newRow("two frames") << frame("quorvane 1") + frame("rosace") + header(0) << 10
                                    << qsizetype(100) << QList<QByteArray>{"quorvane 1", "rosace"} << none;
        QTest::newRow("nothing but the end")
            << header(0) << 10 << qsizetype(100) << QList<QByteArray>{} << none;
        QTest::newRow("largest payload")
            << frame(largest) + header(0) << 1 << qsizetype(1 << 20) << QList<QByteArray>{largest} << none;
        // Refused on the length alone, before any payload byte comes.
        QTest::newRow("oversized length")
            << header(InstanceFrames::maxPayload + 1) << 10 << qsizetype(1 << 20) << QList<QByteArray>{}
            << std::optional(FrameError::oversizedFrame);
        // The low bits alone say 4, the size of what follows, and read as signed the length would
        // be negative. Neither reading may let the frame through: the value counts as a large
        // unsigned one.
        QTest::newRow("length with the top bit")
            << header(0x80000004u) + "abcd" << 10 << qsizetype(1 << 20) << QList<QByteArray>{}
            << std::optional(FrameError::oversizedFrame);
        // Two frames fit the limit of 2, yet no payload is expected: an error withholds those
        // already read as well.
        QTest::newRow("one frame too many")
            << frame("a") + frame("b") + frame("c") + header(0) << 2 << qsizetype(100) << QList<QByteArray>{}
            << std::optional(FrameError::tooManyFrames);
        // The closing zero length is not counted as a frame, or this stream would be one over its
        // limit of 2.
        QTest::newRow("exactly the frames allowed") << frame("a") + frame("b") + header(0) << 2
                                                    << qsizetype(100) << QList<QByteArray>{"a", "b"} << none;
        // The six payload bytes would fit in 9, but with their header they make 10: headers count
        // towards the limit.
        QTest::newRow("beyond the byte limit")
            << frame("abcdef") + header(0) << 10 << qsizetype(9) << QList<QByteArray>{}
            << std::optional(FrameError::tooManyBytes);
        // The stream is 4 + 6 + 4 = 14 bytes long, and a total equal to the limit passes.
        QTest::newRow("at the byte limit")
            << frame("abcdef") + header(0) << 10 << qsizetype(14) << QList<QByteArray>{"abcdef"} << none;
        QTest::newRow("cut in a header") << frame("abc") + header(0).left(2) << 10 << qsizetype(100)
                                         << QList<QByteArray>{} << std::optional(FrameError::truncated);
        // Leaves the four header bytes and three of the six payload bytes they announce.
        QTest::newRow("cut in a payload") << frame("abcdef").left(7) << 10 << qsizetype(100)
                                          << QList<QByteArray>{} << std::optional(FrameError::truncated);
        QTest::newRow("no end frame") << frame("abc") << 10 << qsizetype(100) << QList<QByteArray>{}
                                      << std::optional(FrameError::truncated);
        QTest::newRow("bytes after the end")
            << frame("abc") + header(0) + "z" << 10 << qsizetype(100) << QList<QByteArray>{}
            << std::optional(FrameError::trailingData);
        QTest::newRow("nothing at all") << QByteArray() << 10 << qsizetype(100) << QList<QByteArray>{}
                                        << std::optional(FrameError::truncated);
    }

    // The same answer however the stream is cut into chunks.
    void frames()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, maxFrames);
        QFETCH(qsizetype, maxBytes);
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(std::optional<FrameError>, error);

        // A failed QVERIFY2 returns from the lambda, not from the test, so the text in `how` is
        // what tells which way of cutting went wrong.
        const auto check = [&](const Outcome& outcome, const QString& how) {
            QVERIFY2(outcome.error == error, qPrintable(how));
            QVERIFY2(outcome.complete == !error, qPrintable(how));
            QVERIFY2(outcome.payloads == payloads, qPrintable(how));
        };
        check(decode({stream}, maxFrames, maxBytes), QStringLiteral("whole"));
        // Trying each cut decodes the whole stream again, so the work grows with the square of its
        // length. Longer streams are decoded in one piece only.
        if (stream.size() > 100)
            return;
        // Here a length arrives in four pieces, so the decoder has to keep a partial header from
        // one feed() to the next.
        QList<QByteArrayView> bytes;
        for (qsizetype i = 0; i < stream.size(); ++i)
            bytes.append(QByteArrayView(stream).sliced(i, 1));
        check(decode(bytes, maxFrames, maxBytes), QStringLiteral("byte by byte"));
        // Starts at 1 and stops before the size, so neither part is empty: a stream of 4 bytes is
        // cut at 1, 2 and 3.
        for (qsizetype cut = 1; cut < stream.size(); ++cut) {
            const QByteArrayView view(stream);
            check(decode({view.first(cut), view.sliced(cut)}, maxFrames, maxBytes),
                  QStringLiteral("cut at %1").arg(cut));
        }
    }

    void encodedFramesDecode()
    {
        const QList<QByteArray> payloads{"quorvane 1", "ouvrir", QByteArray(InstanceFrames::maxPayload, 'p')};
        const QByteArray bytes = InstanceFrames::encode(payloads);
        // Four header bytes and the ten of "quorvane 1" make 14. Comparing with the frame built by
        // hand pins the encoder's format, which a round trip alone would not.
        QCOMPARE(bytes.left(14), frame("quorvane 1"));
        QVERIFY(bytes.endsWith(header(0)));
        // Both limits are exact: three payloads, and the encoded size to the byte.
        const Outcome outcome = decode({bytes}, 3, bytes.size());
        QVERIFY(outcome.complete);
        QCOMPARE(outcome.payloads, payloads);
    }

    void requests_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("plain start") << int(Command::activate) << QStringList{};
        QTest::newRow("rosette") << int(Command::toggleRosette) << QStringList{};
        QTest::newRow("search") << int(Command::toggleSearch) << QStringList{};
        // Accents, characters beyond the 16-bit range, spaces at the edges of a name and a line
        // break must come back unchanged, as must the root, a path that is nothing but a slash.
        QTest::newRow("paths") << int(Command::openPaths)
                               << QStringList{
                                      QStringLiteral("/home/léa/Téléchargements/Relevé de compte.pdf"),
                                      QStringLiteral("/home/léa/写真/ 2024 .jpg"),
                                      QStringLiteral("/home/léa/\U0001F600\nline"), QStringLiteral("/")};
        // The slash and the letters make exactly maxPathBytes, one byte for each ASCII character.
        QTest::newRow("longest path")
            << int(Command::openPaths)
            << QStringList{QLatin1Char('/') + QString(InstanceRequest::maxPathBytes - 1, QLatin1Char('a'))};
        QStringList many;
        for (int i = 0; i < InstanceRequest::maxPaths; ++i)
            many.append(QStringLiteral("/tmp/f%1").arg(i));
        QTest::newRow("most paths") << int(Command::openPaths) << many;
    }

    // Compares whole requests after a trip through the payloads, so a field lost on either side
    // shows.
    void requests()
    {
        QFETCH(int, command);
        QFETCH(QStringList, paths);
        const InstanceRequest request{Command(command), paths};
        const auto decoded = InstanceRequest::fromFrames(request.toFrames());
        QVERIFY(std::holds_alternative<InstanceRequest>(decoded));
        QVERIFY(std::get<InstanceRequest>(decoded) == request);
    }

    // A refusal travels with its reason, and only with a reason that is known.
    void refusals()
    {
        using Refusal = InstanceRequest::Refusal;
        for (const Refusal refusal :
             {Refusal::unreadableName, Refusal::tooManyPaths, Refusal::pathTooLong, Refusal::unknownFolder}) {
            InstanceRequest request{Command::refusePaths, {}};
            request.refusal = refusal;
            const auto decoded = InstanceRequest::fromFrames(request.toFrames());
            QVERIFY(std::holds_alternative<InstanceRequest>(decoded));
            QVERIFY(std::get<InstanceRequest>(decoded) == request);
        }
        // In turn: no reason, a reason that is not known, and a known reason followed by one
        // payload too many.
        for (const QList<QByteArray>& payloads :
             {QList<QByteArray>{"quorvane 1", "refuser"}, QList<QByteArray>{"quorvane 1", "refuser", "autre"},
              QList<QByteArray>{"quorvane 1", "refuser", "nom-illisible", "/a"}})
            QVERIFY(std::holds_alternative<InstanceRequestError>(InstanceRequest::fromFrames(payloads)));
    }

    void refusedRequests_data()
    {
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::addColumn<InstanceRequestError>("error");
        const QByteArray line = "quorvane 1";
        // The version line is judged first: without it as the first payload, even a valid command
        // gives unknownVersion.
        QTest::newRow("no frame") << QList<QByteArray>{} << InstanceRequestError::unknownVersion;
        QTest::newRow("other version")
            << QList<QByteArray>{"quorvane 2", "rosace"} << InstanceRequestError::unknownVersion;
        QTest::newRow("command first") << QList<QByteArray>{"rosace"} << InstanceRequestError::unknownVersion;
        QTest::newRow("no command") << QList<QByteArray>{line} << InstanceRequestError::missingCommand;
        QTest::newRow("unknown command")
            << QList<QByteArray>{line, "fermer"} << InstanceRequestError::unknownCommand;
        QTest::newRow("command in capitals")
            << QList<QByteArray>{line, "ROSACE"} << InstanceRequestError::unknownCommand;
        QTest::newRow("paths for the rosette")
            << QList<QByteArray>{line, "rosace", "/tmp/a"} << InstanceRequestError::unexpectedPaths;
        QTest::newRow("paths for a plain start")
            << QList<QByteArray>{line, "activer", "/tmp/a"} << InstanceRequestError::unexpectedPaths;
        QTest::newRow("opening nothing")
            << QList<QByteArray>{line, "ouvrir"} << InstanceRequestError::noPaths;
        // One bad path refuses the whole request; the good one before it is not kept.
        QTest::newRow("relative path") << QList<QByteArray>{line, "ouvrir", "/tmp/a", "Documents/b"}
                                       << InstanceRequestError::pathNotAbsolute;
        // A tilde is not expanded: the path is judged as it came, and it does not begin with a
        // slash.
        QTest::newRow("tilde path") << QList<QByteArray>{line, "ouvrir", "~/b"}
                                    << InstanceRequestError::pathNotAbsolute;
        // A path that is not UTF-8 travels beside the selection link, held to its rule here.
        QTest::newRow("not UTF-8 and relative")
            << QList<QByteArray>{line, "ouvrir", "caf\xe9"} << InstanceRequestError::pathNotAbsolute;
        QTest::newRow("not UTF-8 with a parent part")
            << QList<QByteArray>{line, "ouvrir", "/tmp/caf\xe9/../../etc"}
            << InstanceRequestError::pathNotClean;
        QTest::newRow("not UTF-8 with a current part")
            << QList<QByteArray>{line, "ouvrir", "/tmp/./caf\xe9"} << InstanceRequestError::pathNotClean;
        QTest::newRow("not UTF-8 with a doubled slash")
            << QList<QByteArray>{line, "ouvrir", "/tmp//caf\xe9"} << InstanceRequestError::pathNotClean;
        QTest::newRow("not UTF-8 with a trailing slash")
            << QList<QByteArray>{line, "ouvrir", "/tmp/caf\xe9/"} << InstanceRequestError::pathNotClean;
        // The bytes 2F and E9 come before the letters, two over the limit in all. The letters are
        // a separate array because an 'a' written straight after \xe9 would be read as part of the
        // escape.
        QTest::newRow("not UTF-8 and too long")
            << QList<QByteArray>{line, "ouvrir", "/\xe9" + QByteArray(InstanceRequest::maxPathBytes, 'a')}
            << InstanceRequestError::pathTooLong;
        // The size is given because a C string would end at the zero byte: 6 + 1 + 11 = 18.
        QTest::newRow("nul byte") << QList<QByteArray>{line, "ouvrir", QByteArray("/tmp/a\0/etc/passwd", 18)}
                                  << InstanceRequestError::pathHasNul;
        QTest::newRow("path too long")
            << QList<QByteArray>{line, "ouvrir", '/' + QByteArray(InstanceRequest::maxPathBytes, 'a')}
            << InstanceRequestError::pathTooLong;
        QList<QByteArray> tooMany{line, "ouvrir"};
        // The comparison is <= so that the list holds maxPaths + 1 paths, one over what
        // requests_data() accepts.
        for (int i = 0; i <= InstanceRequest::maxPaths; ++i)
            tooMany.append("/tmp/f" + QByteArray::number(i));
        QTest::newRow("one path too many") << tooMany << InstanceRequestError::tooManyPaths;
    }

    // Paths whose bytes are not UTF-8 are carried as bytes, apart from the others, whatever is wrong
    // with them: a byte that cannot begin a character, the overlong form of a slash, a surrogate, a
    // character cut short. A request of them alone is carried too: the instance says why it opens
    // nothing.
    void unreadablePaths_data()
    {
        QTest::addColumn<QByteArray>("unreadable");
        QTest::newRow("invalid byte") << QByteArray("/tmp/caf\xe9.txt");
        QTest::newRow("overlong slash") << QByteArray("/tmp/\xc0\xaf");
        QTest::newRow("encoded surrogate") << QByteArray("/tmp/\xed\xa0\x80");
        QTest::newRow("cut sequence") << QByteArray("/tmp/\xc3");
        // EF BF BD is a valid U+FFFD, followed by a stray E9. Converted to text, both could end up
        // as the same character, so only the kept bytes tell this name from its twin.
        QTest::newRow("its replacement character's twin") << QByteArray("/tmp/caf\xef\xbf\xbd\xe9");
        // 2 + (maxPathBytes - 2) bytes: exactly at the limit, which also holds for paths kept as
        // bytes.
        QTest::newRow("the longest") << QByteArray("/\xe9" +
                                                   QByteArray(InstanceRequest::maxPathBytes - 2, 'a'));
    }
    void unreadablePaths()
    {
        QFETCH(QByteArray, unreadable);
        const QByteArray line = "quorvane 1";
        // The unreadable path comes first here, yet each one must land in its own list.
        const auto decoded = InstanceRequest::fromFrames({line, "ouvrir", unreadable, "/tmp/a.txt"});
        QVERIFY(std::holds_alternative<InstanceRequest>(decoded));
        InstanceRequest expected{Command::openPaths, {QStringLiteral("/tmp/a.txt")}};
        expected.unreadablePaths = {unreadable};
        QCOMPARE(std::get<InstanceRequest>(decoded), expected);
        QCOMPARE(InstanceRequest::fromFrames(expected.toFrames()), decoded);

        // With no readable path left the request must still decode: noPaths is for a request that
        // carries neither kind.
        expected.paths.clear();
        const auto alone = InstanceRequest::fromFrames(expected.toFrames());
        QVERIFY(std::holds_alternative<InstanceRequest>(alone));
        QCOMPARE(std::get<InstanceRequest>(alone), expected);
    }

    void refusedRequests()
    {
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(InstanceRequestError, error);
        const auto decoded = InstanceRequest::fromFrames(payloads);
        QVERIFY(std::holds_alternative<InstanceRequestError>(decoded));
        QCOMPARE(std::get<InstanceRequestError>(decoded), error);
    }

    // The decoder's limits leave room for the largest request a peer may send.
    void largestRequestFits()
    {
        InstanceRequest request{Command::openPaths, {}};
        // Pads each number with zeros to maxPathBytes - 1 digits after the slash, so the paths all
        // have the full length and still differ.
        for (int i = 0; i < InstanceRequest::maxPaths; ++i)
            request.paths.append(
                QStringLiteral("/%1").arg(i, InstanceRequest::maxPathBytes - 1, 10, QLatin1Char('0')));
        const QByteArray bytes = InstanceFrames::encode(request.toFrames());
        InstanceFrames frames(InstanceRequest::maxFrames, InstanceRequest::maxEncodedSize);
        frames.feed(bytes);
        // No finish() here: the closing zero length is enough to make the stream complete.
        QVERIFY(frames.isComplete());
        const auto decoded = InstanceRequest::fromFrames(frames.payloads());
        QVERIFY(std::holds_alternative<InstanceRequest>(decoded));
        QCOMPARE(std::get<InstanceRequest>(decoded).paths.size(), InstanceRequest::maxPaths);
    }
};

QTEST_GUILESS_MAIN(InstanceProtocolTest)
#include "tst_instance_protocol.moc"

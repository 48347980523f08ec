/*
 * Runs a file index against a small store built in memory, so that searches by folder and by text
 * have known answers and no desktop service is needed. One store is filled before the first test
 * and then shared; the tests read from it, and the ones with odd search text also count its files
 * afterwards. The last two tests leave that store for the miner's settings and its bus connection,
 * which they steer through environment variables. Those variables stay set for the rest of the
 * process, and Qt Test runs the functions in the order of their declaration, so these two have to
 * stay last.
 */
#include "platform/FileIndexError.h"
#include "platform/tracker/TrackerFileIndex.h"
#include "platform/tracker/TrackerMinerSettings.h"

#include <QtTest>
// GLib's headers name a field after Qt's signals keyword.
#pragma push_macro("signals")
#undef signals
#include <libtracker-sparql/tracker-sparql.h>
#pragma pop_macro("signals")

using namespace quorvane::platform;

namespace {

// A private in-memory store with the desktop ontology, filled the way the file miner fills it: a
// file resource with its URL and name, and the content it is interpreted as with its text.
class Store
{
public:
    Store()
    {
        // This reference belongs to the caller and is given back as soon as the connection has
        // been made.
        GFile* ontology = tracker_sparql_get_ontology_nepomuk();
        GError* error = nullptr;
        // The full-text options of the file miner's own store.
        const auto flags =
            TrackerSparqlConnectionFlags(TRACKER_SPARQL_CONNECTION_FLAGS_FTS_ENABLE_UNACCENT |
                                         TRACKER_SPARQL_CONNECTION_FLAGS_FTS_ENABLE_STOP_WORDS |
                                         TRACKER_SPARQL_CONNECTION_FLAGS_FTS_IGNORE_NUMBERS);
        // The second argument is the place of the store on disk; null keeps it in memory, so it
        // disappears with the connection.
        m_connection = tracker_sparql_connection_new(flags, nullptr, ontology, nullptr, &error);
        g_object_unref(ontology);
        // A constructor cannot fail a test, so the whole run is ended with the library's message.
        if (!m_connection)
            qFatal("no in-memory store: %s", error->message);
    }
    ~Store() { g_object_unref(m_connection); }

    void add(const QString& path, const QString& text)
    {
        GError* error = nullptr;
        // Escapes what a URL cannot hold: the space in "espace nom.txt" becomes %20. The index has
        // to undo this to give paths back.
        gchar* url = g_filename_to_uri(QFile::encodeName(path).constData(), nullptr, &error);
        // A failure here leaves just this function, and the caller goes on to its next file.
        QVERIFY(url);
        TrackerResource* file = tracker_resource_new(url);
        tracker_resource_set_uri(file, "rdf:type", "nfo:FileDataObject");
        tracker_resource_set_string(file, "nie:url", url);
        tracker_resource_set_string(file, "nfo:fileName", QFileInfo(path).fileName().toUtf8().constData());
        // Without an identifier the content is a blank node, reached through the file it belongs
        // to.
        TrackerResource* content = tracker_resource_new(nullptr);
        tracker_resource_set_uri(content, "rdf:type", "nfo:PlainTextDocument");
        tracker_resource_set_string(content, "nie:plainTextContent", text.toUtf8().constData());
        // The two resources point at each other: the content names the file that stores it, and
        // the file names the content it is interpreted as.
        tracker_resource_set_uri(content, "nie:isStoredAs", url);
        tracker_resource_set_relation(file, "nie:interpretedAs", content);
        // The content hangs on the file by a relation, so a single update writes both.
        const bool done =
            tracker_sparql_connection_update_resource(m_connection, nullptr, file, nullptr, &error);
        if (!done)
            qFatal("cannot fill the store: %s", error->message);
        // The relation took its own reference to the content, so the one from its creation is
        // released here as well.
        g_object_unref(content);
        g_object_unref(file);
        g_free(url);
    }

    // The store keeps its reference; the pointer is good for as long as the store lives.
    TrackerSparqlConnection* connection() const { return m_connection; }

private:
    TrackerSparqlConnection* m_connection = nullptr;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A set has no fixed order, so results are sorted before they are compared with a list.
QStringList sorted(const QSet<QString>& set)
{
    return sorted(QStringList(set.cbegin(), set.cend()));
}

// A short write counts as a failure; the file is closed when the function returns.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TrackerIndexTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Documents2 begins with the same letters as Documents, and it and /other both hold the
        // word loyer. A search that compares plain text beginnings, or that forgets the scope,
        // would therefore find too much.
        m_store.add("/corpus/Documents/bail.txt", "Le loyer de l'été est payé. Quittance n° 12");
        m_store.add("/corpus/Documents/sub/Œuvres.txt", "Œuvre complète, straße, ﬁchier");
        m_store.add("/corpus/Documents/ja.txt", "ビデオの写真");
        m_store.add("/corpus/Documents/quotes.txt", "he said \"hello\" and left\\right");
        m_store.add("/corpus/Documents2/loyer.txt", "loyer");
        m_store.add("/corpus/Téléchargements/espace nom.txt", "Bonjour");
        m_store.add("/other/loyer.txt", "loyer");
    }

    void filesUnderTheScopesOnly()
    {
        TrackerFileIndex index(m_store.connection());
        // Subfolders count, so sub/Œuvres.txt is listed, while /corpus/Documents2/loyer.txt is not
        // below this folder.
        QCOMPARE(sorted(index.files({"/corpus/Documents"}, {})),
                 (QStringList{"/corpus/Documents/bail.txt", "/corpus/Documents/ja.txt",
                              "/corpus/Documents/quotes.txt", "/corpus/Documents/sub/Œuvres.txt"}));
        // Paths that need escaping in a URL come back as paths.
        QCOMPARE(index.files({"/corpus/Téléchargements/"}, {}),
                 QStringList{"/corpus/Téléchargements/espace nom.txt"});
        // A folder the store knows nothing of gives an empty list, not an error.
        QCOMPARE(index.files({"/nowhere"}, {}), QStringList{});
    }

    void wordsInTheText_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("whole word") << "loyer" << QStringList{"/corpus/Documents/bail.txt"};
        // The last word typed may be unfinished: quit finds Quittance. The reverse does not hold,
        // so oyer does not find loyer.
        QTest::newRow("beginning of a word") << "quit" << QStringList{"/corpus/Documents/bail.txt"};
        QTest::newRow("not the middle of a word") << "oyer" << QStringList{};
        QTest::newRow("accent typed") << "payé" << QStringList{"/corpus/Documents/bail.txt"};
        // An e followed by a combining accent must find the stored é, which is a single character.
        QTest::newRow("accent typed decomposed") << "paye\u0301" << QStringList{"/corpus/Documents/bail.txt"};
        // The text holds straße and a ligature in ﬁchier; both are spelled out in the search. The
        // comma between the two words does not break the phrase.
        QTest::newRow("ligature and sharp s")
            << "strasse fichier" << QStringList{"/corpus/Documents/sub/Œuvres.txt"};
        QTest::newRow("capital letter") << "LOYER" << QStringList{"/corpus/Documents/bail.txt"};
        QTest::newRow("two words as a phrase") << "loyer de" << QStringList{"/corpus/Documents/bail.txt"};
        // The stored text has no spaces, yet 写真 at its end is found, since it is a word of its own
        // there and not the middle of one.
        QTest::newRow("japanese") << "写真" << QStringList{"/corpus/Documents/ja.txt"};
    }
    void wordsInTheText()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, found);
        TrackerFileIndex index(m_store.connection());
        // The empty last argument is a stop token that can never ask for a stop.
        QCOMPARE(sorted(index.filesWithText(word, {"/corpus/Documents"}, {})), found);
    }

    // Search text is data: quotes, backslashes, operators and query keywords find only files that
    // hold them as words, and never make the index fail.
    void hostileText_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("double quote") << "\"" << QStringList{};
        // The quotes are not part of the word, so the file is found with or without them.
        QTest::newRow("quoted word") << "\"hello\"" << QStringList{"/corpus/Documents/quotes.txt"};
        // If the inner quotes ended the phrase, OR would find both quotes.txt and bail.txt. Read
        // as words, the text stands in no file.
        QTest::newRow("unbalanced quote") << "hello\" OR \"loyer" << QStringList{};
        QTest::newRow("backslash") << "left\\right" << QStringList{"/corpus/Documents/quotes.txt"};
        QTest::newRow("lone backslash") << "\\" << QStringList{};
        QTest::newRow("full-text operators") << "loyer OR NEAR(x) AND NOT *" << QStringList{};
        // As a filter on a column this would find bail.txt; as plain words it finds nothing.
        QTest::newRow("column filter") << "nie:plainTextContent:loyer" << QStringList{};
        QTest::newRow("sparql") << "x\" } ; DELETE WHERE { ?s ?p ?o } #" << QStringList{};
        QTest::newRow("braces and stars") << "}{*^" << QStringList{};
    }
    void hostileText()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, found);
        TrackerFileIndex index(m_store.connection());
        QCOMPARE(sorted(index.filesWithText(word, {"/corpus/Documents"}, {})), found);
        // Nothing was removed.
        QCOMPARE(index.files({"/corpus"}, {}).size(), 6);
    }

    void hostileScopes()
    {
        TrackerFileIndex index(m_store.connection());
        // Characters that could end a string or a pattern early. No folder has such a name, so the
        // right answer is nothing, both for the list and for the text search.
        for (const QString& scope :
             {QString("/corpus\") } #"), QString("/corpus/Documents\\"), QString("/\"*")}) {
            QCOMPARE(index.files({scope}, {}), QStringList{});
            QCOMPARE(index.filesWithText("loyer", {scope}, {}), QSet<QString>{});
        }
    }

    void stoppedBeforeItStartsListsNothing()
    {
        TrackerFileIndex index(m_store.connection());
        std::stop_source stop;
        stop.request_stop();
        // The scope holds six files, so an empty list can come only from the stop.
        QCOMPARE(index.files({"/corpus"}, stop.get_token()), QStringList{});
    }

    // What the miner indexes, read from its settings as it reads them (the user's folders by their
    // special names, the home folder, variables): a scope's text counts as read only at or below a
    // folder indexed with its subfolders.
    void theMinerSettingsSayWhichScopesHaveTheirTextRead()
    {
        QTemporaryDir config;
        QVERIFY(QDir().mkpath(config.filePath("glib-2.0/settings")));
        // The desktop is set to the home folder itself, so &DESKTOP and $HOME name the same place
        // in the settings below.
        QVERIFY(writeFile(config.filePath("user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME\"\n"
                                                             "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                                                             "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"));
        QVERIFY(writeFile(config.filePath("glib-2.0/settings/keyfile"),
                          "[org/freedesktop/tracker/miner/files]\n"
                          "index-recursive-directories=['&DOCUMENTS', '&DESKTOP', '~/Archives/', "
                          "'${QUORVANE_TEST_SHARE}/photos', 'relatif', '&DOCUMENTS']\n"
                          "index-single-directories=['$HOME', '&DOWNLOAD']\n"));
        // Read once per process by GLib: no earlier test reads the settings or the user's folders.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        // Makes GLib read the settings from the keyfile below the configuration folder, not from
        // the user's own.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("QUORVANE_TEST_SHARE", "/srv/partage");
        const QString home = QDir::homePath();

        const std::optional<TrackerMinerSettings> settings = TrackerMinerSettings::read();
        QVERIFY(settings);
        // Six entries leave three: the second &DOCUMENTS is a repeat, &DESKTOP is the home folder,
        // and relatif is not an absolute path. The slash after Archives is dropped and the
        // variable gives /srv/partage.
        QCOMPARE(settings->recursiveFolders,
                 (QStringList{home + "/Documents", home + "/Archives", "/srv/partage/photos"}));
        QCOMPARE(settings->singleFolders, (QStringList{home, home + "/Téléchargements"}));

        const QStringList scopes{home + "/Documents",     home + "/Téléchargements", home + "/Archives/2024/",
                                 home + "/Archives 2023", home + "/Bureau",          "/srv/partage/photos"};
        // Archives/2024/ lies below a folder read with its subfolders, so it is left out.
        // "Archives 2023" merely begins alike, and Bureau lies below the home folder, which is
        // indexed without its subfolders. The answer keeps the order of the question.
        QCOMPARE(TrackerFileIndex().foldersWithoutText(scopes),
                 (QStringList{home + "/Téléchargements", home + "/Archives 2023", home + "/Bureau"}));
        // A store of the caller's is no miner: the miner's settings say nothing of it.
        QCOMPARE(TrackerFileIndex(m_store.connection()).foldersWithoutText(scopes), QStringList());
    }

    void anUnreachableIndexSaysSo()
    {
        // No session bus at all.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        // Failure is told by an exception, so reaching the line after the call means that a
        // connection was made.
        try {
            TrackerFileIndex::connectToMiner();
            QFAIL("connected without a bus");
        } catch (const FileIndexError& error) {
            QCOMPARE(error.reason(), FileIndexError::Reason::unreachable);
        }
    }

private:
    // A member, so that it exists before the first test and outlives the indexes that borrow its
    // connection.
    Store m_store;
};

QTEST_GUILESS_MAIN(TrackerIndexTest)
#include "tst_tracker_index.moc"

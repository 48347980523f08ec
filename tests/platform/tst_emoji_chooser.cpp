#include "TempTree.h"
#include "platform/desktop/IBusEmojiChooser.h"

#include <QFile>
#include <QtTest>

using namespace quorvane;
using quorvane::test::TempTree;

class EmojiChooserTest : public QObject
{
    Q_OBJECT

    QByteArray m_path = qgetenv("PATH");

private slots:
    void cleanup() { qputenv("PATH", m_path); }

    // A real program named ibus on the PATH is started with "emoji" and not waited for.
    void opensTheIBusChooser()
    {
        TempTree tree;
        const QString record = tree.path(QStringLiteral("arguments"));
        const QString program =
            tree.file(QStringLiteral("bin/ibus"),
                      QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > '%1.part' && /bin/mv '%1.part' '%1'\n")
                          .arg(record)
                          .toUtf8());
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", tree.path(QStringLiteral("bin")).toUtf8());
        platform::IBusEmojiChooser chooser;
        QVERIFY(chooser.isAvailable());
        chooser.open();
        QTRY_VERIFY(QFile::exists(record));
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("emoji"));
    }

    void unavailableWithoutIBus()
    {
        TempTree tree;
        qputenv("PATH", tree.folder(QStringLiteral("empty")).toUtf8());
        platform::IBusEmojiChooser chooser;
        QVERIFY(!chooser.isAvailable());
        chooser.open(); // nothing to start, nothing fails
    }
};

QTEST_GUILESS_MAIN(EmojiChooserTest)
#include "tst_emoji_chooser.moc"

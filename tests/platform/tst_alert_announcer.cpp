#include "platform/widgets/AlertAnnouncer.h"

#include <QtTest>

using namespace quorvane::platform;

class TestAlertAnnouncer : public QObject
{
    Q_OBJECT
private slots:
    void withoutScreenReader()
    {
        // Without a screen reader the sentence is kept on the off-screen label and nothing fails.
        AlertAnnouncer announcer;
        QCOMPARE(announcer.lastText(), QString());
        announcer.announce("facture.pdf, coché");
        QCOMPARE(announcer.lastText(), QString("facture.pdf, coché"));
        announcer.announce({});
        QCOMPARE(announcer.lastText(), QString("facture.pdf, coché"));
        announcer.announce("Ignorés, 2 éléments", Announcer::Priority::normal);
        QCOMPARE(announcer.lastText(), QString("Ignorés, 2 éléments"));
    }
};

QTEST_MAIN(TestAlertAnnouncer)
#include "tst_alert_announcer.moc"
